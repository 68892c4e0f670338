// The two ways to a run's result agree: recorded in memory as the study
// runs (study/result_recorder.h), and read back from the five files the same
// run wrote (plot/run_record.h).  The same machines, the same samples at the
// same instants, every recorded value the one its file prints once edited
// as the file edits it, the same events, and the same verdict where the
// files hold every step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "plot/case_events.h"
#include "plot/result_series.h"
#include "plot/run_record.h"
#include "recordio/numeric_edit.h"
#include "study/case_files.h"
#include "study/result_recorder.h"
#include "study/run_study.h"
#include "testing/files.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

std::string DataCase(const char* folder, const char* name) {
  return testing::ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / folder /
                           (std::string(name) + ".EST"));
}

// DOSMAQ in steps of 0.1 ms, its fault on for 0.45 s: a first period of
// about 500 steps written every 7th, then about 4500 written every 3rd,
// enough rows for the result files to be written from other threads.
std::string FineDosmaq() {
  std::string text = DataCase("dosmaq", "DOSMAQ");
  text = text.substr(0, text.find(" TINICIO"));
  return text +
         " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA\n"
         "  0.0000  0.0001    9999       7CONFIG.  NORMAL\n"
         "  0.0500  0.0001    9999       3FALLA TRIFASICASUBEST                    0.0500\n"
         "  0.5000                        FIN  SIMULACION\n";
}

struct BothWays {
  RunResult memory;   // recorded as the run went
  ResultSet printed;  // the files as read
  RunResult files;    // read back from them
};

// The whole study of the case on memory units with a recorder, and the
// result read back from the five files it wrote.
BothWays RunBothWays(const std::string& name, const std::string& text, double threshold) {
  Study study(FormFileNames(CaseName(name)));
  testing::MemoryUnits units("case file '" + name + ".EST'", text);
  ResultRecorder recorder(threshold);
  units.units.observer = &recorder;
  RunStudy(study, units.units);
  BothWays run;
  run.memory = recorder.TakeResult(study.view());
  for (ResultFile q : kResultFiles) {
    const std::string file = name + std::string(ResultSuffix(q));
    run.printed.series[static_cast<int>(q)] =
        ParseResultText(units.results[static_cast<int>(q)].output(), file);
  }
  const CaseEvents events = ParseCaseEvents(text, name + ".EST");
  run.files = ResultOfFiles(run.printed, &events, threshold);
  return run;
}

// value as a result file writes it, F9.3, read back as the reader reads it.
double AsPrinted(double value, int width = 9) {
  char field[16];
  EditFixed(value, width, 3, field);
  const std::string text(field, static_cast<std::size_t>(width));
  if (text.find_first_not_of('*') == std::string::npos) return std::nan("");
  return std::strtod(text.c_str(), nullptr);
}

void ExpectSameRun(const BothWays& run) {
  const RunResult& memory = run.memory;
  const RunResult& files = run.files;
  EXPECT_EQ(memory.case_file, files.case_file);
  ASSERT_EQ(memory.machine_names, files.machine_names);
  ASSERT_GT(memory.sample_count(), 1u);
  ASSERT_EQ(memory.sample_count(), files.sample_count());
  // The files' times come from the case's schedule, each from its step
  // count as the recorder's: the very same doubles, and the files' time
  // column where printed.
  EXPECT_EQ(memory.times, files.times);
  const std::vector<double>& printed_times = run.printed.of(ResultQuantity::kAngle).times;
  for (std::size_t i = 0; i < memory.sample_count(); ++i) {
    ASSERT_TRUE(plot_test::PrintedTimeOf(memory.times[i], printed_times[i]))
        << "sample " << i << ": " << memory.times[i] << " printed " << printed_times[i];
  }
  for (ResultFile q : kResultFiles) {
    SCOPED_TRACE(ResultSuffix(q));
    ASSERT_EQ(memory.curves(q).size(), memory.machine_count());
    for (std::size_t m = 0; m < memory.machine_count(); ++m) {
      const std::vector<double>& recorded = memory.curve(q, m);
      const std::vector<double>& read = files.curve(q, m);
      ASSERT_EQ(recorded.size(), memory.sample_count());
      for (std::size_t i = 0; i < recorded.size(); ++i) {
        ASSERT_TRUE(std::isfinite(read[i])) << memory.machine_names[m] << " sample " << i;
        ASSERT_EQ(AsPrinted(recorded[i]), read[i]) << memory.machine_names[m] << " sample " << i;
        ASSERT_LE(std::fabs(recorded[i] - read[i]), 0.0005 + 1e-9);
      }
    }
  }
  ASSERT_EQ(memory.periods.size(), files.periods.size());
  for (std::size_t k = 0; k < memory.periods.size(); ++k) {
    EXPECT_EQ(memory.periods[k].event, files.periods[k].event) << k;
    EXPECT_EQ(memory.periods[k].bus1, files.periods[k].bus1) << k;
    EXPECT_EQ(memory.periods[k].bus2, files.periods[k].bus2) << k;
    // The case file's events are placed by multiplying out the steps, the
    // run sums them: equal but for the last bits.
    EXPECT_NEAR(memory.periods[k].start, files.periods[k].start, 1e-9) << k;
  }
}

TEST(RunResult, RecordedInMemoryAgreesWithItsFilesToTheirPrintedDigits) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"NUEVEBAR", DataCase("nuevebar", "NUEVEBAR"), {"CN", "F3", "EF", "AE", "RE", "FS"}},
      {"DOSMAQ", DataCase("dosmaq", "DOSMAQ"), {"CN", "F3", "EF", "FS"}},
      {"FINO", FineDosmaq(), {"CN", "F3", "FS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.text.empty());
    const BothWays run = RunBothWays(c.name, c.text, kDefaultThresholdDegrees);
    ExpectSameRun(run);
    std::vector<std::string> events;
    for (const SimulatedPeriod& period : run.memory.periods) events.push_back(period.event);
    EXPECT_EQ(events, c.events);
    // Room for every row was made once, from the schedule: no more, no less.
    EXPECT_EQ(run.memory.times.capacity(), run.memory.sample_count());
    EXPECT_EQ(run.memory.curve(ResultFile::kAngle, 0).capacity(), run.memory.sample_count());
  }
}

// NUEVEBAR writes every step, so the files see each separation the study
// judged: the same verdict, to the digits of the two angles, at a
// threshold that it keeps and at one that it reaches.
TEST(RunResult, AVerdictJudgedAtEveryStepIsTheFilesOneWhenEveryStepIsWritten) {
  const std::string text = DataCase("nuevebar", "NUEVEBAR");
  const double largest = RunBothWays("NUEVEBAR", text, kDefaultThresholdDegrees)
                             .memory.verdict.largest;
  ASSERT_GT(largest, 10.0);
  for (double threshold : {kDefaultThresholdDegrees, largest / 2.0}) {
    SCOPED_TRACE(threshold);
    const BothWays run = RunBothWays("NUEVEBAR", text, threshold);
    const RunVerdict& memory = run.memory.verdict;
    const RunVerdict& files = run.files.verdict;
    EXPECT_TRUE(memory.judged);
    EXPECT_TRUE(files.judged);
    EXPECT_EQ(memory.threshold, threshold);
    EXPECT_EQ(memory.stable, threshold > largest);
    EXPECT_EQ(files.stable, memory.stable);
    EXPECT_EQ(files.reached, memory.reached);
    EXPECT_NEAR(files.largest, memory.largest, 0.001 + 1e-9);
    EXPECT_EQ(files.time_of_largest, memory.time_of_largest);
    EXPECT_EQ(files.largest_ahead, memory.largest_ahead);
    EXPECT_EQ(files.largest_behind, memory.largest_behind);
    if (memory.reached) {
      EXPECT_EQ(files.time_reached, memory.time_reached);
      EXPECT_EQ(files.reached_ahead, memory.reached_ahead);
      EXPECT_EQ(files.reached_behind, memory.reached_behind);
    }
  }
}

// Where only some steps are written, the study's largest separation is at
// least the files' (less their rounding), and they agree on the verdict.
TEST(RunResult, AVerdictJudgedAtEveryStepSeesAtLeastWhatTheFilesShow) {
  const BothWays run = RunBothWays("DOSMAQ", DataCase("dosmaq", "DOSMAQ"), kDefaultThresholdDegrees);
  EXPECT_EQ(run.files.verdict.stable, run.memory.verdict.stable);
  EXPECT_LE(run.files.verdict.largest, run.memory.verdict.largest + 0.001 + 1e-9);
  EXPECT_GT(run.files.verdict.largest, 0.0);
}

// A trial run discards every row it would write; its recorder holds the
// same samples all the same.
TEST(RunResult, ARunThatDiscardsItsRowsRecordsTheSameSamples) {
  const std::string text = DataCase("dosmaq", "DOSMAQ");
  const BothWays written = RunBothWays("DOSMAQ", text, kDefaultThresholdDegrees);
  Study study(FormFileNames(CaseName("DOSMAQ")));
  ResultRecorder recorder;
  TrialUnits trial("case file", text, &recorder);
  RunStudy(study, trial.units);
  const RunResult discarded = recorder.TakeResult(study.view());
  EXPECT_EQ(discarded.times, written.memory.times);
  EXPECT_EQ(discarded.values, written.memory.values);
}

}  // namespace
}  // namespace kirvo
