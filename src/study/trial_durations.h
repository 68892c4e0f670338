// The fault durations that a clearing-time search can try on a case.
//
// A trial moves the event that clears the fault (the event right after the
// fault's period) and every later event by the same amount, so that a later
// opening or reclosing keeps its delay from the clearing; the end of the
// simulation stays.  Event times are written into the case file with four
// decimals (F8.4), so a trial's clearing time is a whole number of ticks of
// 0.0001 s.  The study runs the fault period for
//
//   MAXIT = trunc((tc - tf) / h) + 1 steps,  none when (tc - tf) / h < 1,
//
// (tf the fault's time, h its period's step, tc the written clearing time)
// so the simulated fault lasts 0, 2h, 3h, 4h, ...: whole steps, whatever
// the clearing time between them.  The search therefore runs over those
// whole-step durations, each realised by one written clearing time.
//
// A clearing time is usable when the case it makes is one the study accepts
// for every reason the user's case is accepted: every moved event stays
// before the end and fits its F8.4 field, and every period's step count
// still fits 16 bits (moving the later events earlier lengthens the last
// period, moving them later lengthens the fault period).  The usable times
// form one interval; when the step limits cut it shorter than "from
// clearing at once to the last event reaching the end", the range is
// narrowed and the reason is kept for the output.
//
// Of the clearing times that give one duration, the first that leaves every
// unmoved-length period (the moved periods but the last) with the step count
// it has in the user's case is taken: a duration in floating point can fall
// either side of a whole step count when it is one.
#ifndef KIRVO_STUDY_TRIAL_DURATIONS_H_
#define KIRVO_STUDY_TRIAL_DURATIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "casedata/case_description.h"

namespace kirvo {

// The start times and steps of a case's events numbered as its periods:
// start(k), step(k) of period k = 1 .. periods(), and start(periods() + 1)
// the end of the run (the closing record's time).
class EventTimes {
 public:
  explicit EventTimes(const std::vector<CaseEvent>& events) : events_(events) {}
  int periods() const { return static_cast<int>(events_.size()) - 1; }
  double start(int k) const { return events_[static_cast<std::size_t>(k - 1)].start; }
  double step(int k) const { return events_[static_cast<std::size_t>(k - 1)].step; }

 private:
  const std::vector<CaseEvent>& events_;
};

// Event times are written with four decimals: one tick is 0.0001 s.
inline constexpr double kTicksPerSecond = 10000.0;

struct TrialDuration {
  std::int32_t steps = 0;     // steps of the fault period; 0: cleared at once
  double duration = 0.0;      // steps * h, seconds
  std::int64_t shift = 0;     // ticks added to the clearing and every later event
  double clearing_time = 0.0; // the written clearing time, seconds
};

struct DurationRange {
  int fault_period = 0;   // k of the fault in the schedule
  double fault_time = 0.0;
  double step = 0.0;      // h of the fault period
  // Increasing in steps, one entry per realisable whole-step duration.
  std::vector<TrialDuration> durations;
  bool narrowed = false;
  std::string narrowing;  // why, in the front ends' words; empty when not narrowed
};

// The durations of the fault of period f (1 <= f < periods) of a case as
// read from its file.  Empty when no clearing time is usable.
DurationRange TrialDurations(const EventTimes& times, int f);

// The written time of event k (k > f) in a trial of the given shift, in
// seconds as the case file will hold it.
double MovedEventTime(const EventTimes& times, int k, std::int64_t shift);

}  // namespace kirvo

#endif  // KIRVO_STUDY_TRIAL_DURATIONS_H_
