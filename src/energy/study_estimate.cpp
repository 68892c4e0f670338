#include "energy/study_estimate.h"

#include <optional>
#include <utility>

#include "modes/study_state.h"
#include "study/run_study.h"
#include "study/study_units.h"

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

  void AfterStep(const CaseData& data, int period, int step) override {
    if (period == fault_) {
      if (step == 1) {
        // Room for the period's start and all its steps, taken once.
        trajectory_.Reserve(data.ng, Eigen::Index{data.schedule.maxit[period]} + 1);
        Keep(data.t - data.schedule.paso[period]);
      }
      for (int i = 1; i <= data.ng; ++i) {
        delta_(i - 1) = data.machine[i].delta;
        omega_(i - 1) = data.machine[i].omega;
      }
      Keep(data.t);
      return;
    }
    if (period < fault_) {
      for (int i = 1; i <= data.ng; ++i) {
        delta_(i - 1) = data.machine[i].delta;
        omega_(i - 1) = data.machine[i].omega;
      }
    } else if (!post_fault_) {
      post_fault_ = MachineNetworkOf(data);
    }
  }

  const FaultOnTrajectory& trajectory() const { return trajectory_; }
  std::optional<MachineNetwork>& post_fault() { return post_fault_; }

 private:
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

void RunWatched(const std::string& case_file_name, const std::string& text,
                StepObserver& watch) {
  FileNames names;
  names.case_file.Assign(case_file_name);
  Study study(names);
  std::string description = case_file_name;
  while (!description.empty() && description.back() == ' ') description.pop_back();
  TrialUnits trial("case file '" + description + "'", text, &watch);
  try {
    RunStudy(study, trial.units);
  } catch (const StudyStopped& stopped) {
    if (stopped.kind == StudyStopped::Kind::kRefused) {
      throw StudyStopped{StudyStopped::Kind::kRefused,
                         "el caso no puede simularse: " + stopped.reason};
    }
    // An aborted run keeps the steps it made.
  }
}

}  // namespace

EnergyEstimate EstimateClearingFromStudy(const std::string& case_file_name, int fault_period,
                                         const std::string& sustained_text,
                                         const std::string& post_fault_text) {
  const MachineNetwork prefault = PrefaultMachines(sustained_text, case_file_name);
  FaultOnWatch sustained(fault_period, prefault);
  RunWatched(case_file_name, sustained_text, sustained);
  std::optional<MachineNetwork> post_fault = std::move(sustained.post_fault());
  if (!post_fault) {
    FaultOnWatch cleared(fault_period, prefault);
    RunWatched(case_file_name, post_fault_text, cleared);
    post_fault = std::move(cleared.post_fault());
  }
  if (!post_fault) {
    EnergyEstimate none;
    none.missing = "ningun periodo posterior a la falla se integra (menos de un paso de calculo)";
    return none;
  }
  return EstimateClearingByEnergy(*post_fault, prefault.delta, sustained.trajectory());
}

EnergyEstimate EstimateClearingOfSearch(const ClearingTimeCase& search) {
  const DurationRange& range = search.range();
  try {
    return EstimateClearingFromStudy(search.case_file_name(), range.fault_period,
                                     search.TrialText(range.durations.back()),
                                     search.TrialText(range.durations.front()));
  } catch (const StudyStopped& stopped) {
    // The search ran these texts already; a refusal now leaves the
    // time-domain answer standing without an estimate.
    EnergyEstimate none;
    none.missing = stopped.reason;
    return none;
  }
}

}  // namespace kirvo
