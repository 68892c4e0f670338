// The end of a front end's writes to standard output through stdio (help,
// summaries, file lists): a write that failed there (a full device) is an
// input/output failure like any other.  With SIGPIPE ignored a closed pipe
// shows here as EPIPE: its reader has gone (kirvo screen CASO | head -1),
// which is no failure to report; the command ends quietly.
#ifndef KIRVO_RECORDIO_STANDARD_OUTPUT_H_
#define KIRVO_RECORDIO_STANDARD_OUTPUT_H_

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recordio/io_failure.h"

namespace kirvo {

inline constexpr const char* kStandardOutput = "console (standard output)";

// True for the failure of a write to standard output whose reader has gone.
inline bool ReaderGone(const IoFailure& failure) {
  return failure.unit() == kStandardOutput && failure.reason() == "Write failed" &&
         failure.value() == std::strerror(EPIPE);
}

// True when standard output is a pipe that nobody reads any more: its
// write end then polls as an error.  A write that failed without an errno
// left (an earlier printf) is told apart from a full device this way.
inline bool StandardOutputReaderGone() {
  struct pollfd out {STDOUT_FILENO, 0, 0};
  return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

enum class OutputEnd { kWritten, kFailed, kReaderGone };

// Flushes standard output.  When it or an earlier write failed, prints the
// diagnostic on standard error (kFailed), unless the reader has gone
// (kReaderGone, nothing printed).
inline OutputEnd FinishStandardOutput() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return OutputEnd::kWritten;
  if (error == EPIPE || StandardOutputReaderGone()) return OutputEnd::kReaderGone;
  PrintDiagnostic(IoFailure(kStandardOutput, 0, "Write failed",
                            std::strerror(error != 0 ? error : EIO)));
  return OutputEnd::kFailed;
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_STANDARD_OUTPUT_H_
