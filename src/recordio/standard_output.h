// The end of a front end's writes to standard output through stdio (help,
// summaries, file lists): a write that failed there (a closed pipe, a full
// device) is an input/output failure like any other.  With SIGPIPE ignored
// a closed pipe shows here as EPIPE.
#ifndef KIRVO_RECORDIO_STANDARD_OUTPUT_H_
#define KIRVO_RECORDIO_STANDARD_OUTPUT_H_

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recordio/io_failure.h"

namespace kirvo {

inline constexpr const char* kStandardOutput = "console (standard output)";

// Flushes standard output; when it or an earlier write failed, prints the
// diagnostic on standard error and returns false.
inline bool FinishStandardOutput() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return true;
  PrintDiagnostic(IoFailure(kStandardOutput, 0, "Write failed",
                            std::strerror(error != 0 ? error : EIO)));
  return false;
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_STANDARD_OUTPUT_H_
