// The exit statuses of the program (documented in the README).
#ifndef KIRVO_DRIVER_EXIT_STATUS_H_
#define KIRVO_DRIVER_EXIT_STATUS_H_

namespace kirvo {

enum ExitStatus : int {
  kExitNormal = 0,     // the end message was written
  kExitIoFailure = 1,  // an input/output failure; diagnostic on standard error
  kExitRefused = 2,    // the run was refused or aborted with its message
  kExitUsage = 3,      // bad command line (batch front ends)
  kExitInterrupted = 130,  // SIGINT: the run stopped, its files flushed
  kExitTerminated = 143,   // SIGTERM: the same
};

}  // namespace kirvo

#endif  // KIRVO_DRIVER_EXIT_STATUS_H_
