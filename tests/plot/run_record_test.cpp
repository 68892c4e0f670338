#include "plot/run_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::ReadFile;

// The schedule's row times, printed as the result files print them, are the
// time column of every golden run, row for row, but where a time lies on a
// printed rounding's midpoint (15.0005 after periods whose last step passes
// the next start): the study's summed clock may fall on either side of it.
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
        ReadFile(source / "tests" / "frontend" / "golden" / name / (std::string(name) + "_d.ADF")),
        "golden");
    ASSERT_EQ(times.size(), angles.times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      ASSERT_TRUE(plot_test::PrintedTimeOf(times[i], angles.times[i]))
          << "row " << i + 1 << ": " << times[i] << " printed " << angles.times[i];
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

ResultSet TresFiles() { return ReadResultSet((plot_test::FixtureDir() / "TRES").string()); }

CaseEvents TresEvents() {
  const std::filesystem::path est = plot_test::FixtureDir() / "TRES.EST";
  return ParseCaseEvents(ReadFile(est), est.string());
}

// With its case file, the run behind TRES's files has the schedule's exact
// times, the values as the files print them, the case's events and the
// verdict of the angles.
TEST(ResultOfFiles, IsTheFilesValuesAtTheSchedulesTimes) {
  const CaseEvents events = TresEvents();
  const RunResult run = ResultOfFiles(TresFiles(), &events);
  EXPECT_EQ(run.case_file, "TRES.EST");
  EXPECT_EQ(run.machine_names, (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
  EXPECT_EQ(run.times, ScheduledRowTimes(events));
  ASSERT_EQ(run.sample_count(), 11u);
  for (ResultFile q : kResultFiles) {
    ASSERT_EQ(run.curves(q).size(), 3u);
    for (const std::vector<double>& curve : run.curves(q)) EXPECT_EQ(curve.size(), 11u);
  }
  EXPECT_EQ(run.curve(ResultFile::kAngle, 0)[1], 34.896);
  EXPECT_EQ(run.curve(ResultFile::kAngle, 2)[10], -5.008);
  EXPECT_EQ(run.curve(ResultFile::kAcceleration, 0)[3], -27.266);
  // G2 NORTE's acceleration at 0.150 s is asterisks in TRES_a.ADF.
  EXPECT_TRUE(std::isnan(run.curve(ResultFile::kAcceleration, 1)[3]));

  ASSERT_EQ(run.periods.size(), 4u);
  const std::pair<const char*, double> placed[] = {{"CN", 0.0}, {"F3", 0.1}, {"EF", 0.25},
                                                   {"FS", 0.5}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(run.periods[k].event, placed[k].first) << k;
    EXPECT_NEAR(run.periods[k].start, placed[k].second, 1e-12) << k;
  }
  EXPECT_EQ(run.periods[1].bus1, "BARRA2");
  EXPECT_EQ(run.periods[2].bus1, "BARRA2");
  EXPECT_EQ(run.periods[0].bus1, "");

  // The largest separation, by the files' digits: GEN_1 64.900 against
  // MAQ3 -3.013 at 0.300 s.
  EXPECT_TRUE(run.verdict.judged);
  EXPECT_TRUE(run.verdict.stable);
  EXPECT_DOUBLE_EQ(run.verdict.largest, 64.900 + 3.013);
  EXPECT_EQ(run.verdict.time_of_largest, run.times[6]);
  EXPECT_EQ(run.verdict.largest_ahead, 0u);
  EXPECT_EQ(run.verdict.largest_behind, 2u);
}

TEST(ResultOfFiles, IsJudgedAtTheThresholdItIsGiven) {
  const CaseEvents events = TresEvents();
  const RunResult run = ResultOfFiles(TresFiles(), &events, 60.0);
  EXPECT_FALSE(run.verdict.stable);
  EXPECT_TRUE(run.verdict.reached);
  EXPECT_EQ(run.verdict.threshold, 60.0);
  // 0.200 s: 58.659 + 3.793 = 62.452, the first at or past 60.
  EXPECT_EQ(run.verdict.time_reached, run.times[4]);
  EXPECT_EQ(run.verdict.reached_ahead, 0u);
  EXPECT_EQ(run.verdict.reached_behind, 2u);
}

// Without the case file the samples keep the times the files print, and
// there are no events.
TEST(ResultOfFiles, WithoutTheCaseFileTakesThePrintedTimes) {
  const ResultSet files = TresFiles();
  const RunResult run = ResultOfFiles(files, nullptr);
  EXPECT_EQ(run.times, files.of(ResultQuantity::kAngle).times);
  EXPECT_TRUE(run.periods.empty());
  // A schedule that does not give one time per sample is not used either.
  CaseEvents longer = TresEvents();
  longer.marks.back().time = 0.45;
  ASSERT_NE(ScheduledRowTimes(longer).size(), 11u);
  EXPECT_EQ(ResultOfFiles(files, &longer).times, files.of(ResultQuantity::kAngle).times);
}

// A file with fewer rows than the angle file leaves its missing values
// unknown; one with more has them left out: every curve has one value per
// sample of the angle file.
TEST(ResultOfFiles, FitsEveryFileToTheAngleFilesSamples) {
  ResultSet files = TresFiles();
  ResultSeries& speed = files.series[static_cast<int>(ResultQuantity::kSpeed)];
  speed.times.pop_back();
  for (std::vector<double>& curve : speed.values) curve.pop_back();
  ResultSeries& power = files.series[static_cast<int>(ResultQuantity::kElectricalPower)];
  power.times.push_back(0.55);
  for (std::vector<double>& curve : power.values) curve.push_back(1.0);
  const RunResult run = ResultOfFiles(files, nullptr);
  ASSERT_EQ(run.sample_count(), 11u);
  for (std::size_t m = 0; m < 3; ++m) {
    ASSERT_EQ(run.curve(ResultFile::kSpeed, m).size(), 11u);
    EXPECT_TRUE(std::isnan(run.curve(ResultFile::kSpeed, m)[10])) << m;
    EXPECT_EQ(run.curve(ResultFile::kSpeed, m)[9], speed.values[m][9]) << m;
    EXPECT_EQ(run.curve(ResultFile::kElectricalPower, m).size(), 11u);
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
