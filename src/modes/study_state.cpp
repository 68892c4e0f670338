#include "modes/study_state.h"

#include <memory>
#include <stdexcept>

#include "casedata/study_units.h"
#include "driver/run_study.h"
#include "network/network_sections.h"
#include "network/prefault_report.h"

namespace kirvo {
namespace {

std::string Description(const std::string& case_file_name) {
  std::string name = case_file_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return "case file '" + name + "'";
}

std::unique_ptr<CaseData> FreshCase(const std::string& case_file_name) {
  auto data = std::make_unique<CaseData>();
  data->file_names.case_file.Assign(case_file_name);
  return data;
}

// Watches the run for the state at the start of one period: keeps the
// angles of every step before it and takes the machines at its first step,
// when Ywork holds its reduced matrix.
class PeriodStartWatch : public StepObserver {
 public:
  PeriodStartWatch(int period, const Eigen::VectorXd& initial_angles)
      : period_(period), angles_(initial_angles) {}

  void AfterStep(const CaseData& data, int period, int /*step*/) override {
    if (captured_) return;
    if (period < period_) {
      for (int i = 1; i <= data.ng; ++i) angles_(i - 1) = data.machine[i].delta;
      return;
    }
    if (period == period_) {
      machines_ = MachineNetworkOf(data);
      machines_.delta = angles_;
    }
    captured_ = true;
  }

  bool captured() const { return captured_ && machines_.size() > 0; }
  const MachineNetwork& machines() const { return machines_; }

 private:
  int period_;
  Eigen::VectorXd angles_;
  bool captured_ = false;
  MachineNetwork machines_;
};

}  // namespace

MachineNetwork PrefaultMachines(const std::string& case_text, const std::string& case_file_name) {
  std::unique_ptr<CaseData> data = FreshCase(case_file_name);
  TrialUnits trial(Description(case_file_name), case_text);
  try {
    ReadNetworkSections(*data, trial.units);
    PrefaultReport(*data, trial.units);
  } catch (const StudyStopped& stopped) {
    throw std::invalid_argument("el caso no puede estudiarse: " + stopped.reason);
  }
  return MachineNetworkOf(*data);
}

MachineNetwork MachinesAtPeriodStart(const std::string& case_text,
                                     const std::string& case_file_name, int period) {
  const MachineNetwork prefault = PrefaultMachines(case_text, case_file_name);
  std::unique_ptr<CaseData> data = FreshCase(case_file_name);
  PeriodStartWatch watch(period, prefault.delta);
  TrialUnits trial(Description(case_file_name), case_text, &watch);
  try {
    RunStudy(*data, trial.units);
  } catch (const StudyStopped& stopped) {
    // An abort after period N has started leaves its state valid.
    if (!watch.captured()) {
      throw std::invalid_argument("el caso no puede simularse: " + stopped.reason);
    }
  }
  if (!watch.captured()) {
    const int periods = data->schedule.nestados;
    if (period > periods) {
      throw std::invalid_argument("el caso tiene " + std::to_string(periods) +
                                  " periodos; no hay periodo " + std::to_string(period));
    }
    throw std::invalid_argument("el periodo " + std::to_string(period) +
                                " no se integra (menos de un paso de calculo)");
  }
  return watch.machines();
}

}  // namespace kirvo
