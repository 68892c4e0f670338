#include "modes/study_state.h"

#include <optional>
#include <utility>

#include "study/case_run.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// A refusal of the modes command, with its reason.
[[noreturn]] void Refuse(std::string reason) {
  throw StudyStopped{StudyStopped::Kind::kRefused, std::move(reason)};
}

// Watches the run for the start of every period: keeps the angles of the
// last step and, at each period's first step (when Ywork holds the period's
// reduced matrix), takes the machines at those angles.
class PeriodStartWatch : public StepObserver {
 public:
  explicit PeriodStartWatch(const Eigen::VectorXd& initial_angles) : angles_(initial_angles) {}

  void AfterStep(const RunView& run, int period, int step) override {
    if (step == 1) {
      PeriodStart start;
      start.period = period;
      start.event = std::string(run.event[period].trimmed());
      start.start_time = run.start[period];
      start.machines = MachineNetworkOf(run);
      start.machines.delta = angles_;
      starts_.push_back(std::move(start));
    }
    for (int i = 0; i < run.machines; ++i) angles_(i) = run.angle[i];
  }

  std::vector<PeriodStart>& starts() { return starts_; }

 private:
  Eigen::VectorXd angles_;
  std::vector<PeriodStart> starts_;
};

struct WatchedRun {
  std::vector<PeriodStart> starts;
  int periods = 0;                     // the case's number of periods
  std::optional<std::string> stopped;  // why the run stopped early
};

WatchedRun RunWatched(const std::string& case_text, const std::string& case_file_name,
                      StepObserver* every) {
  const MachineNetwork prefault = PrefaultMachines(case_text, case_file_name);
  Study study = StudyOfCase(case_file_name);
  PeriodStartWatch watch(prefault.delta);
  WatchedRun run;
  try {
    if (every != nullptr) {
      BothObservers both(watch, *every);
      RunCaseInMemory(study, case_text, &both);
    } else {
      RunCaseInMemory(study, case_text, &watch);
    }
  } catch (const StudyStopped& stopped) {
    run.stopped = stopped.reason;
  }
  run.starts = std::move(watch.starts());
  run.periods = study.view().periods;
  return run;
}

}  // namespace

MachineNetwork PrefaultMachines(const std::string& case_text, const std::string& case_file_name) {
  Study study = StudyOfCase(case_file_name);
  const std::unique_ptr<TrialUnits> trial = MemoryCaseUnits(study, case_text);
  try {
    RunPrefault(study, trial->units);
  } catch (const StudyStopped& stopped) {
    Refuse("el caso no puede estudiarse: " + stopped.reason);
  }
  return MachineNetworkOf(study.view());
}

std::vector<PeriodStart> StatesAtPeriodStarts(const std::string& case_text,
                                              const std::string& case_file_name,
                                              StepObserver* every) {
  WatchedRun run = RunWatched(case_text, case_file_name, every);
  if (run.starts.empty() && run.stopped) {
    Refuse("el caso no puede simularse: " + *run.stopped);
  }
  return std::move(run.starts);
}

PeriodStart StateAtPeriodStart(const std::string& case_text, const std::string& case_file_name,
                               int period, StepObserver* every) {
  WatchedRun run = RunWatched(case_text, case_file_name, every);
  for (PeriodStart& start : run.starts) {
    if (start.period == period) return std::move(start);
  }
  // An abort after the period has started leaves its state valid; one
  // before it leaves none.
  if (run.stopped) Refuse("el caso no puede simularse: " + *run.stopped);
  if (period > run.periods) {
    Refuse("el caso tiene " + std::to_string(run.periods) + " periodos; no hay periodo " +
           std::to_string(period));
  }
  Refuse("el periodo " + std::to_string(period) + " no se integra (menos de un paso de calculo)");
}

}  // namespace kirvo
