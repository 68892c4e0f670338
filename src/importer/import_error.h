// The failures of `kirvo import`, in the program's one vocabulary
// (study/exit_status.h): an input that cannot be read or solved is an
// IoFailure shown in one line at its place, "FILE:LINE:COLUMN: what"
// (status 1); a count past the study's capacities a refusal, StudyStopped
// (status 2); a command-line value the case does not have a UsageError
// (status 3).  Thrown by the readers, the network builder and the load
// flow; caught once, by the command.  Nothing is written before the case
// file is complete, so a failure never leaves a partial case file behind.
#ifndef KIRVO_IMPORTER_IMPORT_ERROR_H_
#define KIRVO_IMPORTER_IMPORT_ERROR_H_

#include <string>

#include "cli/exit_status.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {

// The status an ImportError is thrown with: always kExitIoFailure, checked
// when the program is compiled (a refusal is FailCapacity, a usage error a
// UsageError).
struct ImportFailureStatus {
  consteval ImportFailureStatus(ExitStatus status) {  // NOLINT: implicit by design
    if (status != kExitIoFailure) NotAnInputFailure();
  }
  static void NotAnInputFailure() {}  // not constexpr: a call stops the compilation
};

// An input failure of the import whose text names its place itself.
struct ImportError : IoFailure {
  ImportError(ImportFailureStatus, const std::string& text)
      : IoFailure(IoFailure::AtPosition({}, 0, 0, text)) {}
  explicit ImportError(IoFailure failure) : IoFailure(std::move(failure)) {}
};

// "FILE:LINE:COLUMN: what" (column 0 leaves the column out), status 1.
[[noreturn]] inline void FailAt(const std::string& file, long line, long column,
                                const std::string& what) {
  throw ImportError(IoFailure::AtPosition(file, line, column, what));
}

// A count past the study's capacities: "FILE: what", status 2.
[[noreturn]] inline void FailCapacity(const std::string& file, const std::string& what) {
  throw StudyStopped{StudyStopped::Kind::kRefused, file + ": " + what};
}

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_IMPORT_ERROR_H_
