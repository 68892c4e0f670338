// The separation watch's verdict on hand-made steps: the first step that
// reaches the threshold is kept with its machines, however the run goes on,
// and a state that is not finite is never stable.
#include "study/swing_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kirvo {
namespace {

struct Step {
  double t;
  std::vector<double> degrees;  // each machine's angle
};

// Machines whose state is set by hand, seen through a run's view.  Not
// copyable: the view points into it.
struct HandRun {
  double t = 0.0;
  std::vector<double> angle, speed, acceleration;
  RunView view;

  explicit HandRun(std::size_t machines)
      : angle(machines), speed(machines), acceleration(machines) {
    view.machines = static_cast<int>(machines);
    view.clock = &t;
    view.angle = MachineValues<double>(angle.data(), sizeof(double));
    view.speed = MachineValues<double>(speed.data(), sizeof(double));
    view.acceleration = MachineValues<double>(acceleration.data(), sizeof(double));
  }
  HandRun(const HandRun&) = delete;
  HandRun& operator=(const HandRun&) = delete;
};

// Runs the steps through a watch with the threshold.
SeparationWatch Watch(const std::vector<Step>& steps, double threshold) {
  HandRun run(steps.front().degrees.size());
  SeparationWatch watch(threshold);
  int k = 0;
  for (const Step& step : steps) {
    run.t = step.t;
    for (std::size_t i = 0; i < run.angle.size(); ++i) run.angle[i] = step.degrees[i] * kPi / 180.0;
    watch.AfterStep(run.view, 1, ++k);
  }
  return watch;
}

TEST(SeparationWatch, TheFirstStepThatReachesTheThresholdIsKept) {
  const std::vector<Step> steps = {
      {0.1, {10.0, 0.0, 5.0}},
      {0.2, {100.0, 0.0, -90.0}},   // 190 degrees, machines 1 and 3
      {0.3, {300.0, 0.0, -50.0}},   // larger, another pair
      {0.4, {20.0, 0.0, 5.0}},      // back below
  };
  SeparationWatch watch = Watch(steps, 180.0);
  EXPECT_FALSE(watch.stable());
  EXPECT_TRUE(watch.reached());
  EXPECT_EQ(watch.time_reached(), 0.2);
  EXPECT_EQ(watch.reached_ahead(), 1);
  EXPECT_EQ(watch.reached_behind(), 3);
  EXPECT_EQ(watch.time_of_largest(), 0.3);
  EXPECT_EQ(watch.lagging_machine(), 3);

  // The same as a run's verdict, the machines counted from 0.
  const RunVerdict verdict = watch.verdict();
  EXPECT_TRUE(verdict.judged);
  EXPECT_FALSE(verdict.stable);
  EXPECT_TRUE(verdict.reached);
  EXPECT_EQ(verdict.time_reached, 0.2);
  EXPECT_EQ(verdict.reached_ahead, 0u);
  EXPECT_EQ(verdict.reached_behind, 2u);
  EXPECT_NEAR(verdict.largest, 350.0, 1e-9);
  EXPECT_EQ(verdict.time_of_largest, 0.3);
  EXPECT_EQ(verdict.largest_ahead, 0u);
  EXPECT_EQ(verdict.largest_behind, 2u);
  EXPECT_EQ(verdict.threshold, 180.0);
  EXPECT_FALSE(verdict.non_finite);

  SeparationWatch higher = Watch(steps, 400.0);
  EXPECT_TRUE(higher.stable());
  EXPECT_FALSE(higher.reached());
  EXPECT_NEAR(higher.largest_separation(), 350.0, 1e-9);
}

TEST(SeparationWatch, ASeparationEqualToTheThresholdReachesIt) {
  HandRun run(2);
  run.angle[0] = 1.5;
  run.angle[1] = -1.5;
  const double separation = (run.angle[0] - run.angle[1]) * 180.0 / kPi;
  SeparationWatch at(separation);
  at.AfterStep(run.view, 1, 1);
  EXPECT_TRUE(at.reached());
  SeparationWatch above(std::nextafter(separation, 1e9));
  above.AfterStep(run.view, 1, 1);
  EXPECT_TRUE(above.stable());
}

TEST(SeparationWatch, ANonFiniteStateIsNeverStable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    SeparationWatch watch = Watch({{0.1, {10.0, 0.0}}, {0.2, {bad, 0.0}}, {0.3, {10.0, 0.0}}},
                                  180.0);
    EXPECT_FALSE(watch.stable());
    EXPECT_TRUE(watch.non_finite());
    EXPECT_EQ(watch.non_finite_time(), 0.2);
    EXPECT_FALSE(watch.reached());
    const RunVerdict verdict = watch.verdict();
    EXPECT_FALSE(verdict.stable);
    EXPECT_TRUE(verdict.non_finite);
    EXPECT_EQ(verdict.non_finite_machine, 0u);
    EXPECT_EQ(verdict.non_finite_time, 0.2);
  }
  // One machine alone keeps synchronism with nothing.
  EXPECT_TRUE(Watch({{0.1, {500.0}}}, 180.0).stable());
}

}  // namespace
}  // namespace kirvo
