// The verdict of a network run judged as the samples stream by is the one
// judged on the same run kept whole, figure for figure, whatever the
// criterion, with a machine tripped, and whether synchronism holds or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "frontend/network_setup.h"
#include "frontend/network_summary.h"
#include "sparse/sparse_study.h"

namespace kirvo {
namespace {

const std::string kMatpower =
    (std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / "matpower").string() + "/";

TEST(NetworkJudge, StreamedVerdictIsTheStoredRunsFigureForFigure) {
  const struct {
    VerdictCriterion criterion;
    double clear;      // s
    double trip;       // s, 0: none
    double threshold;  // degrees
  } cases[] = {
      {VerdictCriterion::kRelative, 0.183, 0.0, 180.0},
      {VerdictCriterion::kAbsolute, 0.183, 1.0, 180.0},
      {VerdictCriterion::kRelative, 0.5, 0.0, 180.0},   // loses synchronism
      {VerdictCriterion::kAbsolute, 0.3, 0.0, 20.0},    // reaches a low threshold
  };
  for (const auto& c : cases) {
    NetworkRunOptions o;
    o.network_path = kMatpower + "case9.m";
    o.machines = kMatpower + "case9_machines.csv";
    o.fault_bus = 8;
    o.clear_time = c.clear;
    o.opens.push_back({.from = 8, .to = 9, .id = "", .text = "8-9"});
    if (c.trip > 0) o.trips.push_back({.bus = 3, .id = "", .time = c.trip, .text = "3@1"});
    o.end = 2.0;
    o.criterion = c.criterion;
    PlannedNetworkStudy plan = PlanNetworkStudy(o);
    const SparseRunResult stored = RunSparseStudy(plan.model, plan.constants, plan.study);
    const RunVerdict whole = JudgeNetworkRun(stored, plan.trip_time, c.criterion, c.threshold);

    NetworkJudge judge(plan.trip_time, c.criterion, c.threshold);
    plan.study.sink = &judge;
    const SparseRunResult streamed = RunSparseStudy(plan.model, plan.constants, plan.study);
    const RunVerdict& v = judge.verdict();
    SCOPED_TRACE(c.clear);
    EXPECT_TRUE(streamed.time.empty());
    EXPECT_EQ(judge.steps(), static_cast<long>(stored.time.size()) - 1);
    EXPECT_EQ(v.stable, whole.stable);
    EXPECT_EQ(v.judged, whole.judged);
    EXPECT_EQ(v.largest, whole.largest);
    EXPECT_EQ(v.time_of_largest, whole.time_of_largest);
    EXPECT_EQ(v.largest_ahead, whole.largest_ahead);
    EXPECT_EQ(v.largest_behind, whole.largest_behind);
    EXPECT_EQ(v.reached, whole.reached);
    EXPECT_EQ(v.time_reached, whole.time_reached);
    EXPECT_EQ(v.reached_ahead, whole.reached_ahead);
    EXPECT_EQ(v.non_finite, whole.non_finite);

    // The figures from their definition, on the stored angles.
    double largest = 0.0, reached_at = -1.0;
    for (std::size_t i = 1; i < stored.time.size(); ++i) {
      double high = -1e300, low = 1e300;
      for (std::size_t m = 0; m < stored.angle.size(); ++m) {
        if (plan.trip_time[m] <= stored.time[i]) continue;
        const double x = stored.angle[m][i] -
                         (c.criterion == VerdictCriterion::kRelative ? stored.angle[m][0] : 0.0);
        high = std::max(high, x);
        low = std::min(low, x);
      }
      largest = std::max(largest, high - low);
      if (reached_at < 0 && high - low >= c.threshold) reached_at = stored.time[i];
    }
    EXPECT_EQ(v.largest, largest);
    EXPECT_EQ(v.reached, reached_at >= 0);
    if (v.reached) {
      EXPECT_EQ(v.time_reached, reached_at);
    }
    EXPECT_EQ(v.stable, reached_at < 0);
  }
}

// A run in which nothing moves (no event at all) still names two machines
// for its largest change of separation, the first one tripped left out.
TEST(NetworkJudge, ARunAtRestNamesTwoMachines) {
  for (const double trip : {0.0, 0.0005}) {
    NetworkRunOptions o;
    o.network_path = kMatpower + "case9.m";
    o.machines = kMatpower + "case9_machines.csv";
    o.end = 0.01;
    if (trip > 0) o.trips.push_back({.bus = 2, .id = "", .time = trip, .text = "2@0.0005"});
    PlannedNetworkStudy plan = PlanNetworkStudy(o);
    NetworkJudge judge(plan.trip_time, VerdictCriterion::kRelative, 180.0);
    plan.study.sink = &judge;
    RunSparseStudy(plan.model, plan.constants, plan.study);
    const RunVerdict& v = judge.verdict();
    SCOPED_TRACE(trip);
    ASSERT_TRUE(v.judged);
    EXPECT_NE(v.largest_ahead, v.largest_behind);
    if (trip > 0) {
      EXPECT_NE(plan.machine_names[v.largest_behind], "G2");
      EXPECT_NE(plan.machine_names[v.largest_ahead], "G2");
    } else {
      EXPECT_LT(v.largest, 1e-9);
    }
  }
}

}  // namespace
}  // namespace kirvo
