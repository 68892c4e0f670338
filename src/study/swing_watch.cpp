#include "study/swing_watch.h"

#include <cmath>
#include <cstdio>

namespace kirvo {

void SetClockOf(const RunView& run, SampleClock& clock) {
  clock.Clear();
  // No more periods than event records, the closing one aside.
  for (int k = 1; k <= run.periods && k <= kCaseFileLimits.event_records; ++k) {
    clock.AddPeriod(run.start[k], run.step_length[k], run.StepsTaken(k));
  }
}

double SeparationWatch::TimeOf(StepAt at) const {
  if (at.period < 1 || static_cast<std::size_t>(at.period) > clock_.periods()) return at.t;
  return clock_.Time(static_cast<std::size_t>(at.period - 1), at.step);
}

void SeparationWatch::AfterStep(const RunView& run, int period, int step) {
  if (steps_ == 0) SetClockOf(run, clock_);
  ++steps_;
  last_period_ = period;
  if (non_finite_machine_ != 0) return;
  const double t = run.time();
  const MachineValues<double> angles = run.angle;
  const int machines = run.machines;
  // One pass over the machines (numbered from 0 in the view, from 1 in what
  // the watch keeps): the first whose state is not finite ends the step's
  // judgement; otherwise the ones ahead and behind.
  int high = 0;
  int low = 0;
  double high_angle = angles[0];
  double low_angle = high_angle;
  for (int i = 0; i < machines; ++i) {
    const double angle = angles[i];
    if (!std::isfinite(angle) || !std::isfinite(run.speed[i]) ||
        !std::isfinite(run.acceleration[i])) {
      non_finite_machine_ = i + 1;
      non_finite_at_ = {period, step, t};
      return;
    }
    if (angle > high_angle) {
      high = i;
      high_angle = angle;
    }
    if (angle < low_angle) {
      low = i;
      low_angle = angle;
    }
  }
  double separation = (high_angle - low_angle) * 180.0 / kPi;
  // A separation that is not a number (a network that cannot be solved)
  // is kept as the largest: no later finite value may hide it.
  if (steps_ == 1 || separation > largest_ || (std::isnan(separation) && !std::isnan(largest_))) {
    largest_ = separation;
    leading_ = high + 1;
    lagging_ = low + 1;
    largest_at_ = {period, step, t};
  }
  if (reached_ahead_ == 0 && separation >= threshold_) {
    reached_ahead_ = high + 1;
    reached_behind_ = low + 1;
    reached_at_ = {period, step, t};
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
