// Machines against a given reduced matrix, for the integrator tests: the
// fixture sets NG machines (no bus nodes, so Ykron is the whole matrix), the
// result formats for NG, period k of the schedule, and integrates it.
#ifndef KIRVO_TESTS_SIMULATION_MACHINE_FIXTURE_H_
#define KIRVO_TESTS_SIMULATION_MACHINE_FIXTURE_H_

#include <string>
#include <vector>

#include "casedata/case_data.h"
#include "simulation/result_files.h"
#include "simulation/sample_schedule.h"
#include "simulation/swing_integrator.h"
#include "testing/memory_study.h"

namespace kirvo::testing {

struct MachineSetup {
  double e;        // |E'|, per unit
  double delta;    // initial angle, rad
  double inertia;  // M = H / (pi f)
  double damping;  // D
  double pmec;     // shaft power, per unit
};

inline void SetMachines(CaseData& data, const std::vector<MachineSetup>& machines) {
  data.ng = static_cast<std::int32_t>(machines.size());
  data.nb = 0;
  for (std::size_t n = 0; n < machines.size(); ++n) {
    const int i = static_cast<int>(n) + 1;
    data.node_name[i] = Name("G" + std::to_string(i));
    data.egen_magnitude[i] = machines[n].e;
    data.machine[i].delta = machines[n].delta;
    data.inertia[i] = machines[n].inertia;
    data.damping[i] = machines[n].damping;
    data.pmec[i] = machines[n].pmec;
  }
}

// Period k with its step, step count and the two output intervals.
inline void SetPeriod(CaseData& data, int k, double paso, std::int32_t maxit,
                      std::int32_t nimpre = 9999, std::int32_t nvuelco = 1) {
  data.schedule.paso[k] = paso;
  data.schedule.maxit[k] = maxit;
  data.schedule.nimpre[k] = nimpre;
  data.schedule.nvuelco[k] = nvuelco;
}

// Period k of the study as RunPeriods runs it once the network is reduced:
// the row formats compiled, the sample schedule started, the steps taken.
inline void Integrate(MemoryStudy& study, FirstStepAveraging averaging, int k = 1) {
  ResultFormats texts;
  BuildResultFormats(texts, study.d().ng);
  const ResultRowFormats formats = CompileResultRowFormats(texts);
  StartSampleSchedule(study.d().schedule, k);
  IntegratePeriod(study.d(), study.units, k, averaging, formats);
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_SIMULATION_MACHINE_FIXTURE_H_
