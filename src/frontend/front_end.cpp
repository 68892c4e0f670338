#include "frontend/front_end.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "casedata/run_view.h"
#include "cli/case_path.h"
#include "cli/exit_status.h"
#include "frontend/batch_summary.h"
#include "frontend/dialogue.h"
#include "frontend/file_units.h"
#include "frontend/progress_line.h"
#include "frontend/run_files.h"
#include "frontend/run_lock.h"
#include "frontend/run_signals.h"
#include "recordio/io_failure.h"
#include "recordio/standard_output.h"
#include "study/case_files.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "units/result_layout.h"

namespace kirvo {
namespace {

// Flushes every open output; reports every file that fails (a failed
// file fails again at each flush) and keeps going so that every other
// file keeps what was written.  printed: a failure already reported.
bool FlushAll(RunFiles& files, const IoFailure* printed = nullptr) {
  const std::vector<IoFailure> failures = files.FlushAll();
  for (const IoFailure& failure : failures) {
    if (printed == nullptr || failure.Diagnostic() != printed->Diagnostic()) {
      PrintDiagnostic(failure);
    }
  }
  return failures.empty();
}

// How one run ended, with the study it ran.
struct RunOutcome {
  ExitStatus status;
  Study study;
};

// One run from the case name to the exit status, mapped by RunToExitStatus;
// the outputs are flushed before the diagnostic of a failure is printed (so
// that every file keeps what was written, and every file that failed is
// named once), and a failed flush turns any end into an input/output
// failure.  A run stopped by SIGINT or SIGTERM flushes every file, says so
// and ends with 130 or 143.
RunOutcome RunOnUnits(ConsoleUnit& console, const CaseName& name, bool interactive,
                      StepObserver* observer = nullptr) {
  RunOutcome outcome{kExitNormal, Study(FormFileNames(name))};
  const FileNames& names = outcome.study.file_names();
  RunFiles files;
  InterruptWatch interrupts;
  std::unique_ptr<BothObservers> both;
  if (observer != nullptr) both = std::make_unique<BothObservers>(*observer, interrupts);
  StepObserver* const watched = both ? static_cast<StepObserver*>(both.get()) : &interrupts;
  try {
    outcome.status = RunToExitStatus(
        "", [&] {
          try {
            files.Open(names);
            const StudyUnits units = files.Units(console, interactive, watched);
            WriteReportPreamble(units, names);
            PauseForKey(units);
            RunStudy(outcome.study, units);
          } catch (const IoFailure& failure) {
            FlushAll(files, &failure);
            throw;
          }
          return kExitNormal;
        });
  } catch (const RunInterrupted& stop) {
    const bool flushed = FlushAll(files);
    PrintInterruption(stop.signal, interrupts);
    outcome.status = flushed ? InterruptedStatus(stop.signal) : kExitIoFailure;
    return outcome;
  }
  if (outcome.status == kExitIoFailure) return outcome;
  if (!FlushAll(files)) {
    outcome.status = kExitIoFailure;
    return outcome;
  }
  const ExitStatus flushed = RunToExitStatus("", [&] {
    console.Flush();
    return kExitNormal;
  });
  if (flushed != kExitNormal) outcome.status = flushed;
  return outcome;
}

// The batch run's closing summary on standard output, as text or JSON;
// the status of its write (FinishOutput).
ExitStatus PrintSummary(const BatchOptions& options, const CaseLocation& location,
                        const RunView& run, const SeparationWatch& watch) {
  BatchSummary summary;
  summary.case_name = location.name.substr(0, location.name.find_last_not_of(' ') + 1);
  summary.folder = location.folder;
  summary.periods = run.periods;
  summary.steps = watch.steps();
  for (int i = 0; i < run.machines; ++i) {
    summary.machines.emplace_back(run.machine_names[i].trimmed());
  }
  SetVerdict(summary, watch.verdict());
  const FileNames& names = *run.file_names;
  summary.files.push_back(OpenedName(names.report));
  // In the order of the dialogue's list of files.
  for (ResultFile file : {ResultFile::kAngle, ResultFile::kSpeed, ResultFile::kAcceleration,
                          ResultFile::kAcceleratingPower, ResultFile::kElectricalPower}) {
    summary.files.push_back(OpenedName(names.results[static_cast<int>(file)]));
  }
  summary.files.emplace_back(kDebugFileName);
  const std::string text = options.json ? SummaryJson(summary) : SummaryText(summary);
  std::fputs(text.c_str(), stdout);
  return FinishOutput();
}

}  // namespace

ExitStatus RunInteractive() {
  CatchInterrupts();
  ConsoleUnit console;
  CaseName name;
  try {
    const ExitStatus asked = RunToExitStatus(
        "", [&] { return AskCaseName(console, name) ? kExitNormal : kExitRefused; });
    if (asked != kExitNormal) return asked;
  } catch (const RunInterrupted& stop) {
    PrintInterruption(stop.signal, InterruptWatch());
    return InterruptedStatus(stop.signal);
  }
  return RunOnUnits(console, name, /*interactive=*/true).status;
}

ExitStatus RunBatch(const BatchOptions& options) {
  CatchInterrupts();
  ConsoleUnit console(STDERR_FILENO);
  const CaseLocation location = LocateCase(options.case_name);
  CaseName name;
  const ExitStatus checked = RunToExitStatus("", [&] {
    if (!CheckCaseName(console, location.name, name)) return kExitRefused;
    EnterCaseFolder(location);
    return kExitNormal;
  });
  if (checked != kExitNormal) return checked;
  SeparationWatch watch(options.threshold);
  StepProgress progress;
  BothObservers observers(watch, progress);
  RunOutcome outcome = RunOnUnits(console, name, /*interactive=*/false, &observers);
  progress.Finish();
  if (outcome.status != kExitNormal) return outcome.status;
  if (const ExitStatus printed = PrintSummary(options, location, outcome.study.view(), watch);
      printed != kExitNormal) {
    return printed;
  }
  return options.strict && !watch.stable() ? kExitUnstable : kExitNormal;
}

}  // namespace kirvo
