#include "recordio/step_time.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace kirvo {
namespace {

std::string Shortest(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

TEST(StepTime, IsTheDecimalThatTheStartAndStepMean) {
  struct Case {
    double start, step;
    long k;
    const char* shown;
  } const cases[] = {
      {0.1, 0.01, 2, "0.12"},      // the doubles' sum is 0.12000000000000001
      {0.0, 0.01, 6, "0.06"},      // their product 0.06000000000000001
      {-0.01, 0.01, 11, "0.1"},    // the clock's start one step before zero
      {0.18, 0.001, 50, "0.23"},
      {0.0, 0.0001, 32767, "3.2767"},
      {1.5, 0.25, -2, "1"},
      {0.0, 1.0 / 120.0, 3, "0.025"},  // a step with no short decimal: 3/120
      {2.5e-300, 1e-300, 1, "3.5e-300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shortest(StepTime(c.start, c.step, c.k)), c.shown)
        << c.start << " + " << c.k << " x " << c.step;
  }
}

// Where the decimals cannot be counted in 64 bits the doubles' own
// arithmetic answers, never an overflowed count.
TEST(StepTime, FallsBackToTheDoublesWhereTheDecimalsDoNotFit) {
  EXPECT_EQ(StepTime(1e300, 1e-300, 3), 1e300 + 3 * 1e-300);
  EXPECT_EQ(StepTime(0.0, 0.1, 9'000'000'000'000'000'000L), 0.1 * 9e18);
  EXPECT_TRUE(std::isnan(StepTime(NAN, 0.1, 1)));
}

}  // namespace
}  // namespace kirvo
