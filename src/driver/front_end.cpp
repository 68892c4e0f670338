#include "driver/front_end.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "casedata/case_data.h"
#include "cli/case_path.h"
#include "driver/batch_summary.h"
#include "driver/dialogue.h"
#include "driver/file_units.h"
#include "recordio/io_failure.h"
#include "study/case_files.h"
#include "study/exit_status.h"
#include "study/result_layout.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "study/verdict_watch.h"

namespace kirvo {
namespace {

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
    debug = std::make_unique<OutputFileUnit>("debug file", std::string(kDebugFileName));
    report = std::make_unique<OutputFileUnit>("report file", OpenedName(names.report));
    for (int i = 0; i < 5; ++i) {
      results[i] = std::make_unique<OutputFileUnit>("result file", OpenedName(names.results[i]));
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

  // Flushes every open output; reports the first failure and keeps going so
  // that every other file keeps what was written.
  bool FlushAll() {
    bool ok = true;
    auto flush = [&](RecordUnit* unit) {
      if (unit == nullptr) return;
      try {
        unit->Flush();
      } catch (const IoFailure& failure) {
        if (ok) PrintDiagnostic(failure);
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
// that every file keeps what was written), and a failed flush turns any end
// into an input/output failure.
RunOutcome RunOnUnits(ConsoleUnit& console, const CaseName& name, bool interactive,
                      StepObserver* observer = nullptr) {
  RunOutcome outcome{kExitNormal, Study(FormFileNames(name))};
  const FileNames& names = outcome.study.data->file_names;
  FileSet files;
  outcome.status = RunToExitStatus(
      [&] {
        try {
          files.Open(names);
          const StudyUnits units = files.Units(console, interactive, observer);
          WriteReportPreamble(units, names);
          PauseForKey(units);
          RunStudy(outcome.study, units);
        } catch (const IoFailure&) {
          files.FlushAll();
          throw;
        }
        return kExitNormal;
      },
      RefusalAlreadyShown);
  if (outcome.status == kExitIoFailure) return outcome;
  if (!files.FlushAll()) {
    outcome.status = kExitIoFailure;
    return outcome;
  }
  const ExitStatus flushed = RunToExitStatus(
      [&] {
        console.Flush();
        return kExitNormal;
      },
      RefusalAlreadyShown);
  if (flushed != kExitNormal) outcome.status = flushed;
  return outcome;
}

// The batch run's closing summary on standard output.
void PrintSummary(const BatchOptions& options, const CaseLocation& location, const CaseData& data,
                  const SeparationWatch& watch, const VerdictWatch& verdict) {
  auto name_of = [&](int machine) { return std::string(data.node_name[machine].trimmed()); };
  BatchSummary summary;
  summary.case_name = location.name.substr(0, location.name.find_last_not_of(' ') + 1);
  summary.folder = location.folder;
  summary.periods = data.schedule.nestados;
  summary.steps = watch.steps();
  summary.machines = data.ng;
  summary.has_separation = watch.any_step() && data.ng > 1;
  if (summary.has_separation) {
    summary.largest = watch.largest_separation();
    summary.leading = name_of(watch.leading_machine());
    summary.lagging = name_of(watch.lagging_machine());
    summary.time_of_largest = watch.time_of_largest();
  }
  summary.threshold = verdict.threshold();
  summary.stable = verdict.stable();
  if (!summary.stable) {
    summary.time_passed = verdict.time_passed();
    summary.ahead = name_of(verdict.ahead_machine());
    summary.behind = name_of(verdict.behind_machine());
  }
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
  std::fflush(stdout);
}

}  // namespace

ExitStatus RunInteractive() {
  ConsoleUnit console;
  CaseName name;
  const ExitStatus asked = RunToExitStatus(
      [&] { return AskCaseName(console, name) ? kExitNormal : kExitRefused; },
      RefusalAlreadyShown);
  if (asked != kExitNormal) return asked;
  return RunOnUnits(console, name, /*interactive=*/true).status;
}

ExitStatus RunBatch(const BatchOptions& options) {
  ConsoleUnit console(STDERR_FILENO);
  const CaseLocation location = LocateCase(options.case_name);
  CaseName name;
  const ExitStatus checked = RunToExitStatus(
      [&] { return CheckCaseName(console, location.name, name) ? kExitNormal : kExitRefused; },
      RefusalAlreadyShown);
  if (checked != kExitNormal) return checked;
  if (std::string failed = EnterCaseFolder(location); !failed.empty()) {
    std::fprintf(stderr, "kirvo: %s\n", failed.c_str());
    return kExitIoFailure;
  }
  SeparationWatch watch;
  VerdictWatch verdict(options.threshold);
  ProgressLine progress;
  BothObservers watches(watch, verdict);
  BothObservers observers(watches, progress);
  RunOutcome outcome = RunOnUnits(console, name, /*interactive=*/false, &observers);
  progress.Finish();
  if (outcome.status != kExitNormal) return outcome.status;
  PrintSummary(options, location, *outcome.study.data, watch, verdict);
  return options.strict && !verdict.stable() ? kExitUnstable : kExitNormal;
}

}  // namespace kirvo
