// The exit statuses of the program (documented in the README), and the one
// place that maps how a run ended to its status.
#ifndef KIRVO_STUDY_EXIT_STATUS_H_
#define KIRVO_STUDY_EXIT_STATUS_H_

#include <utility>

#include "recordio/io_failure.h"
#include "study/study_units.h"

namespace kirvo {

enum ExitStatus : int {
  kExitNormal = 0,     // the end message was written
  kExitIoFailure = 1,  // an input/output failure; diagnostic on standard error
  kExitRefused = 2,    // the run was refused or aborted with its message
  kExitUsage = 3,      // bad command line (batch front ends)
  kExitUnstable = 4,   // with --strict: the study ended and lost synchronism
  kExitInterrupted = 130,  // SIGINT: the run stopped, its files flushed
  kExitTerminated = 143,   // SIGTERM: the same
};

// Runs the body of a front end and maps how it ended to the exit status:
//   the body returns     the status it returns (normal end, bad command line)
//   IoFailure            kExitIoFailure, its diagnostic on standard error
//   StudyStopped         kExitRefused, once show_refusal has shown it where
//                        the study's own messages do not (a command's refusal)
template <typename Body, typename ShowRefusal>
ExitStatus RunToExitStatus(Body&& body, ShowRefusal&& show_refusal) {
  try {
    return std::forward<Body>(body)();
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  } catch (const StudyStopped& stopped) {
    std::forward<ShowRefusal>(show_refusal)(stopped);
    return kExitRefused;
  }
}

// For front ends whose refusals are already shown by the study itself.
inline void RefusalAlreadyShown(const StudyStopped&) {}

}  // namespace kirvo

#endif  // KIRVO_STUDY_EXIT_STATUS_H_
