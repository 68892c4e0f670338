// The plot of a long run: MAXIMO writes 270 009 samples of ten machines.
// Its page must stay small (under 2 MB) and keep the largest and smallest
// value of every curve of every chart; the SVG files keep them too.  The
// time it takes is measured by bench/plot_long_run.sh, not here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "frontend/plot_command.h"
#include "plot/plot_fixture.h"
#include "plot/result_series.h"

namespace kirvo {
namespace {

using plot_test::ReadFile;

double Largest(const std::vector<double>& v) {
  double best = -INFINITY;
  for (double x : v) {
    if (!std::isnan(x)) best = std::max(best, x);
  }
  return best;
}

double Smallest(const std::vector<double>& v) {
  double best = INFINITY;
  for (double x : v) {
    if (!std::isnan(x)) best = std::min(best, x);
  }
  return best;
}

TEST(LongRun, MaximosPageIsSmallAndKeepsEveryPeak) {
  plot_test::TempDir dir;
  const std::filesystem::path source =
      std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "maximo" / "MAXIMO.EST";
  ASSERT_EQ(plot_test::RunStudy(dir.path(), source), 0) << ReadFile(dir.path() / "study.err");
  plot_test::WorkingDirectory cwd(dir.path());
  ASSERT_EQ(plot_test::RunCaptured(RunPlot, "plot", {"MAXIMO"}).status, kExitNormal);

  const std::string html = ReadFile(dir.path() / "MAXIMO.html");
  EXPECT_LT(html.size(), 2u * 1000 * 1000);
  const ResultSet full = ReadResultSet("MAXIMO");
  ASSERT_EQ(full.of(ResultQuantity::kAngle).times.size(), 270009u);
  const ResultSeries relative = RelativeAngles(full.of(ResultQuantity::kAngle), 0);
  const std::vector<plot_test::PageChart> charts = plot_test::PageCharts(html);
  ASSERT_EQ(charts.size(), 6u);
  const ResultSeries* sources[] = {&full.of(ResultQuantity::kAngle), &relative,
                                   &full.of(ResultQuantity::kSpeed),
                                   &full.of(ResultQuantity::kAcceleration),
                                   &full.of(ResultQuantity::kElectricalPower),
                                   &full.of(ResultQuantity::kAcceleratingPower)};
  for (std::size_t c = 0; c < charts.size(); ++c) {
    SCOPED_TRACE(charts[c].key);
    const ResultSeries& series = *sources[c];
    ASSERT_EQ(charts[c].y.size(), 10u);
    EXPECT_LE(charts[c].t.size(), 4000u);
    EXPECT_EQ(charts[c].t.front(), 0.0);
    // The last step: 270 009 steps of 0.0001 s from -0.0001 s, printed 27.001.
    EXPECT_NEAR(charts[c].t.back(), 27.0008, 1e-9);
    for (std::size_t m = 0; m < 10; ++m) {
      ASSERT_EQ(charts[c].y[m].size(), charts[c].t.size());
      // The page rounds to four decimals; the files hold three.
      EXPECT_NEAR(Largest(charts[c].y[m]), Largest(series.values[m]), 5e-5) << m;
      EXPECT_NEAR(Smallest(charts[c].y[m]), Smallest(series.values[m]), 5e-5) << m;
    }
  }
  // The SVG files for print are thinned as well.
  for (const char* key : {"d", "rel", "w", "a", "E", "P"}) {
    EXPECT_LT(std::filesystem::file_size(dir.path() / ("MAXIMO_" + std::string(key) + ".svg")),
              1000u * 1000) << key;
  }
}

}  // namespace
}  // namespace kirvo
