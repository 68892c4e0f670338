// The program's failures as the Python package's exceptions.
//
// The exception classes are plain Python (kirvo/errors.py); this module
// raises them with the program's own message and the fields a script reads:
//
//   IoFailure        kirvo.CaseError: file, line (the record), field (its
//                    edit descriptor and columns), value, reason; the
//                    message is the program's two-line diagnostic
//   StudyStopped     kirvo.CaseError: file, kind ("refused" or "aborted"),
//                    the message is the study's reason
//   UsageError, a bus or link the case does not have (std::invalid_argument)
//                    kirvo.UsageError with the message
//
// Every call into the study runs inside Translated(), so no C++ exception
// of the program reaches Python as anything else, and none ends the
// interpreter.  Raising needs the GIL: Translated() is called with it held,
// and the body releases it around the long work itself.
#ifndef KIRVO_PYTHON_PYTHON_ERRORS_H_
#define KIRVO_PYTHON_PYTHON_ERRORS_H_

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

#include "frontend/search_options.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo::python {

// A KeyboardInterrupt (or another exception of a signal handler) is pending
// in the calling thread: the study stopped for it, and Translated() raises
// it once the GIL is held again.
struct PythonSignalPending {};

[[noreturn]] void RaiseCaseError(const std::string& file, const IoFailure& failure);
[[noreturn]] void RaiseCaseError(const std::string& file, const StudyStopped& stopped);
[[noreturn]] void RaiseUsageError(const std::string& message);

// An input failure of a network run (a network file, a DYR file or a
// machine table): file is the file it names (network when it names none),
// line its line, field "column N" where it gives a column, value the value
// its message quotes; the message is the command's one-line diagnostic.
[[noreturn]] void RaiseNetworkCaseError(const std::string& network, const IoFailure& failure);

// Runs body and turns the program's failures into the package's exceptions;
// file names the case (the path as given, or the case's file name).
template <typename Body>
auto Translated(const std::string& file, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const IoFailure& failure) {
    RaiseCaseError(file, failure);
  } catch (const StudyStopped& stopped) {
    RaiseCaseError(file, stopped);
  } catch (const UsageError& error) {
    RaiseUsageError(error.what());
  } catch (const std::invalid_argument& error) {
    RaiseUsageError(error.what());
  } catch (const PythonSignalPending&) {
    throw pybind11::error_already_set();
  }
}

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_PYTHON_ERRORS_H_
