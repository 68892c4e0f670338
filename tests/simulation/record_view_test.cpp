// The run view of a case record reads every machine's value, the reduced
// network and the schedule where the record keeps them, and a step
// observer reads through it the state of the step just taken.
#include "simulation/record_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulation/machine_fixture.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::Integrate;
using testing::MemoryStudy;
using testing::SetMachines;
using testing::SetPeriod;

TEST(ViewOfRecord, ReadsEachMachineTheNetworkAndTheScheduleWhereTheRecordHoldsThem) {
  auto data = std::make_unique<CaseData>();
  data->ng = 3;
  data->nb = 2;
  data->f = 50.0;
  data->t = 0.125;
  for (int i = 1; i <= 3; ++i) {
    data->node_name[i] = Name("M" + std::to_string(i));
    MachineState& m = data->machine[i];
    m.delta = 1.0 + i;
    m.omega = 10.0 + i;
    m.alfa = 20.0 + i;
    m.pelec = 30.0f + static_cast<float>(i);
    m.pacel = 40.0 + i;
    m.previous_pacel = -1.0;  // neighbours the view must not read
    m.predicted_delta = -2.0;
    data->egen_magnitude[i] = 50.0 + i;
    data->inertia[i] = 60.0 + i;
    data->damping[i] = 70.0 + i;
    data->pmec[i] = 80.0 + i;
    for (int j = 1; j <= 3; ++j) data->ywork(i, j) = {10.0 * i + j, -(10.0 * i + j)};
  }
  data->node_name[4] = Name("BUS1");  // a bus node, not a machine
  // Three periods: 12 steps written every 5th (3 rows), 7 steps written
  // once (a negative interval: 1 row), one shorter than a step (none).
  PeriodSchedule& s = data->schedule;
  s.nestados = 3;
  const double quotients[] = {12.0, 7.0, 0.5};
  const std::int32_t counts[] = {12, 7, 0};
  const std::int32_t intervals[] = {5, -1, 1};
  for (int k = 1; k <= 3; ++k) {
    s.axit[k] = quotients[k - 1];
    s.maxit[k] = counts[k - 1];
    s.nvuelco[k] = intervals[k - 1];
    s.tinicio[k] = 0.1 * k;
    s.paso[k] = 0.01 * k;
    s.evento[k] = EventWord("EVENTO" + std::to_string(k));
    s.barra1[k] = Name("A" + std::to_string(k));
    s.barra2[k] = Name("B" + std::to_string(k));
    s.file_counter[k] = k == 2 ? 0 : 3;
  }

  const RunView v = ViewOfRecord(*data);
  EXPECT_EQ(v.machines, 3);
  EXPECT_EQ(v.periods, 3);
  EXPECT_EQ(v.frequency, 50.0);
  EXPECT_EQ(v.time(), 0.125);
  data->t = 0.25;  // the view reads the clock as it is now
  EXPECT_EQ(v.time(), 0.25);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.machine_names[i].view(), "M" + std::to_string(i + 1) + "      ");
    EXPECT_EQ(v.angle[i], 2.0 + i);
    EXPECT_EQ(v.speed[i], 11.0 + i);
    EXPECT_EQ(v.acceleration[i], 21.0 + i);
    EXPECT_EQ(v.electrical_power[i], 31.0f + static_cast<float>(i));
    EXPECT_EQ(v.accelerating_power[i], 41.0 + i);
    EXPECT_EQ(v.internal_voltage[i], 51.0 + i);
    EXPECT_EQ(v.inertia[i], 61.0 + i);
    EXPECT_EQ(v.damping[i], 71.0 + i);
    EXPECT_EQ(v.shaft_power[i], 81.0 + i);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(v.Reduced(i, j), (ComplexD{10.0 * (i + 1) + (j + 1), -(10.0 * (i + 1) + (j + 1))}));
    }
  }
  EXPECT_EQ(v.result_rows, 3 + 1 + 0);
  const std::int32_t taken[] = {12, 7, 0};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(v.StepsTaken(k), taken[k - 1]);
    EXPECT_EQ(v.WroteResultRows(k), k == 2);
    EXPECT_EQ(v.start[k], 0.1 * k);
    EXPECT_EQ(v.step_length[k], 0.01 * k);
    EXPECT_EQ(v.event[k].trimmed(), "EVENTO" + std::to_string(k));
    EXPECT_EQ(v.bus1[k].trimmed(), "A" + std::to_string(k));
    EXPECT_EQ(v.bus2[k].trimmed(), "B" + std::to_string(k));
  }
  EXPECT_EQ(&v.file_names->case_file, &data->file_names.case_file);
}

// Compares, after every step, what the view shows with the record itself.
class ViewCheck : public StepObserver {
 public:
  explicit ViewCheck(const CaseData& data) : data_(data) {}
  void AfterStep(const RunView& run, int period, int step) override {
    ++steps;
    EXPECT_EQ(period, 1);
    EXPECT_EQ(step, steps);
    ASSERT_EQ(run.machines, data_.ng);
    EXPECT_EQ(run.time(), data_.t);
    for (int i = 0; i < run.machines; ++i) {
      const MachineState& m = data_.machine[i + 1];
      EXPECT_EQ(run.angle[i], m.delta);
      EXPECT_EQ(run.speed[i], m.omega);
      EXPECT_EQ(run.acceleration[i], m.alfa);
      EXPECT_EQ(run.electrical_power[i], m.pelec);
      EXPECT_EQ(run.accelerating_power[i], m.pacel);
    }
    distinct_angles = distinct_angles || run.angle[0] != run.angle[1];
  }
  int steps = 0;
  bool distinct_angles = false;

 private:
  const CaseData& data_;
};

TEST(ViewOfRecord, AStepObserverSeesTheStateOfTheStepJustTaken) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetMachines(data, {{.e = 1.1, .delta = 0.3, .inertia = 0.02, .damping = 0.0, .pmec = 0.9},
                     {.e = 1.0, .delta = -0.1, .inertia = 0.05, .damping = 0.1, .pmec = 0.4}});
  data.ywork(1, 1) = {0.2, -3.0};
  data.ywork(1, 2) = {-0.1, 1.5};
  data.ywork(2, 1) = {-0.1, 1.5};
  data.ywork(2, 2) = {0.3, -2.5};
  SetPeriod(data, 1, 0.01, 20);
  ViewCheck check(data);
  study.units.observer = &check;
  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep);
  EXPECT_EQ(check.steps, 20);
  EXPECT_TRUE(check.distinct_angles);
}

}  // namespace
}  // namespace kirvo
