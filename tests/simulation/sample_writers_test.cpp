// The rows of a long period written by the sample writers' threads must be
// the rows the integrating thread writes, record for record, and a failing
// unit must stop the run with the same failure and leave every unit as the
// integrating thread's own writes leave it.
#include "simulation/sample_writers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "recordio/io_failure.h"
#include "simulation/machine_fixture.h"

namespace kirvo {
namespace {

using testing::MachineSetup;
using testing::MemoryStudy;
using testing::SetMachines;
using testing::SetPeriod;

// A memory unit whose write of record fail_at fails like a full disk.  The
// failing write first waits a little, so that the integrating thread has
// handed on every slot it can before the failure is known.
class FailingUnit : public MemoryUnit {
 public:
  FailingUnit(std::string description, long fail_at)
      : MemoryUnit(std::move(description)), fail_at_(fail_at) {}

 protected:
  void Put(std::string_view text, bool ends_record) override {
    if (records_written() == fail_at_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Fail("Write failed", "No space left on device");
    }
    MemoryUnit::Put(text, ends_record);
  }

 private:
  long fail_at_;
};

// Three swinging machines through one mutual admittance each, two periods
// of 3000 steps, a report row every nimpre-th step and a file row every
// step.  With a report row every step, every file row is put together from
// its report row on one thread; with every third, the file rows have their
// own threads.
void SetSwingingMachines(CaseData& data, std::int32_t nimpre) {
  SetMachines(data, {MachineSetup{1.10, 0.30, 0.03, 0.0, 0.8},
                     MachineSetup{1.05, -0.20, 0.05, 0.01, 0.5},
                     MachineSetup{0.98, 0.05, 0.02, 0.0, -1.2}});
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      data.ywork(i, j) = i == j ? ComplexD{0.4, -6.0} : ComplexD{-0.1, 2.5 + 0.25 * (i + j)};
    }
  }
  SetPeriod(data, 1, 0.0005, 3000, nimpre, 1);
  SetPeriod(data, 2, 0.0005, 3000, nimpre, 1);
}

constexpr std::int32_t kReportIntervals[] = {3, 1};

// Stops the run after step stop_at of period 2, as an interrupt does.
struct Stop {};
class StoppingObserver : public StepObserver {
 public:
  explicit StoppingObserver(int stop_at) : stop_at_(stop_at) {}
  void AfterStep(const RunView&, int period, int step) override {
    if (period == 2 && step == stop_at_) throw Stop{};
  }

 private:
  int stop_at_;
};

struct Outcome {
  std::string failure;  // the diagnostic, empty when the run ends normally
  bool stopped = false;  // the observer stopped it
  std::string report;
  std::string results[5];
};

// Runs both periods into the units, with or without the writers' threads.
Outcome RunPeriods(MemoryStudy& study, bool threaded, std::int32_t nimpre) {
  CaseData& data = study.d();
  SetSwingingMachines(data, nimpre);
  ResultFormats texts;
  BuildResultFormats(texts, data.ng);
  ResultRowFormats formats = CompileResultRowFormats(texts);
  Outcome outcome;
  try {
    SampleWriters writers(study.units, *formats.report_data, *formats.file_data, data.ng);
    if (threaded) formats.writers = &writers;
    for (int k = 1; k <= 2; ++k) {
      StartSampleSchedule(data.schedule, k);
      if (threaded) {
        EXPECT_TRUE(writers.UseForPeriod(3000, nimpre, 1));
      }
      IntegratePeriod(data, study.units, k, FirstStepAveraging::kPredictorAndEndOfStep, formats);
      WriteRecord(*study.units.report, "(' FIN DEL PERIODO')");
    }
  } catch (const IoFailure& failure) {
    outcome.failure = failure.Diagnostic();
  } catch (const Stop&) {
    outcome.stopped = true;
  }
  outcome.report = static_cast<MemoryUnit*>(study.units.report)->output();
  for (int f = 0; f < 5; ++f) {
    outcome.results[f] = static_cast<MemoryUnit*>(study.units.results[f])->output();
  }
  return outcome;
}

void ExpectSameOutcome(const Outcome& threaded, const Outcome& alone, const std::string& label) {
  EXPECT_EQ(threaded.failure, alone.failure) << label;
  EXPECT_EQ(threaded.stopped, alone.stopped) << label;
  EXPECT_EQ(threaded.report, alone.report) << label;
  for (int f = 0; f < 5; ++f) EXPECT_EQ(threaded.results[f], alone.results[f]) << label << f;
}

TEST(SampleWriters, RowsOfLongPeriodsAreTheRowsWrittenOnTheIntegratingThread) {
  for (std::int32_t nimpre : kReportIntervals) {
    MemoryStudy alone_study;
    MemoryStudy threaded_study;
    const Outcome alone = RunPeriods(alone_study, false, nimpre);
    const Outcome threaded = RunPeriods(threaded_study, true, nimpre);
    ASSERT_EQ(alone.failure, "");
    EXPECT_EQ(testing::Records(alone.report).size(), 2u * (3000 / nimpre + 1));
    EXPECT_EQ(testing::Records(alone.results[0]).size(), 6000u);
    ExpectSameOutcome(threaded, alone, "report every " + std::to_string(nimpre));
  }
}

TEST(SampleWriters, AFailingUnitStopsTheRunWithTheSameFailureAndTheSameRecordsEverywhere) {
  struct Case {
    int unit;        // -1 the report, else the result file
    long fail_at;    // the record whose write fails
    int second;      // a second unit failing later (-2: none)
    long second_at;
  } cases[] = {
      {-1, 1, -2, 0},        // the first row of the report
      {-1, 1002, -2, 0},     // the period-end record written after a drain
      {-1, 1500, -2, 0},     // inside the second period
      {0, 4000, -2, 0},      // _d in the second period
      {4, 6000, -2, 0},      // _P, its very last row
      {2, 2500, 1, 2500},    // _a and _w at the same row: _w comes first
      {3, 100, -1, 40},      // _E at row 100, the report at its row 40: the report first
  };
  for (std::int32_t nimpre : kReportIntervals) {
    for (const Case& c : cases) {
      const std::string label = "report every " + std::to_string(nimpre) + ", unit " +
                                std::to_string(c.unit) + " at " + std::to_string(c.fail_at);
      Outcome outcomes[2];
      for (int threaded = 0; threaded < 2; ++threaded) {
        MemoryStudy study;
        FailingUnit failing("failing unit", c.fail_at);
        FailingUnit second("second failing unit", c.second_at);
        const auto place = [&](int unit, RecordUnit* u) {
          if (unit == -1) study.units.report = u;
          if (unit >= 0) study.units.results[static_cast<std::size_t>(unit)] = u;
        };
        place(c.unit, &failing);
        place(c.second, &second);
        outcomes[threaded] = RunPeriods(study, threaded == 1, nimpre);
      }
      EXPECT_NE(outcomes[0].failure, "") << label;
      ExpectSameOutcome(outcomes[1], outcomes[0], label);
    }
  }
}

TEST(SampleWriters, AStopAfterAStepKeepsItsRowsAndGivesWayToAnEarlierFailure) {
  struct Case {
    int stop_at;   // the step of period 2 after which the observer stops the run
    long fail_at;  // the _w record whose write fails (0: none)
  } cases[] = {{1, 0}, {700, 0}, {2999, 0}, {1500, 3200}, {1500, 4600}};
  for (std::int32_t nimpre : kReportIntervals) {
    for (const Case& c : cases) {
      const std::string label = "report every " + std::to_string(nimpre) + ", stop at " +
                                std::to_string(c.stop_at) + ", failure at " +
                                std::to_string(c.fail_at);
      Outcome outcomes[2];
      for (int threaded = 0; threaded < 2; ++threaded) {
        MemoryStudy study;
        FailingUnit failing("failing unit", c.fail_at);
        if (c.fail_at > 0) study.units.results[1] = &failing;
        StoppingObserver observer(c.stop_at);
        study.units.observer = &observer;
        outcomes[threaded] = RunPeriods(study, threaded == 1, nimpre);
      }
      EXPECT_EQ(outcomes[0].stopped, c.fail_at == 0 || c.fail_at > 3000 + c.stop_at) << label;
      ExpectSameOutcome(outcomes[1], outcomes[0], label);
    }
  }
}

// Samples pushed straight into the writers, with values of every kind the
// two row layouts edit differently or alike: the result-file rows put
// together from the report rows must be the rows edited on their own.
TEST(SampleWriters, FileRowsFromReportRowsAreTheRowsEditedOnTheirOwn) {
  const double special[] = {0.0,     -0.0,      0.0004999,  -0.0005,    0.0005,   9999.9994,
                            9999.9995, -999.9995, -999.9994, 99999.9995, -9999.9995, 1e300,
                            -1e300,  5e-324,    1.0 / 0.0,  -1.0 / 0.0, 0.0 / 0.0,  123.4565,
                            1234.5675, -0.9995, 12345678.9};
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> decade(-5, 6);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<std::size_t> which(0, std::size(special) - 1);
  const auto value = [&] {
    if (pick(random) == 0) return special[which(random)];
    return mantissa(random) * std::pow(10.0, decade(random));
  };
  for (int ng : {1, 3, 10, kMaxGenerators}) {
    MemoryStudy alone;
    MemoryStudy threaded;
    for (MemoryStudy* study : {&alone, &threaded}) study->d().ng = ng;
    ResultFormats texts;
    BuildResultFormats(texts, ng);
    const ResultRowFormats formats = CompileResultRowFormats(texts);
    {
      SampleWriters writers(threaded.units, *formats.report_data, *formats.file_data, ng);
      ASSERT_TRUE(writers.UseForPeriod(30000, 1, 1));
      for (int s = 0; s < 5000; ++s) {
        CaseData& data = alone.d();
        data.t = s == 7 ? 1.0 / 0.0 : 0.001 * s;
        for (int i = 1; i <= ng; ++i) {
          data.machine[i].delta = value();
          data.machine[i].omega = value();
          data.machine[i].alfa = value();
          data.machine[i].pacel = value();
          data.machine[i].pelec = static_cast<float>(value());
        }
        // Now and then a step due in the files only, as with two intervals,
        // in the first slots only: the later ones are put together whole.
        const bool report = s >= 2 * SampleWriters::kSlotSamples || s % 11 != 5;
        if (report) WriteReportSample(alone.report, *formats.report_data, data);
        WriteResultSamples(alone.units, *formats.file_data, data);
        threaded.d().t = data.t;
        threaded.d().machine = data.machine;
        writers.Push(threaded.d(), report, true);
      }
      writers.Drain();
    }
    EXPECT_EQ(threaded.report.output(), alone.report.output()) << "NG " << ng;
    for (int f = 0; f < 5; ++f) {
      EXPECT_EQ(threaded.results[f].output(), alone.results[f].output()) << "NG " << ng << " " << f;
    }
  }
}

}  // namespace
}  // namespace kirvo
