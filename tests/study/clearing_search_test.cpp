// The clearing-time search over whole-step durations, on made-up stability
// patterns: what bisection and the scan find, and what they say about it.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "study/clearing_search.h"

namespace kirvo {
namespace {

// Durations 0, 2h, 3h, ..., nh as the study realises them (no 1-step fault).
DurationRange Steps(int n, double h) {
  DurationRange range;
  range.step = h;
  range.fault_time = 0.1;
  for (int m = 0; m <= n; ++m) {
    if (m == 1) continue;
    TrialDuration d;
    d.steps = m;
    d.duration = m * h;
    d.clearing_time = 0.1 + d.duration;
    range.durations.push_back(d);
  }
  return range;
}

// A run whose verdict is a given function of the step count; it records
// the steps it was asked for.
struct FakeRuns {
  explicit FakeRuns(std::function<bool(int)> f) : stable_at(std::move(f)) {}
  std::function<bool(int)> stable_at;
  std::vector<int> asked;
  TrialRun Run() {
    return [this](const TrialDuration& d) {
      asked.push_back(d.steps);
      ClearingTrial t;
      t.duration = d;
      t.stable = stable_at(d.steps);
      t.largest_separation = t.stable ? 100.0 : 400.0;
      return t;
    };
  }
};

TEST(ClearingSearch, BisectionEndsOnNeighbouringWholeStepDurations) {
  for (int critical : {0, 2, 3, 37, 99}) {
    FakeRuns runs{[critical](int m) { return m <= critical; }};
    SearchSettings settings;
    settings.tolerance = 0.0001;  // finer than the step: the step
    ClearingSearchResult r = SearchFaultDuration(Steps(100, 0.01), settings, runs.Run());
    ASSERT_EQ(r.verdict, ClearingVerdict::kBracketed) << critical;
    EXPECT_EQ(r.stable->duration.steps, critical);
    EXPECT_EQ(r.unstable->duration.steps, critical == 0 ? 2 : critical + 1);
    EXPECT_DOUBLE_EQ(r.resolution, 0.01);
    EXPECT_FALSE(r.monotone.has_value());  // bisection does not look between its trials
    EXPECT_EQ(r.trials.size(), runs.asked.size());
    EXPECT_LE(r.trials.size(), 10u);
  }
}

TEST(ClearingSearch, ACoarserToleranceStopsEarlierWithinIt) {
  FakeRuns runs{[](int m) { return m <= 40; }};
  SearchSettings settings;
  settings.tolerance = 0.05;
  ClearingSearchResult r = SearchFaultDuration(Steps(100, 0.01), settings, runs.Run());
  ASSERT_EQ(r.verdict, ClearingVerdict::kBracketed);
  EXPECT_LE(r.stable->duration.steps, 40);
  EXPECT_GT(r.unstable->duration.steps, 40);
  EXPECT_LE(r.unstable->duration.duration - r.stable->duration.duration, 0.05 + 1e-12);
  EXPECT_DOUBLE_EQ(r.resolution, 0.05);
}

TEST(ClearingSearch, SaysWhenUnstableAtOnceOrStableThroughout) {
  FakeRuns never{[](int) { return false; }};
  ClearingSearchResult r = SearchFaultDuration(Steps(50, 0.01), {}, never.Run());
  EXPECT_EQ(r.verdict, ClearingVerdict::kUnstableAtOnce);
  EXPECT_FALSE(r.stable.has_value());
  EXPECT_EQ(r.unstable->duration.steps, 0);
  EXPECT_EQ(never.asked, (std::vector<int>{0}));

  FakeRuns always{[](int) { return true; }};
  r = SearchFaultDuration(Steps(50, 0.01), {}, always.Run());
  EXPECT_EQ(r.verdict, ClearingVerdict::kStableThroughout);
  EXPECT_EQ(r.stable->duration.steps, 50);
  EXPECT_FALSE(r.unstable.has_value());
}

// Stable up to 10 steps, unstable 11 .. 14, stable again 15 .. 20, then
// unstable: bisection can land on either edge; the scan finds both
// intervals and takes the first edge.
TEST(ClearingSearch, TheScanFindsEveryStableIntervalAndTheFirstEdge) {
  auto pattern = [](int m) { return m <= 10 || (m >= 15 && m <= 20); };
  FakeRuns runs{pattern};
  SearchSettings settings;
  settings.scan = true;
  ClearingSearchResult r = SearchFaultDuration(Steps(30, 0.01), settings, runs.Run());
  ASSERT_EQ(r.verdict, ClearingVerdict::kBracketed);
  EXPECT_EQ(r.stable->duration.steps, 10);
  EXPECT_EQ(r.unstable->duration.steps, 11);
  ASSERT_TRUE(r.monotone.has_value());
  EXPECT_FALSE(*r.monotone);
  ASSERT_EQ(r.stable_intervals.size(), 2u);
  EXPECT_DOUBLE_EQ(r.stable_intervals[0].first, 0.0);
  EXPECT_DOUBLE_EQ(r.stable_intervals[0].last, 0.10);
  EXPECT_DOUBLE_EQ(r.stable_intervals[1].first, 0.15);
  EXPECT_DOUBLE_EQ(r.stable_intervals[1].last, 0.20);
  EXPECT_EQ(r.trials.size(), 30u);  // 0, 2 .. 30

  FakeRuns monotone{[](int m) { return m <= 12; }};
  r = SearchFaultDuration(Steps(30, 0.01), settings, monotone.Run());
  ASSERT_TRUE(r.monotone.has_value());
  EXPECT_TRUE(*r.monotone);
  EXPECT_EQ(r.stable->duration.steps, 12);

  // Unstable at once but stable later: not monotone, and said so.
  FakeRuns late{[](int m) { return m >= 5 && m <= 8; }};
  r = SearchFaultDuration(Steps(30, 0.01), settings, late.Run());
  EXPECT_EQ(r.verdict, ClearingVerdict::kUnstableAtOnce);
  EXPECT_FALSE(*r.monotone);
}

TEST(ClearingSearch, ARangeOfOneDurationRunsOnce) {
  DurationRange one = Steps(0, 0.01);
  FakeRuns runs{[](int) { return true; }};
  ClearingSearchResult r = SearchFaultDuration(one, {}, runs.Run());
  EXPECT_EQ(r.verdict, ClearingVerdict::kStableThroughout);
  EXPECT_EQ(runs.asked, (std::vector<int>{0}));
}

TEST(ClearingSearch, ATrialThatDoesNotSeeTheVerdictItWasPlannedForFailsTheCheck) {
  // A run that reports another duration than it was asked for.
  TrialRun wrong = [](const TrialDuration& d) {
    ClearingTrial t;
    t.duration = d;
    t.duration.steps = 0;
    t.stable = d.steps < 10;
    return t;
  };
  EXPECT_THROW(SearchFaultDuration(Steps(30, 0.01), {}, wrong), std::logic_error);
}

}  // namespace
}  // namespace kirvo
