// The fault durations a clearing-time search may try: whole steps, each
// realised by a written clearing time, and never a case the study would
// refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "casedata/step_count.h"
#include "study/trial_durations.h"

namespace kirvo {
namespace {

struct Event {
  double start;
  double step;
};

// A case's events: periods (start, step) and the closing record at the end.
std::vector<CaseEvent> Schedule(const std::vector<Event>& periods, double end) {
  std::vector<CaseEvent> events;
  for (const Event& e : periods) events.push_back({.start = e.start, .step = e.step, .word = "CN"});
  events.push_back({.start = end, .word = "FS"});
  return events;
}

// The events of a trial: the clearing and every later event moved.
std::vector<CaseEvent> Moved(const std::vector<CaseEvent>& s, int f, const TrialDuration& d) {
  std::vector<CaseEvent> m = s;
  const EventTimes times(s);
  for (int k = f + 1; k <= times.periods(); ++k) m[k - 1].start = MovedEventTime(times, k, d.shift);
  return m;
}

std::int32_t Steps(const std::vector<CaseEvent>& s, int k) {
  const EventTimes times(s);
  const double axit = StepQuotient(times.start(k), times.start(k + 1), times.step(k));
  return axit >= 1.0 ? StepCount(axit) : 0;
}

// The example case NUEVEBAR: CN, F3 at 0.1, EF 0.18, AE 0.19, RE 0.6, end 3.
const std::vector<CaseEvent> kNuevebar =
    Schedule({{0.0, 0.01}, {0.1, 0.01}, {0.18, 0.01}, {0.19, 0.01}, {0.6, 0.01}}, 3.0);

TEST(TrialDurations, WholeStepsOfTheFaultPeriodEachRealisedByItsClearingTime) {
  DurationRange r = TrialDurations(EventTimes(kNuevebar), 2);
  EXPECT_FALSE(r.narrowed) << r.narrowing;
  ASSERT_FALSE(r.durations.empty());
  EXPECT_EQ(r.durations.front().steps, 0);
  EXPECT_EQ(r.durations[1].steps, 2);  // a period shorter than two steps runs none
  // Up to the reclosing reaching the end: 0.6 + shift < 3.0.
  EXPECT_NEAR(r.durations.back().duration, 2.48, 1e-9);
  for (std::size_t i = 1; i < r.durations.size(); ++i) {
    const TrialDuration& d = r.durations[i];
    EXPECT_EQ(d.steps, r.durations[i - 1].steps + (i == 1 ? 2 : 1));
    EXPECT_DOUBLE_EQ(d.duration, d.steps * 0.01);
    const std::vector<CaseEvent> m = Moved(kNuevebar, 2, d);
    EXPECT_EQ(Steps(m, 2), d.steps) << d.clearing_time;
    // The extinction, opening and reclosing periods keep their step counts.
    for (int k : {3, 4}) EXPECT_EQ(Steps(m, k), Steps(kNuevebar, k)) << d.clearing_time;
    EXPECT_DOUBLE_EQ(m[2].start, d.clearing_time);
  }
}

// The maximum case: nine periods of 3 s in steps of 0.1 ms, faults at 3 s
// and 18 s.  Moving the later events earlier makes the last period longer
// than 32767 steps; a fault period longer than that is refused too.
TEST(TrialDurations, NarrowsTheRangeSoThatNoPeriodOutgrowsItsStepLimit) {
  std::vector<Event> events;
  for (int k = 0; k < 9; ++k) events.push_back({3.0 * k, 0.0001});
  const std::vector<CaseEvent> maximo = Schedule(events, 27.0);
  for (int f : {2, 7}) {
    DurationRange r = TrialDurations(EventTimes(maximo), f);
    ASSERT_FALSE(r.durations.empty());
    EXPECT_TRUE(r.narrowed);
    EXPECT_NE(r.narrowing.find("el periodo 9 superaria el limite de 32767 pasos"),
              std::string::npos) << r.narrowing;
    EXPECT_NE(r.narrowing.find("el periodo " + std::to_string(f) + " superaria"),
              std::string::npos) << r.narrowing;
    for (const TrialDuration& d : {r.durations.front(), r.durations.back()}) {
      const std::vector<CaseEvent> m = Moved(maximo, f, d);
      const EventTimes times(m);
      for (int k = 1; k <= times.periods(); ++k) {
        EXPECT_TRUE(StepCountFits(StepQuotient(times.start(k), times.start(k + 1), times.step(k)))) << "period " << k << " at "
                                                          << d.clearing_time;
      }
      EXPECT_EQ(Steps(m, f), d.steps);
    }
    // The limits themselves: the last period at most 3.2767 s, so the fault
    // at least 2.7233 s; the fault period at most 32768 steps.
    EXPECT_NEAR(r.durations.front().duration, 2.7233, 0.00015);
    EXPECT_EQ(r.durations.back().steps, 32768);
  }
}

TEST(TrialDurations, NothingToTryWhenTheClearingCannotMove) {
  // The fault and its clearing at the end of the simulation.
  const std::vector<CaseEvent> late = Schedule({{0.0, 0.01}, {0.5, 0.01}, {0.5, 0.01}}, 0.5);
  EXPECT_TRUE(TrialDurations(EventTimes(late), 2).durations.empty());
}

}  // namespace
}  // namespace kirvo
