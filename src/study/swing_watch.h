// Watchers of a running study, for the front ends that run without a
// dialogue: the largest rotor-angle separation (batch summary and the
// clearing-time search) and a progress line on a terminal.
//
// The separation at a step is max_i DELTA(i) - min_j DELTA(j) over the
// machines, in degrees (DELTA * 180 / pi with the study's single-precision
// pi); machines that lose synchronism make it grow without bound.
//
// The verdict of the run is the watch's too: the study keeps synchronism
// ("ESTABLE") while every separation stays below the threshold (180 degrees
// unless the front end says otherwise) and every state is finite; the
// first step whose separation reaches the threshold loses it ("PIERDE
// SINCRONISMO"), and the watch keeps that step's time and its two machines.
// The batch summary and its --strict status judge a run by stable(); a
// clearing-time trial, judged against a threshold of its own, applies the
// same rule to the largest separation and the non-finite state.
//
// The watch also notes the first step after which a machine's state
// (DELTA, OMEGA or ALFA) is not finite, which legal but extreme data can
// bring about (an inertia coefficient near the smallest normal number); the
// largest separation is then the one before that step, and a summary or a
// stability verdict must say the run went non-finite instead.
#ifndef KIRVO_STUDY_SWING_WATCH_H_
#define KIRVO_STUDY_SWING_WATCH_H_

#include <chrono>

#include "casedata/run_view.h"
#include "recordio/step_time.h"
#include "study/run_result.h"  // kDefaultThresholdDegrees, RunVerdict
#include "units/study_units.h"

namespace kirvo {

class SeparationWatch : public StepObserver {
 public:
  explicit SeparationWatch(double threshold_degrees = kDefaultThresholdDegrees)
      : threshold_(threshold_degrees) {}
  void AfterStep(const RunView& run, int period, int step) override;

  long steps() const { return steps_; }
  int last_period() const { return last_period_; }
  bool any_step() const { return steps_ > 0; }
  double largest_separation() const { return largest_; }  // degrees
  int leading_machine() const { return leading_; }        // the machine ahead
  int lagging_machine() const { return lagging_; }        // the machine behind
  double time_of_largest() const { return TimeOf(largest_at_); }
  // The first machine whose state is not finite (0 while every state is),
  // and the time of that step.
  bool non_finite() const { return non_finite_machine_ != 0; }
  int non_finite_machine() const { return non_finite_machine_; }
  double non_finite_time() const { return TimeOf(non_finite_at_); }

  double threshold() const { return threshold_; }  // degrees
  // The first step whose separation reached the threshold: its time and
  // its two machines (the one ahead first).
  bool reached() const { return reached_ahead_ != 0; }
  double time_reached() const { return TimeOf(reached_at_); }
  int reached_ahead() const { return reached_ahead_; }
  int reached_behind() const { return reached_behind_; }
  // Below the threshold at every step, every state finite.
  bool stable() const;
  // All of the above as the verdict of a run result (machines 0-based).
  RunVerdict verdict() const;

 private:
  // A step of the run: its period (from 1) and its step in the period.
  struct StepAt {
    int period = 0;
    int step = 0;
    double t = 0.0;  // the run's clock, for a record without a schedule
  };
  double TimeOf(StepAt at) const;

  double threshold_;
  // The instants of the steps, from their counts: the times said are the
  // schedule's (start + k x step), without the summed clock's rounding.
  SampleClock clock_;
  int reached_ahead_ = 0;
  int reached_behind_ = 0;
  StepAt reached_at_;
  long steps_ = 0;
  int non_finite_machine_ = 0;
  StepAt non_finite_at_;
  int last_period_ = 0;
  double largest_ = 0.0;
  int leading_ = 1;
  int lagging_ = 1;
  StepAt largest_at_;
};

// The clock of the run's periods (recordio/step_time.h): each period's
// written start, step and the steps it integrates.
void SetClockOf(const RunView& run, SampleClock& clock);

// Passes every step to two observers.
class BothObservers : public StepObserver {
 public:
  BothObservers(StepObserver& a, StepObserver& b) : a_(a), b_(b) {}
  void AfterStep(const RunView& run, int period, int step) override {
    a_.AfterStep(run, period, step);
    b_.AfterStep(run, period, step);
  }

 private:
  StepObserver& a_;
  StepObserver& b_;
};

}  // namespace kirvo

#endif  // KIRVO_STUDY_SWING_WATCH_H_
