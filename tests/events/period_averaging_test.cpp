// The averaging of step 1 by period kind, through the integrator: CN and F3
// periods average the predictor solution too, the others only the end of
// the step.
#include <gtest/gtest.h>

#include <vector>

#include "events/event_words.h"
#include "simulation/machine_fixture.h"
#include "simulation/swing_integrator.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::Integrate;
using testing::MemoryStudy;
using testing::SetMachines;
using testing::SetPeriod;

// Records machine 1 of the record after every step.
class Trace : public StepObserver {
 public:
  struct Sample {
    double predicted_alfa1, pacel1;
  };
  explicit Trace(const CaseData& data) : data_(data) {}
  void AfterStep(const RunView&, int, int) override {
    samples.push_back({data_.machine[1].predicted_alfa, data_.machine[1].pacel});
  }
  std::vector<Sample> samples;

 private:
  const CaseData& data_;
};

TEST(IntegratePeriod, StepOneAveragesTheAcceleratingPowerAsThePeriodKindSays) {
  // One machine: PELEC = |E|^2 G = 0.5 whatever the angle, so p = 1.0 in
  // every solution, and the previous period left 0.2.
  struct Case {
    PeriodKind kind;
    bool predictor_averaged;
  };
  const Case cases[] = {{PeriodKind::kNormal, true},
                        {PeriodKind::kFault, true},
                        {PeriodKind::kExtinction, false},
                        {PeriodKind::kOpening, false},
                        {PeriodKind::kReclosing, false}};
  const double m = 0.05, p = 1.0, previous = 0.2, averaged = (p + previous) / 2;
  for (const Case& c : cases) {
    MemoryStudy study;
    CaseData& data = study.d();
    SetMachines(data, {{.e = 1.0, .delta = 0.3, .inertia = m, .damping = 0, .pmec = 1.5}});
    data.ywork(1, 1) = {0.5, -1.0};
    data.machine[1].previous_pacel = previous;
    SetPeriod(data, 1, 0.01, 2);
    data.t = -0.01;
    Trace trace(study.d());
    study.units.observer = &trace;

    Integrate(study, AveragingOf(c.kind));

    ASSERT_EQ(trace.samples.size(), 2u);
    const double predictor_power = c.predictor_averaged ? averaged : p;
    EXPECT_NEAR(trace.samples[0].predicted_alfa1, predictor_power / m, 1e-4);
    EXPECT_NEAR(trace.samples[0].pacel1, averaged, 1e-6);
    // From step 2 on nothing is averaged.
    EXPECT_NEAR(trace.samples[1].predicted_alfa1, p / m, 1e-4);
    EXPECT_NEAR(trace.samples[1].pacel1, p, 1e-6);
  }
}

}  // namespace
}  // namespace kirvo
