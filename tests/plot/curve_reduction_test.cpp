/*
 * Checks two ways of shrinking a long run to what a plot of a given number of columns can show
 * without losing its peaks. ColumnExtremes returns the indices of the samples to keep;
 * ThinForColumns returns new times and values, with one time axis shared by the curves. Both work
 * on the same synthetic run, whose one-sample spikes expose a loss, and then on a short run and on
 * gaps marked by NaN.
 */
#include "plot/curve_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kirvo {
namespace {

// A long run: a slow swing with fast noise and one sharp spike per curve,
// the kind of curve whose peaks a plain every-n-th sample loses.
struct LongRun {
  // curves[m][i] is the value of curve m at times[i], so each curve is as long as times.
  std::vector<double> times;
  std::vector<std::vector<double>> curves;
};

LongRun MakeLongRun(std::size_t samples) {
  LongRun run;
  run.curves.assign(3, {});
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = 1e-4 * static_cast<double>(i);
    run.times.push_back(t);
    for (std::size_t m = 0; m < 3; ++m) {
      double v = 50.0 * std::sin(t * (1.0 + m)) + 0.3 * std::sin(7919.0 * t + m);
      // The spikes fall at samples 1234, 2011 and 2788, going up, down and up. The rest of a curve
      // stays within 50.3 of zero, so each spike is its curve's maximum or minimum.
      if (i == 1234 + 777 * m) v += 400.0 * (m % 2 == 0 ? 1.0 : -1.0);  // one-sample spike
      run.curves[m].push_back(v);
    }
  }
  return run;
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

TEST(ColumnExtremes, KeepsEveryCurvesExtremesInEachColumn) {
  const LongRun run = MakeLongRun(200000);
  const int columns = 600;
  const std::vector<std::size_t> kept =
      ColumnExtremes(run.times, run.curves, run.times.front(), run.times.back(), columns);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
  // Room for two samples per column plus a lowest and a highest per curve: 1200 + 3600 = 4800 for
  // 600 columns and 3 curves.
  EXPECT_LE(kept.size(), 2u * columns + 2u * columns * run.curves.size());
  EXPECT_LT(kept.size(), run.times.size() / 20);
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), run.times.size() - 1);
  for (const std::vector<double>& curve : run.curves) {
    std::vector<double> drawn;
    for (std::size_t i : kept) drawn.push_back(curve[i]);
    EXPECT_EQ(Max(drawn), Max(curve));
    EXPECT_EQ(Min(drawn), Min(curve));
  }
}

TEST(ThinForColumns, KeepsTheSameVerticalExtentInEveryColumn) {
  const LongRun run = MakeLongRun(200000);
  const int columns = 500;
  const double low = run.times.front(), high = run.times.back();
  const ThinnedCurves thin = ThinForColumns(run.times, run.curves, low, high, columns);
  // Four times per column, 2000 here, however many curves there are; the bound for ColumnExtremes
  // grows with their number.
  EXPECT_LE(thin.times.size(), 4u * columns);
  EXPECT_TRUE(std::is_sorted(thin.times.begin(), thin.times.end()));
  const double width = (high - low) / columns;
  auto column = [&](double t) {
    // The last sample has t = high, which divides to about 500, one past the last column; the
    // clamp keeps it in column 499.
    return std::clamp(static_cast<int>(std::floor((t - low) / width)), 0, columns - 1);
  };
  for (std::size_t m = 0; m < run.curves.size(); ++m) {
    std::vector<double> full_low(columns, INFINITY), full_high(columns, -INFINITY);
    std::vector<double> thin_low(columns, INFINITY), thin_high(columns, -INFINITY);
    for (std::size_t i = 0; i < run.times.size(); ++i) {
      const int c = column(run.times[i]);
      full_low[c] = std::min(full_low[c], run.curves[m][i]);
      full_high[c] = std::max(full_high[c], run.curves[m][i]);
    }
    for (std::size_t j = 0; j < thin.times.size(); ++j) {
      const int c = column(thin.times[j]);
      thin_low[c] = std::min(thin_low[c], thin.values[m][j]);
      thin_high[c] = std::max(thin_high[c], thin.values[m][j]);
    }
    // The comparison is exact, so the thinned values must be samples of the run, not averages or
    // interpolations.
    EXPECT_EQ(thin_low, full_low) << "curve " << m;
    EXPECT_EQ(thin_high, full_high) << "curve " << m;
    EXPECT_EQ(thin.values[m].front(), run.curves[m].front());
    EXPECT_EQ(thin.values[m].back(), run.curves[m].back());
  }
}

TEST(ThinForColumns, AShortRunKeepsEverySampleAndAGapStaysAGap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> times = {0.0, 0.1, 0.2, 0.3};
  const std::vector<std::vector<double>> curves = {{1.0, nan, 3.0, 4.0}};
  const ThinnedCurves thin = ThinForColumns(times, curves, 0.0, 0.3, 600);
  EXPECT_EQ(thin.times, times);
  ASSERT_EQ(thin.values.size(), 1u);
  // NaN is not equal to itself, so the gap is tested with isnan instead of comparing the whole
  // curve.
  EXPECT_TRUE(std::isnan(thin.values[0][1]));
  EXPECT_EQ(ColumnExtremes(times, curves, 0.0, 0.3, 600), (std::vector<std::size_t>{0, 1, 2, 3}));

  // In a long run the gap survives the thinning too.
  LongRun run = MakeLongRun(100000);
  run.curves[1][50000] = nan;
  const ThinnedCurves long_thin =
      ThinForColumns(run.times, run.curves, run.times.front(), run.times.back(), 400);
  EXPECT_TRUE(std::any_of(long_thin.values[1].begin(), long_thin.values[1].end(),
                          [](double v) { return std::isnan(v); }));
  const std::vector<std::size_t> kept =
      ColumnExtremes(run.times, run.curves, run.times.front(), run.times.back(), 400);
  // The search needs the kept indices in rising order, which the first test checks.
  EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), 50000u));
}

}  // namespace
}  // namespace kirvo
