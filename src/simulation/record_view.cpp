/*
 * Points a RunView at the arrays inside a case record and copies a few sizes beside them, so
 * values read through the pointers follow the record while the sizes stay as they were at the
 * call.
 */
#include "simulation/record_view.h"

#include <algorithm>

#include "simulation/sample_schedule.h"

namespace kirvo {

RunView ViewOfRecord(const CaseData& data) {
  RunView v;
  v.machines = std::max<int>(data.ng, 0);
  v.periods = data.schedule.nestados;
  v.frequency = data.f;
  v.file_names = &data.file_names;
  v.clock = &data.t;
  v.machine_names = &data.node_name[1];
  const MachineState& first = data.machine[1];
  // The same field of the next machine lies one whole MachineState further on.
  constexpr std::size_t stride = sizeof(MachineState);
  v.angle = MachineValues<double>(&first.delta, stride);
  v.speed = MachineValues<double>(&first.omega, stride);
  v.acceleration = MachineValues<double>(&first.alfa, stride);
  v.electrical_power = MachineValues<float>(&first.pelec, stride);
  v.accelerating_power = MachineValues<double>(&first.pacel, stride);
  v.reduced = &data.ywork(1, 1);
  v.reduced_stride = kLeadingDimension;
  v.internal_voltage = &data.egen_magnitude[1];
  v.inertia = &data.inertia[1];
  v.damping = &data.damping[1];
  v.shaft_power = &data.pmec[1];
  const PeriodSchedule& s = data.schedule;
  // Period k is at index k: these keep place 0, while the machine arrays above start at machine 1.
  v.event = s.evento.data();
  v.bus1 = s.barra1.data();
  v.bus2 = s.barra2.data();
  v.start = s.tinicio.data();
  v.step_length = s.paso.data();
  v.step_quotient = s.axit.data();
  v.step_count = s.maxit.data();
  v.file_counter = s.file_counter.data();
  // Keeps the sum within kMaxPeriods whatever count the record holds.
  const int periods = std::clamp<int>(s.nestados, 0, kMaxPeriods);
  for (int k = 1; k <= periods; ++k) v.result_rows += ResultRowCount(s, k);
  return v;
}

}  // namespace kirvo
