// The one error of `kirvo import`: what is wrong, where, and the exit
// status it ends with.  Thrown by the readers, the network builder and the
// load flow; caught once, by the command, which prints it and returns the
// status.  Nothing is written before the case file is complete, so an error
// never leaves a partial case file behind.  Status 3 (kExitUsage) marks a
// command-line value that the case does not have; the usage text follows it.
#ifndef KIRVO_IMPORTER_IMPORT_ERROR_H_
#define KIRVO_IMPORTER_IMPORT_ERROR_H_

#include <stdexcept>
#include <string>

#include "study/exit_status.h"

namespace kirvo {

struct ImportError : std::runtime_error {
  ExitStatus status;
  ImportError(ExitStatus s, const std::string& text) : std::runtime_error(text), status(s) {}
};

// "FILE:LINE:COLUMN: what" (column 0 leaves the column out), status 1.
[[noreturn]] inline void FailAt(const std::string& file, long line, long column,
                                const std::string& what) {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  if (column > 0) text += ":" + std::to_string(column);
  throw ImportError(kExitIoFailure, text + ": " + what);
}

// A count past the study's capacities: status 2.
[[noreturn]] inline void FailCapacity(const std::string& file, const std::string& what) {
  throw ImportError(kExitRefused, file + ": " + what);
}

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_IMPORT_ERROR_H_
