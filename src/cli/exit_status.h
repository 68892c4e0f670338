// The exit statuses of the program (documented in the README), the usage
// error of the front ends, and the one place that maps how a command ended
// to its status.
//
// A command ends in one of four ways, each with one type and one form on
// standard error:
//   its body returns      the status it returns (a normal end, --strict)
//   IoFailure             kExitIoFailure: the failure's diagnostic
//                         (recordio/io_failure.h); kExitReaderGone and
//                         nothing shown when standard output's reader has
//                         gone (recordio/standard_output.h)
//   StudyStopped          kExitRefused: "kirvo CMD: reason", or nothing for
//                         the study of the dialogue and the batch run, which
//                         writes its refusal on its own console
//   UsageError            kExitUsage: "kirvo CMD: message (vea kirvo CMD
//                         --help)"
//   std::bad_alloc        kExitIoFailure: "kirvo CMD: memoria insuficiente"
//                         (a failure of the machine, not of the command line)
// command is the command's word ("cct"), or "" for the dialogue and the
// batch run ("kirvo: ...", and the help of the whole program).
#ifndef KIRVO_CLI_EXIT_STATUS_H_
#define KIRVO_CLI_EXIT_STATUS_H_

#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {

enum ExitStatus : int {
  kExitNormal = 0,     // the end message was written
  kExitIoFailure = 1,  // an input/output failure; diagnostic on standard error
  kExitRefused = 2,    // the run was refused or aborted with its message
  kExitUsage = 3,      // bad command line (the front ends without a dialogue)
  kExitUnstable = 4,   // with --strict: the study ended and lost synchronism
  kExitInterrupted = 130,  // SIGINT: the run stopped, its files flushed
  kExitReaderGone = 141,   // standard output's reader closed it (128 + SIGPIPE)
  kExitTerminated = 143,   // SIGTERM: the same
};

// Each way a command can fail, shown as above; returns its status.
ExitStatus Ended(std::string_view command, const IoFailure& failure);
ExitStatus Ended(std::string_view command, const StudyStopped& stopped);
ExitStatus Ended(std::string_view command, const UsageError& error);
ExitStatus EndedOutOfMemory(std::string_view command);

// kExitNormal once standard output is flushed; kExitReaderGone, quietly,
// when its reader has gone; else kExitIoFailure, with the diagnostic of the
// write that failed.
ExitStatus FinishOutput();

// A command's status once standard output is finished (FinishOutput): a
// failed output outweighs any status, a reader gone only a normal end.
ExitStatus FinishOutputAfter(ExitStatus status);

// Runs the body of a command and maps how it ended to its status (above).
template <typename Body>
ExitStatus RunToExitStatus(std::string_view command, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const IoFailure& failure) {
    return Ended(command, failure);
  } catch (const StudyStopped& stopped) {
    return Ended(command, stopped);
  } catch (const UsageError& error) {
    return Ended(command, error);
  } catch (const std::bad_alloc&) {
    return EndedOutOfMemory(command);
  }
}

}  // namespace kirvo

#endif  // KIRVO_CLI_EXIT_STATUS_H_
