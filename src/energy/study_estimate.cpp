#include "energy/study_estimate.h"

#include <optional>
#include <utility>

#include "casedata/case_writer.h"
#include "modes/study_state.h"
#include "study/case_run.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// Keeps the state before the fault period and after each of its steps, and
// the machines of the first period after the fault that is integrated, at
// its first step.
class FaultOnWatch : public StepObserver {
 public:
  FaultOnWatch(int fault_period, const MachineNetwork& prefault)
      : fault_(fault_period),
        delta_(prefault.delta),
        omega_(Eigen::VectorXd::Zero(prefault.size())) {}

  void AfterStep(const RunView& run, int period, int step) override {
    if (period == fault_) {
      if (step == 1) {
        // Room for the period's start and all its steps, taken once.
        trajectory_.Reserve(run.machines, Eigen::Index{run.step_count[period]} + 1);
        Keep(run.time() - run.step_length[period]);
      }
      KeepState(run);
      Keep(run.time());
      return;
    }
    if (period < fault_) {
      KeepState(run);
    } else if (!post_fault_) {
      post_fault_ = MachineNetworkOf(run);
    }
  }

  const FaultOnTrajectory& trajectory() const { return trajectory_; }
  std::optional<MachineNetwork>& post_fault() { return post_fault_; }

 private:
  void KeepState(const RunView& run) {
    for (int i = 0; i < run.machines; ++i) {
      delta_(i) = run.angle[i];
      omega_(i) = run.speed[i];
    }
  }

  void Keep(double t) {
    if (trajectory_.samples == trajectory_.t.size()) return;
    trajectory_.t(trajectory_.samples) = t;
    trajectory_.delta.col(trajectory_.samples) = delta_;
    trajectory_.omega.col(trajectory_.samples) = omega_;
    ++trajectory_.samples;
  }

  int fault_;
  Eigen::VectorXd delta_, omega_;  // the state after the last step
  FaultOnTrajectory trajectory_;
  std::optional<MachineNetwork> post_fault_;
};

void RunWatched(const std::string& case_file_name, const CaseDescription& c,
                StepObserver& watch) {
  Study study = StudyOfCase(case_file_name);
  try {
    RunCaseInMemory(study, c, &watch);
  } catch (const StudyStopped& stopped) {
    if (stopped.kind == StudyStopped::Kind::kRefused) {
      throw StudyStopped{StudyStopped::Kind::kRefused,
                         "el caso no puede simularse: " + stopped.reason};
    }
    // An aborted run keeps the steps it made.
  }
}

// The same, every step also seen by every (the command's interrupt check),
// when there is one.
void RunWatched(const std::string& case_file_name, const CaseDescription& c, StepObserver& watch,
                StepObserver* every) {
  if (every == nullptr) {
    RunWatched(case_file_name, c, watch);
    return;
  }
  BothObservers both(watch, *every);
  RunWatched(case_file_name, c, both);
}

// The estimate from what the watches saw; runs post_fault when the
// sustained run had no integrated period after the fault.
EnergyEstimate EstimateFromWatch(const std::string& case_file_name, int fault_period,
                                 const MachineNetwork& prefault, FaultOnWatch& sustained,
                                 const CaseDescription& post_fault_case,
                                 StepObserver* every = nullptr) {
  std::optional<MachineNetwork> post_fault = std::move(sustained.post_fault());
  if (!post_fault) {
    FaultOnWatch cleared(fault_period, prefault);
    RunWatched(case_file_name, post_fault_case, cleared, every);
    post_fault = std::move(cleared.post_fault());
  }
  if (!post_fault) {
    EnergyEstimate none;
    none.missing = "ningun periodo posterior a la falla se integra (menos de un paso de calculo)";
    return none;
  }
  return EstimateClearingByEnergy(*post_fault, prefault.delta, sustained.trajectory());
}

EnergyEstimate Unavailable(const std::string& reason) {
  EnergyEstimate none;
  none.missing = reason;
  return none;
}

}  // namespace

EnergyEstimate EstimateClearingFromStudy(const std::string& case_file_name, int fault_period,
                                         const CaseDescription& sustained_case,
                                         const CaseDescription& post_fault_case) {
  const MachineNetwork prefault = PrefaultMachines(WriteCaseText(sustained_case), case_file_name);
  FaultOnWatch sustained(fault_period, prefault);
  RunWatched(case_file_name, sustained_case, sustained);
  return EstimateFromWatch(case_file_name, fault_period, prefault, sustained, post_fault_case);
}

SearchWithEstimate SearchWithEnergyEstimate(ClearingTimeCase& search,
                                            const SearchSettings& settings) {
  const DurationRange& range = search.range();
  const CaseDescription longest = search.TrialCase(range.durations.back());
  SearchWithEstimate out;
  std::optional<MachineNetwork> prefault;
  try {
    prefault = PrefaultMachines(WriteCaseText(longest), search.case_file_name());
  } catch (const StudyStopped& stopped) {
    out.result = search.Search(settings);
    out.energy = Unavailable(stopped.reason);
    return out;
  }
  FaultOnWatch sustained(range.fault_period, *prefault);
  out.result = search.Search(settings, &sustained);
  // A search that did not run the longest fault leaves it to the estimate.
  try {
    if (sustained.trajectory().samples == 0) {
      sustained = FaultOnWatch(range.fault_period, *prefault);
      RunWatched(search.case_file_name(), longest, sustained, search.every_run());
    }
    out.energy = EstimateFromWatch(search.case_file_name(), range.fault_period, *prefault,
                                   sustained, search.TrialCase(range.durations.front()),
                                   search.every_run());
  } catch (const StudyStopped& stopped) {
    // The search ran these texts already; a refusal now leaves the
    // time-domain answer standing without an estimate.
    out.energy = Unavailable(stopped.reason);
  }
  return out;
}

}  // namespace kirvo
