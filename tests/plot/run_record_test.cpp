#include "plot/run_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::ReadFile;

// The schedule's row times, printed as the result files print them, are the
// time column of every golden run, row for row.
TEST(ScheduledRowTimes, AreTheTimesTheStudyWroteInEveryGoldenRun) {
  const std::filesystem::path source = KIRVO_SOURCE_DIR;
  const std::pair<const char*, const char*> cases[] = {
      {"NUEVEBAR", "nuevebar"}, {"DOSMAQ", "dosmaq"},  {"UNAMAQ", "unamaq"},
      {"UNAMAQI", "unamaq"},    {"MAXIMO9", "maximo"},
  };
  for (const auto& [name, folder] : cases) {
    SCOPED_TRACE(name);
    const std::filesystem::path est = source / "tests" / "data" / folder / (std::string(name) + ".EST");
    const std::vector<double> times = ScheduledRowTimes(ParseCaseEvents(ReadFile(est), est.string()));
    const ResultSeries angles = ParseResultText(
        ReadFile(source / "tests" / "driver" / "golden" / name / (std::string(name) + "_d.ADF")),
        "golden");
    ASSERT_EQ(times.size(), angles.times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      char printed[32];
      std::snprintf(printed, sizeof printed, "%6.3f", times[i]);
      ASSERT_EQ(std::strtod(printed, nullptr), angles.times[i]) << "row " << i + 1;
    }
  }
}

// Rows at step 1 of each period and then every NVUELCO steps; a negative
// NVUELCO writes step 1 only; a period shorter than its step takes no step.
TEST(ScheduledRowTimes, FollowTheWritingIntervalOfEachPeriod) {
  auto mark = [](double time, double step, int nvuelco) {
    EventMark m;
    m.time = time;
    m.step = step;
    m.nvuelco = nvuelco;
    return m;
  };
  struct Case {
    const char* what;
    std::vector<EventMark> marks;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"every step", {mark(0.0, 0.25, 1), mark(0.5, 0.0, 1)}, {0.0, 0.25, 0.5}},
      {"every second step",
       {mark(0.0, 0.25, 2), mark(1.0, 0.0, 1)}, {0.0, 0.5, 1.0}},
      {"a new period writes its first step",
       {mark(0.0, 0.25, 2), mark(0.5, 0.25, 2), mark(1.0, 0.0, 1)}, {0.0, 0.5, 0.75, 1.25}},
      {"negative interval", {mark(0.0, 0.25, -1), mark(1.0, 0.0, 1)}, {0.0}},
      {"period shorter than its step",
       {mark(0.0, 0.25, 1), mark(0.5, 1.0, 1), mark(0.75, 0.25, 1), mark(1.0, 0.0, 1)},
       {0.0, 0.25, 0.5, 0.75, 1.0}},
      {"no period", {mark(0.0, 0.25, 1)}, {}},
  };
  for (const Case& c : cases) {
    CaseEvents events;
    events.marks = c.marks;
    EXPECT_EQ(ScheduledRowTimes(events), c.times) << c.what;
  }
}

TEST(MissingResultFile, NamesTheFirstFileThatIsNotThere) {
  plot_test::TempDir dir;
  plot_test::CopyFixture(dir.path());
  plot_test::WorkingDirectory cwd(dir.path());
  EXPECT_EQ(MissingResultFile("TRES"), "");
  std::filesystem::remove(dir.path() / "TRES_a.ADF");
  std::filesystem::remove(dir.path() / "TRES_P.ADF");
  EXPECT_EQ(MissingResultFile("TRES"), "TRES_a.ADF");
  EXPECT_EQ(MissingResultFile("OTRO"), "OTRO_d.ADF");
}

}  // namespace
}  // namespace kirvo
