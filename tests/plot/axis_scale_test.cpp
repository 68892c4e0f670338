#include "plot/axis_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kirvo {
namespace {

std::vector<std::string> Labels(const AxisScale& scale) {
  std::vector<std::string> labels;
  for (double t : scale.ticks) labels.push_back(TickLabel(scale, t));
  return labels;
}

// Expected scales worked by hand: raw step = (max - min) / 6, rounded up
// to 1, 2 or 5 times a power of ten; the ends are whole steps outside the
// data.
TEST(AxisScale, RoundStepsAndEndsWorkedByHand) {
  struct Case {
    double min, max;
    double step;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // 0.5 / 6 = 0.083: above 0.05, so 0.1.
      {0.0, 0.5, 0.1, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}},
      // 72.9 / 6 = 12.15: above 10, so 20; floor(-8/20) = -1, ceil(64.9/20) = 4.
      {-8.0, 64.9, 20.0, {"-20", "0", "20", "40", "60", "80"}},
      // one value, zero: widened to -1 .. 1; 2 / 6 = 0.33: above 0.2, so 0.5.
      {0.0, 0.0, 0.5, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      // one value, 40: widened by 5 % to 38 .. 42; 4 / 6 = 0.67: so 1.
      {40.0, 40.0, 1.0, {"38", "39", "40", "41", "42"}},
      // 123456.79 / 6 = 20576: above 20000, so 50000.
      {-0.0004, 123456.789, 50000.0, {"-50000", "0", "50000", "100000", "150000"}},
      // 0.009 / 6 = 0.0015: above 0.001, so 0.002.
      {-0.004, 0.005, 0.002, {"-0.004", "-0.002", "0.000", "0.002", "0.004", "0.006"}},
  };
  for (const Case& c : cases) {
    AxisScale scale = NiceScale(c.min, c.max);
    EXPECT_DOUBLE_EQ(scale.step, c.step) << c.min << " .. " << c.max;
    EXPECT_EQ(Labels(scale), c.labels) << c.min << " .. " << c.max;
  }
}

TEST(AxisScale, NoDataGivesZeroToOne) {
  for (AxisScale scale : {NiceScale(1.0, 0.0), NiceScale(NAN, NAN), NiceScale(INFINITY, -INFINITY)}) {
    EXPECT_EQ(scale.low, 0.0);
    EXPECT_EQ(scale.high, 1.0);
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  }
}

// Whatever the data, the axis covers it with evenly spaced round ticks and
// no label reads "-0".
TEST(AxisScale, TicksCoverTheDataEvenlyForAwkwardRanges) {
  const std::pair<double, double> ranges[] = {
      {0.3, 0.7},       {0.1, 0.3},         {-123.456, -0.001}, {1000.001, 1000.002},
      {1e-9, 3e-9},     {-5.0, 5.0},        {0.7, 0.7000001},   {-99999.999, 99999.999},
      {0.0, 99.99},     {-0.001, -0.001},   {2.85, 3.15},       {-180.0, 180.0},
      {0.05, 0.15},     {1.0 / 3.0, 2.0 / 3.0},
  };
  for (auto [min, max] : ranges) {
    AxisScale s = NiceScale(min, max);
    SCOPED_TRACE(testing::Message() << min << " .. " << max << " step " << s.step);
    EXPECT_LE(s.low, min);
    EXPECT_GE(s.high, max);
    ASSERT_GE(s.ticks.size(), 3u);
    EXPECT_LE(s.ticks.size(), 14u);
    EXPECT_EQ(s.ticks.front(), s.low);
    EXPECT_EQ(s.ticks.back(), s.high);
    // The step is 1, 2 or 5 times a power of ten.
    double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << mantissa;
    // No more than a step of margin on either side (a single value is
    // widened first).
    if (min < max) {
      EXPECT_LT(min - s.low, s.step * (1 + 1e-9));
      EXPECT_LT(s.high - max, s.step * (1 + 1e-9));
    }
    for (std::size_t i = 0; i < s.ticks.size(); ++i) {
      EXPECT_NEAR(s.ticks[i], s.low + static_cast<double>(i) * s.step, s.step * 1e-6);
      std::string label = TickLabel(s, s.ticks[i]);
      EXPECT_NEAR(std::strtod(label.c_str(), nullptr), s.ticks[i], s.step * 1e-6) << label;
      if (std::fabs(s.ticks[i]) < s.step / 2) {
        EXPECT_NE(label[0], '-') << label;
      }
    }
  }
}

}  // namespace
}  // namespace kirvo
