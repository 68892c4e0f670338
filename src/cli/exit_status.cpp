/*
 * Maps each way a command can end to its exit status and writes the matching message on standard
 * error. RunToExitStatus picks the Ended overload by the exception caught; FinishOutput and
 * FinishOutputAfter then let a command account for what became of standard output.
 */
#include "cli/exit_status.h"

#include <cstdio>
#include <string>

#include "recordio/printable_text.h"
#include "recordio/standard_output.h"

namespace kirvo {
namespace {

void PrintLine(const std::string& line) {
  // The newline is added after the conversion to printable text, so that it stays a real line end.
  const std::string text = PrintableText(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ExitStatus Ended(std::string_view command, const IoFailure& failure) {
  // Tested before printing, because a reader that closed the pipe early is to end the command
  // quietly.
  if (ReaderGone(failure)) return kExitReaderGone;
  PrintDiagnostic(failure, command);
  return kExitIoFailure;
}

ExitStatus Ended(std::string_view command, const StudyStopped& stopped) {
  if (!command.empty()) PrintLine(MessageHead(command) + stopped.reason);
  return kExitRefused;
}

ExitStatus Ended(std::string_view command, const UsageError& error) {
  // The help of the command; the program's own for the batch run and for
  // the help command itself.
  const std::string help = command.empty() || command == "help"
                               ? std::string("kirvo --help")
                               : "kirvo " + std::string(command) + " --help";
  PrintLine(MessageHead(command) + error.what() + " (vea " + help + ")");
  return kExitUsage;
}

ExitStatus EndedOutOfMemory(std::string_view command) {
  // Nothing here may allocate: the message is written as it stands.
  static constexpr char kText[] = "memoria insuficiente\n";
  std::fputs("kirvo", stderr);
  if (!command.empty()) {
    std::fputc(' ', stderr);
    // Written by length, since a string_view need not end in a NUL.
    std::fwrite(command.data(), 1, command.size(), stderr);
  }
  std::fputs(": ", stderr);
  std::fputs(kText, stderr);
  std::fflush(stderr);
  return kExitIoFailure;
}

ExitStatus FinishOutput() {
  switch (FinishStandardOutput()) {
    case OutputEnd::kWritten: return kExitNormal;
    case OutputEnd::kReaderGone: return kExitReaderGone;
    case OutputEnd::kFailed: break;
  }
  return kExitIoFailure;
}

// A refusal (2) with the reader gone stays 2 and a normal end becomes 141, but a failed write
// turns even 4 into 1.
ExitStatus FinishOutputAfter(ExitStatus status) {
  const ExitStatus printed = FinishOutput();
  if (printed == kExitIoFailure || (printed != kExitNormal && status == kExitNormal)) {
    return printed;
  }
  return status;
}

}  // namespace kirvo
