// The fault durations a clearing-time search may try: whole steps, each
// realised by a written clearing time, and never a case the study would
// refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "study/trial_durations.h"
#include "events/event_section.h"

namespace kirvo {
namespace {

struct Event {
  double start;
  double step;
};

// A schedule of periods (start, step) and the end time.
PeriodSchedule Schedule(const std::vector<Event>& events, double end) {
  PeriodSchedule s;
  int k = 0;
  for (const Event& e : events) {
    ++k;
    s.tinicio[k] = e.start;
    s.paso[k] = e.step;
  }
  s.nestados = k;
  s.tinicio[k + 1] = end;
  return s;
}

// The schedule of a trial: the clearing and every later event moved.
PeriodSchedule Moved(const PeriodSchedule& s, int f, const TrialDuration& d) {
  PeriodSchedule m = s;
  for (int k = f + 1; k <= s.nestados; ++k) m.tinicio[k] = MovedEventTime(s, k, d.shift);
  return m;
}

std::int32_t Steps(const PeriodSchedule& s, int k) {
  const double axit = PeriodQuotient(s, k);
  return axit >= 1.0 ? StepCount(axit) : 0;
}

// The example case NUEVEBAR: CN, F3 at 0.1, EF 0.18, AE 0.19, RE 0.6, end 3.
const PeriodSchedule kNuevebar =
    Schedule({{0.0, 0.01}, {0.1, 0.01}, {0.18, 0.01}, {0.19, 0.01}, {0.6, 0.01}}, 3.0);

TEST(TrialDurations, WholeStepsOfTheFaultPeriodEachRealisedByItsClearingTime) {
  DurationRange r = TrialDurations(kNuevebar, 2);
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
    PeriodSchedule m = Moved(kNuevebar, 2, d);
    EXPECT_EQ(Steps(m, 2), d.steps) << d.clearing_time;
    // The extinction, opening and reclosing periods keep their step counts.
    for (int k : {3, 4}) EXPECT_EQ(Steps(m, k), Steps(kNuevebar, k)) << d.clearing_time;
    EXPECT_DOUBLE_EQ(m.tinicio[3], d.clearing_time);
  }
}

// The maximum case: nine periods of 3 s in steps of 0.1 ms, faults at 3 s
// and 18 s.  Moving the later events earlier makes the last period longer
// than 32767 steps; a fault period longer than that is refused too.
TEST(TrialDurations, NarrowsTheRangeSoThatNoPeriodOutgrowsItsStepLimit) {
  std::vector<Event> events;
  for (int k = 0; k < 9; ++k) events.push_back({3.0 * k, 0.0001});
  const PeriodSchedule maximo = Schedule(events, 27.0);
  for (int f : {2, 7}) {
    DurationRange r = TrialDurations(maximo, f);
    ASSERT_FALSE(r.durations.empty());
    EXPECT_TRUE(r.narrowed);
    EXPECT_NE(r.narrowing.find("el periodo 9 superaria el limite de 32767 pasos"),
              std::string::npos) << r.narrowing;
    EXPECT_NE(r.narrowing.find("el periodo " + std::to_string(f) + " superaria"),
              std::string::npos) << r.narrowing;
    for (const TrialDuration& d : {r.durations.front(), r.durations.back()}) {
      PeriodSchedule m = Moved(maximo, f, d);
      for (int k = 1; k <= m.nestados; ++k) {
        EXPECT_TRUE(StepCountFits(PeriodQuotient(m, k))) << "period " << k << " at "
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
  const PeriodSchedule late = Schedule({{0.0, 0.01}, {0.5, 0.01}, {0.5, 0.01}}, 0.5);
  EXPECT_TRUE(TrialDurations(late, 2).durations.empty());
}

}  // namespace
}  // namespace kirvo
