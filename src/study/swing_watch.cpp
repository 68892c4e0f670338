#include "study/swing_watch.h"

#include <cmath>
#include <cstdio>

namespace kirvo {

void SetClockOf(const PeriodSchedule& schedule, SampleClock& clock) {
  clock.Clear();
  for (int k = 1; k <= schedule.nestados && k < static_cast<int>(schedule.tinicio.size()); ++k) {
    const long steps = schedule.axit[k] >= 1.0 ? schedule.maxit[k] : 0;
    clock.AddPeriod(schedule.tinicio[k], schedule.paso[k], steps);
  }
}

double SeparationWatch::TimeOf(StepAt at) const {
  if (at.period < 1 || static_cast<std::size_t>(at.period) > clock_.periods()) return at.t;
  return clock_.Time(static_cast<std::size_t>(at.period - 1), at.step);
}

void SeparationWatch::AfterStep(const CaseData& data, int period, int step) {
  if (steps_ == 0) SetClockOf(data.schedule, clock_);
  ++steps_;
  last_period_ = period;
  if (non_finite_machine_ != 0) return;
  for (int i = 1; i <= data.ng; ++i) {
    const MachineState& m = data.machine[i];
    if (!std::isfinite(m.delta) || !std::isfinite(m.omega) || !std::isfinite(m.alfa)) {
      non_finite_machine_ = i;
      non_finite_at_ = {period, step, data.t};
      return;
    }
  }
  int high = 1;
  int low = 1;
  for (int i = 2; i <= data.ng; ++i) {
    if (data.machine[i].delta > data.machine[high].delta) high = i;
    if (data.machine[i].delta < data.machine[low].delta) low = i;
  }
  double separation = (data.machine[high].delta - data.machine[low].delta) * 180.0 / kPi;
  // A separation that is not a number (a network that cannot be solved)
  // is kept as the largest: no later finite value may hide it.
  if (steps_ == 1 || separation > largest_ || (std::isnan(separation) && !std::isnan(largest_))) {
    largest_ = separation;
    leading_ = high;
    lagging_ = low;
    largest_at_ = {period, step, data.t};
  }
  if (reached_ahead_ == 0 && separation >= threshold_) {
    reached_ahead_ = high;
    reached_behind_ = low;
    reached_at_ = {period, step, data.t};
  }
}

bool SeparationWatch::stable() const {
  return !non_finite() && !reached() && !std::isnan(largest_);
}

RunVerdict SeparationWatch::verdict() const {
  // The watch numbers machines from 1, as the case's nodes.
  auto place = [](int machine) { return static_cast<std::size_t>(machine - 1); };
  RunVerdict v;
  v.threshold = threshold_;
  v.judged = any_step();
  v.stable = stable();
  v.largest = largest_;
  v.time_of_largest = time_of_largest();
  v.largest_ahead = place(leading_);
  v.largest_behind = place(lagging_);
  v.reached = reached();
  if (v.reached) {
    v.time_reached = time_reached();
    v.reached_ahead = place(reached_ahead_);
    v.reached_behind = place(reached_behind_);
  }
  v.non_finite = non_finite();
  if (v.non_finite) {
    v.non_finite_machine = place(non_finite_machine_);
    v.non_finite_time = non_finite_time();
  }
  return v;
}

}  // namespace kirvo
