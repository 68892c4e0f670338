#include "frontend/front_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "casedata/case_data.h"
#include "cli/case_path.h"
#include "cli/exit_status.h"
#include "frontend/batch_summary.h"
#include "frontend/dialogue.h"
#include "frontend/file_units.h"
#include "frontend/progress_line.h"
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

// Refuses, before any output is opened, two outputs of the run that are
// one regular file (a symbolic or a hard link between them): the rows of
// both would go into it in turn and one quantity would be lost.
void RefuseSharedOutputs(const FileNames& names) {
  std::vector<std::string> outputs{std::string(kDebugFileName), OpenedName(names.report)};
  for (const FileName36& result : names.results) outputs.push_back(OpenedName(result));
  auto role = [](std::size_t i) {
    return i == 0 ? "debug file" : i == 1 ? "report file" : "result file";
  };
  std::vector<struct stat> seen(outputs.size());
  std::vector<bool> exists(outputs.size(), false);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Only regular files: several outputs may go to one device (/dev/null).
    exists[i] = ::stat(outputs[i].c_str(), &seen[i]) == 0 && S_ISREG(seen[i].st_mode);
    for (std::size_t j = 0; j < i && exists[i]; ++j) {
      if (exists[j] && seen[j].st_dev == seen[i].st_dev && seen[j].st_ino == seen[i].st_ino) {
        throw IoFailure(std::string(role(i)) + " '" + outputs[i] + "'", 0, "Cannot open file",
                        std::string("it is the same file as the ") + role(j) + " '" +
                            outputs[j] + "'");
      }
    }
  }
}

// The eight files of a run, opened in their fixed order: case file, debug
// file, report, the five result files.  The case file is opened for reading
// only, so a missing case stops the run before any other file is created.
struct FileSet {
  std::unique_ptr<InputFileUnit> case_file;
  std::unique_ptr<OutputFileUnit> debug;
  std::unique_ptr<OutputFileUnit> report;
  std::unique_ptr<OutputFileUnit> results[5];

  void Open(const FileNames& names) {
    case_file = std::make_unique<InputFileUnit>("case file", OpenedName(names.case_file));
    RefuseSharedOutputs(names);
    const FileIdentity* read = &case_file->identity();
    debug = std::make_unique<OutputFileUnit>("debug file", std::string(kDebugFileName), read);
    LockRunFiles(debug->descriptor(), debug->Describe());
    report = std::make_unique<OutputFileUnit>("report file", OpenedName(names.report), read,
                                              Replacement::kNewFileWhenLarge);
    for (int i = 0; i < 5; ++i) {
      results[i] = std::make_unique<OutputFileUnit>(
          "result file", OpenedName(names.results[i]), read, Replacement::kNewFileWhenLarge);
    }
  }

  // The study's units: these files and the console.
  StudyUnits Units(RecordUnit& console, bool interactive, StepObserver* observer) const {
    StudyUnits units;
    units.console = &console;
    units.case_file = case_file.get();
    units.debug = debug.get();
    units.report = report.get();
    for (int i = 0; i < 5; ++i) units.results[i] = results[i].get();
    units.interactive = interactive;
    units.observer = observer;
    return units;
  }

  // Flushes every open output; reports every file that fails (a failed
  // file fails again at each flush) and keeps going so that every other
  // file keeps what was written.  printed: a failure already reported.
  bool FlushAll(const IoFailure* printed = nullptr) {
    bool ok = true;
    auto flush = [&](RecordUnit* unit) {
      if (unit == nullptr) return;
      try {
        unit->Flush();
      } catch (const IoFailure& failure) {
        if (printed == nullptr || failure.Diagnostic() != printed->Diagnostic()) {
          PrintDiagnostic(failure);
        }
        ok = false;
      }
    };
    flush(debug.get());
    flush(report.get());
    for (auto& r : results) flush(r.get());
    return ok;
  }
};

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
  const FileNames& names = outcome.study.data->file_names;
  FileSet files;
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
            files.FlushAll(&failure);
            throw;
          }
          return kExitNormal;
        });
  } catch (const RunInterrupted& stop) {
    const bool flushed = files.FlushAll();
    PrintInterruption(stop.signal, interrupts);
    outcome.status = flushed ? InterruptedStatus(stop.signal) : kExitIoFailure;
    return outcome;
  }
  if (outcome.status == kExitIoFailure) return outcome;
  if (!files.FlushAll()) {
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
ExitStatus PrintSummary(const BatchOptions& options, const CaseLocation& location, const CaseData& data,
                  const SeparationWatch& watch) {
  BatchSummary summary;
  summary.case_name = location.name.substr(0, location.name.find_last_not_of(' ') + 1);
  summary.folder = location.folder;
  summary.periods = data.schedule.nestados;
  summary.steps = watch.steps();
  for (int i = 1; i <= data.ng; ++i) summary.machines.emplace_back(data.node_name[i].trimmed());
  SetVerdict(summary, watch.verdict());
  const FileNames& names = data.file_names;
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
  if (const ExitStatus printed = PrintSummary(options, location, *outcome.study.data, watch);
      printed != kExitNormal) {
    return printed;
  }
  return options.strict && !watch.stable() ? kExitUnstable : kExitNormal;
}

}  // namespace kirvo
