/*
 * Checks which integration steps write a row to the report and to the result files, and that the
 * count made beforehand agrees with the rows written. Most tests integrate one simple machine and
 * read back the time labels of the rows, since the label tells the step. The schedule of a period
 * has to be started before its first step, which Integrate does; the clock is set by the test and
 * carries on from one period to the next.
 */
#include "simulation/sample_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/numeric_edit.h"
#include "simulation/machine_fixture.h"
#include "simulation/swing_integrator.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::Integrate;
using testing::MemoryStudy;
using testing::Records;
using testing::SetMachines;
using testing::SetPeriod;

// The time labels (columns 3 .. 8) of the rows of an output.
std::vector<std::string> TimeLabels(const MemoryUnit& unit) {
  // A row starts with two blanks and the time as F6.3, so the label is the six characters from
  // index 2. A record shorter than two characters would make substr throw.
  std::vector<std::string> labels;
  for (const std::string& row : Records(unit.output())) labels.push_back(row.substr(2, 6));
  return labels;
}

// The machine's motion does not matter to these tests, which look at the times alone; one machine
// and its own admittance suffice to integrate.
void SetOneMachine(CaseData& data) {
  SetMachines(data, {{.e = 1.0, .delta = 0.1, .inertia = 0.05, .damping = 0.0, .pmec = 0.5}});
  data.ywork(1, 1) = {0.5, -2.0};
}

TEST(SampleSchedule, WritesStepOneAndThenEveryNthStepOfThePeriod) {
  struct Case {
    std::int32_t interval;
    std::vector<std::string> labels;  // of a period of 12 steps of 0.01 s
  };
  // Step n of the period is labelled (n - 1) * 0.01. Interval 5 writes steps 1, 6 and 11, hence
  // 0.000, 0.050 and 0.100. Interval 11 still reaches step 12, while interval 12 would next write
  // at step 13, past the end.
  const Case cases[] = {
      {5, {" 0.000", " 0.050", " 0.100"}},
      {1, {" 0.000", " 0.010", " 0.020", " 0.030", " 0.040", " 0.050", " 0.060", " 0.070",
           " 0.080", " 0.090", " 0.100", " 0.110"}},
      {12, {" 0.000"}},
      {11, {" 0.000", " 0.110"}},
      {9999, {" 0.000"}},
      {-3, {" 0.000"}},  // a negative interval is met at step 1 only
  };
  for (const Case& c : cases) {
    for (bool report : {true, false}) {
      MemoryStudy study;
      CaseData& data = study.d();
      SetOneMachine(data);
      // The interval under test goes to the report or to the result files, and the other output
      // gets a different one, so a mix-up of the two counters would show.
      SetPeriod(data, 1, 0.01, 12, report ? c.interval : 9999, report ? 1 : c.interval);
      // The clock is advanced before the row is written, so starting one step below zero labels
      // step 1 as 0.000.
      data.t = -0.01;

      Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep, 1);

      const MemoryUnit& selected = report ? study.report : study.result(ResultFile::kAngle);
      EXPECT_EQ(TimeLabels(selected), c.labels)
          << "interval " << c.interval << (report ? " (report)" : " (result files)");
    }
  }
}

TEST(SampleSchedule, EveryResultFileGetsTheSameRows) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetOneMachine(data);
  // Interval 4 writes steps 1, 5 and 9 of the 12.
  SetPeriod(data, 1, 0.01, 12, 9999, 4);
  data.t = -0.01;

  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep, 1);

  for (const MemoryUnit& file : study.results) {
    EXPECT_EQ(TimeLabels(file), (std::vector<std::string>{" 0.000", " 0.040", " 0.080"}))
        << file.Describe();
  }
}

TEST(SampleSchedule, ClockRunsOnThroughPeriodsWithTheirOwnSteps) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetOneMachine(data);
  SetPeriod(data, 1, 0.01, 11, 9999, 5);
  // Period 1 ends at 0.100, so the four steps of period 2 fall at 0.120 to 0.180. Its first step
  // is written whatever was left of the interval before, because the counters start afresh with
  // each period.
  SetPeriod(data, 2, 0.02, 4, 2, 1);
  data.t = -0.01;  // -PASO(1): the first step is labelled 0.000

  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep, 1);
  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep, 2);

  EXPECT_EQ(TimeLabels(study.result(ResultFile::kSpeed)),
            (std::vector<std::string>{" 0.000", " 0.050", " 0.100", " 0.120", " 0.140", " 0.160",
                                      " 0.180"}));
  EXPECT_EQ(TimeLabels(study.report), (std::vector<std::string>{" 0.000", " 0.120", " 0.160"}));
}

// Notes the time of every step after which the schedule says the result
// rows were written.
class WrittenSteps : public StepObserver {
 public:
  void AfterStep(const RunView& run, int period, int) override {
    // The answer comes from the period's file counter, which the next step changes, so it has to
    // be asked here and not after the run.
    if (run.WroteResultRows(period)) times.push_back(run.time());
  }
  std::vector<double> times;
};

// An observer tells the steps that wrote the result rows from the schedule
// alone, and ResultRowCount foretells how many there are.
TEST(SampleSchedule, TellsTheStepsThatWroteTheResultRowsAndCountsThemBeforehand) {
  struct Case {
    std::int32_t interval;
    std::int32_t steps;
  };
  const Case cases[] = {{5, 12}, {1, 12}, {12, 12}, {11, 12}, {9999, 12}, {-3, 12},
                        {0, 12}, {4, 2},  {3, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.interval) + ", " + std::to_string(c.steps) +
                 " steps");
    MemoryStudy study;
    CaseData& data = study.d();
    SetOneMachine(data);
    SetPeriod(data, 1, 0.01, c.steps, 9999, c.interval);
    // ResultRowCount looks at this quotient as well as the step count. One less than the steps
    // keeps it at 1 or more in these cases, so the period counts as integrated.
    data.schedule.axit[1] = c.steps - 1;
    data.t = -0.01;
    WrittenSteps written;
    study.units.observer = &written;

    Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep, 1);

    std::vector<std::string> labels;
    for (double t : written.times) {
      char label[6];
      EditFixed(t, 6, 3, label);  // the row's F6.3
      // The six characters have no terminating zero, so the length is given explicitly.
      labels.emplace_back(label, sizeof label);
    }
    EXPECT_EQ(labels, TimeLabels(study.result(ResultFile::kAngle)));
    EXPECT_EQ(ResultRowCount(data.schedule, 1), static_cast<long>(labels.size()));
  }
}

TEST(SampleSchedule, APeriodWithoutStepsWritesNoRow) {
  PeriodSchedule schedule;
  schedule.nvuelco[2] = 1;
  schedule.maxit[2] = 1;
  schedule.axit[2] = 0.5;  // shorter than its step: not integrated
  EXPECT_EQ(ResultRowCount(schedule, 2), 0);
  // A quotient of exactly 1 is enough for the period to count: its two steps at interval 1 give
  // two rows.
  schedule.axit[2] = 1.0;
  schedule.maxit[2] = 2;
  EXPECT_EQ(ResultRowCount(schedule, 2), 2);
}

TEST(SampleSchedule, StartSetsBothCountersOneBelowTheirIntervals) {
  PeriodSchedule schedule;
  schedule.nimpre[3] = 9999;
  schedule.nvuelco[3] = -2;

  StartSampleSchedule(schedule, 3);
  EXPECT_EQ(schedule.report_counter[3], 9998);
  EXPECT_EQ(schedule.file_counter[3], -3);
  // One advance brings each counter up to its interval, which is what makes step 1 write a row
  // even for 9999 or a negative interval.
  AdvanceSampleSchedule(schedule, 3);
  EXPECT_EQ(schedule.report_counter[3], 9999);
  EXPECT_EQ(schedule.file_counter[3], -2);
}

}  // namespace
}  // namespace kirvo
