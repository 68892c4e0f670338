/*
 * Checks the machine power solution and the swing integration against answers known in closed form
 * or worked by hand, on networks of one or two machines whose reduced admittances are written
 * straight into ywork, counted from 1. A test fills the machines with SetMachines, then overwrites
 * the state it needs, and either calls SolveMachinePowers directly or sets a period and a start
 * time and runs Integrate. Where the whole curve matters, a Trace hung on the study as its
 * observer reads machine 1 from the same CaseData that the run advances, and Peaks picks the
 * maxima out of its samples.
 */
#include "simulation/swing_integrator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/machine_fixture.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::Integrate;
using testing::MachineSetup;
using testing::MemoryStudy;
using testing::SetMachines;
using testing::SetPeriod;

// Inertia coefficient of H seconds on a 50 Hz system.
double InertiaOf(double h) { return h / (kPi * 50.0); }

// Records machine 1 after every step.
class Trace : public StepObserver {
 public:
  // AfterStep fills this by position and all five fields are doubles, so a change of order here
  // must be made there too; the compiler would not notice a mismatch.
  struct Sample {
    double t, delta1, omega1, predicted_alfa1, pacel1;
  };
  explicit Trace(const CaseData& data) : data_(data) {}
  void AfterStep(const RunView&, int, int) override {
    samples.push_back({data_.t, data_.machine[1].delta, data_.machine[1].omega,
                       data_.machine[1].predicted_alfa, data_.machine[1].pacel});
  }
  std::vector<Sample> samples;

 private:
  // A reference, not a copy: each sample must see the values the step has just written. The
  // CaseData has to outlive the trace.
  const CaseData& data_;
};

TEST(SolveMachinePowers, OneMachineDrawsESquaredTimesItsConductanceAtAnyAngle) {
  const double e = 1.05;
  const ComplexD y{0.8, -2.5};
  // A lone machine's power depends on its magnitude only, 1.05^2 * 0.8 = 0.882, so a negative
  // angle and one of several turns (40 rad) must give the same figure.
  for (double angle : {0.0, 0.7, -2.0, 3.0, 40.0}) {
    MemoryStudy study;
    CaseData& data = study.d();
    SetMachines(data, {{.e = e, .delta = angle, .inertia = 1, .damping = 0, .pmec = 1.2}});
    data.ywork(1, 1) = y;

    SolveMachinePowers(data, &MachineState::delta, SolutionPhase::kEndOfStep, false,
                       FirstStepAveraging::kPredictorAndEndOfStep);

    const double expected = e * e * y.re;  // |E|^2 Re Ykron(1,1)
    EXPECT_NEAR(data.machine[1].pelec, expected, 2e-6 * expected) << angle;
    EXPECT_NEAR(data.machine[1].pacel, 1.2 - expected, 2e-6) << angle;
    // The end-of-step phase also stores the new accelerating power as the previous one, ready for
    // the next step's average.
    EXPECT_EQ(data.machine[1].previous_pacel, data.machine[1].pacel) << angle;
    // The phasor is rebuilt from the magnitude and the angle.
    EXPECT_NEAR(data.machine[1].phasor.re, e * std::cos(angle), 1e-6) << angle;
    EXPECT_NEAR(data.machine[1].phasor.im, e * std::sin(angle), 1e-6) << angle;
  }
}

TEST(SolveMachinePowers, PredictorPhaseLeavesThePreviousPowerAlone) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetMachines(data, {{.e = 1.0, .delta = 0.0, .inertia = 1, .damping = 0, .pmec = 1.0}});
  data.ywork(1, 1) = {0.25, -1.0};
  // Deliberately different from the 1.0 - 0.25 = 0.75 solved below, so that an overwrite by the
  // predictor phase would show.
  data.machine[1].previous_pacel = 0.5;

  SolveMachinePowers(data, &MachineState::delta, SolutionPhase::kPredictor, false,
                     FirstStepAveraging::kPredictorAndEndOfStep);

  EXPECT_NEAR(data.machine[1].pacel, 0.75, 1e-6);
  EXPECT_EQ(data.machine[1].previous_pacel, 0.5);
}

// Two machines coupled through a reactance X: Ykron = [-j/X, j/X; j/X, -j/X],
// so PELEC(1) = E1 E2 / X sin(DELTA1 - DELTA2).
void SetMachineAgainstLargeInertia(CaseData& data, double damping, double displacement) {
  const double e1 = 1.1, e2 = 1.0, x = 0.5, p = 1.0;
  // With these figures Pmax = 1.1 * 1.0 / 0.5 = 2.2 and the rest angle is asin(1 / 2.2), about
  // 0.472 rad.
  const double pmax = e1 * e2 / x;
  const double delta0 = std::asin(p / pmax);
  const double start = delta0 + displacement;
  const double m1 = InertiaOf(5.0);
  // Machine 2 is so heavy that its angle stays practically at zero, which makes it the fixed
  // reference that the closed-form formulas assume. Its PMEC of -p balances the power it receives
  // at the rest angle.
  SetMachines(data, {{.e = e1, .delta = start, .inertia = m1, .damping = damping, .pmec = p},
                     {.e = e2, .delta = 0.0, .inertia = 1e12, .damping = 0, .pmec = -p}});
  data.ywork(1, 1) = {0, -1 / x};
  data.ywork(1, 2) = {0, 1 / x};
  data.ywork(2, 1) = {0, 1 / x};
  data.ywork(2, 2) = {0, -1 / x};
  // As if the previous period had run on the same network at rest.
  const double pacel = p - pmax * std::sin(start);
  data.machine[1].previous_pacel = pacel;
  // No damping term, since the speed is taken as zero at the start. For a displacement of 0.1,
  // PACEL is about -0.19: the machine is pulled back towards rest.
  data.machine[1].alfa = pacel / m1;
}

// The angles of machine 1 at its successive maxima.
std::vector<Trace::Sample> Peaks(const std::vector<Trace::Sample>& s) {
  std::vector<Trace::Sample> peaks;
  // The end samples lack a neighbour and are skipped, so the displaced starting point is not
  // counted as a peak. Writing i + 1 < size also keeps an empty vector from wrapping the unsigned
  // size.
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    // Strict on the left only, so a top of two equal samples counts once, at the first of them.
    if (s[i].delta1 > s[i - 1].delta1 && s[i].delta1 >= s[i + 1].delta1) peaks.push_back(s[i]);
  }
  return peaks;
}

TEST(IntegratePeriod, UndampedMachineKeepsItsAmplitudeAndNaturalPeriod) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetMachineAgainstLargeInertia(data, 0.0, 0.1);
  SetPeriod(data, 1, 0.001, 3000, 9999, 9999);
  // One step before zero, so that the first step ends at t = 0.
  data.t = -0.001;
  Trace trace(study.d());
  study.units.observer = &trace;

  Integrate(study, FirstStepAveraging::kEndOfStepOnly);

  ASSERT_EQ(trace.samples.size(), 3000u);
  const double delta0 = std::asin(1.0 / 2.2);
  const std::vector<Trace::Sample> peaks = Peaks(trace.samples);
  // The natural period is about 0.80 s (omega_n about 7.85 rad/s), so the 3 s simulated hold three
  // peaks, near 0.8, 1.6 and 2.4 s.
  ASSERT_GE(peaks.size(), 3u);
  // Small swings: omega_n = sqrt(Pmax cos(delta0) / M).
  const double omega_n = std::sqrt(2.2 * std::cos(delta0) / InertiaOf(5.0));
  const double period = peaks.back().t - peaks[peaks.size() - 2].t;
  EXPECT_NEAR(period, 2 * kPi / omega_n, 0.01 * (2 * kPi / omega_n));
  for (const Trace::Sample& peak : peaks) {
    EXPECT_NEAR(peak.delta1 - delta0, 0.1, 0.003) << "peak at t = " << peak.t;
  }
}

TEST(IntegratePeriod, DampedMachineSettlesWithTheLogarithmicDecrementOfItsDamping) {
  MemoryStudy study;
  CaseData& data = study.d();
  const double damping = 0.1;
  SetMachineAgainstLargeInertia(data, damping, 0.1);
  SetPeriod(data, 1, 0.001, 4000, 9999, 9999);
  data.t = -0.001;
  Trace trace(study.d());
  study.units.observer = &trace;

  Integrate(study, FirstStepAveraging::kEndOfStepOnly);

  const double delta0 = std::asin(1.0 / 2.2);
  const double m = InertiaOf(5.0);
  const double k = 2.2 * std::cos(delta0);
  // About 0.20 here, which makes each peak about 0.28 times the one before.
  const double zeta = damping / (2 * std::sqrt(k * m));
  const double decrement = std::exp(-2 * kPi * zeta / std::sqrt(1 - zeta * zeta));
  const std::vector<Trace::Sample> peaks = Peaks(trace.samples);
  ASSERT_GE(peaks.size(), 2u);
  EXPECT_NEAR((peaks[1].delta1 - delta0) / (peaks[0].delta1 - delta0), decrement,
              0.05 * decrement);
  // The swing decays as exp(-D t / (2 M)); after 4 s that is about 0.002, leaving some 2e-4 rad of
  // the initial 0.1, well inside the tolerance.
  EXPECT_NEAR(trace.samples.back().delta1, delta0, 1e-3);
  EXPECT_NEAR(trace.samples.back().omega1, 0.0, 1e-2);
}

TEST(IntegratePeriod, ConstantAcceleratingPowerGivesUniformlyAcceleratedMotion) {
  // Zero network (PELEC = 0): constant accelerating power P, so the motion
  // is uniformly accelerated and the trapezoidal corrector is exact.
  MemoryStudy study;
  CaseData& data = study.d();
  const double m = 0.1, pmec = 0.3, h = 0.01;
  SetMachines(data, {{.e = 1.0, .delta = 0.0, .inertia = m, .damping = 0, .pmec = pmec}});
  data.machine[1].previous_pacel = pmec;  // no change of power at step 1
  data.machine[1].alfa = pmec / m;
  SetPeriod(data, 1, h, 50);
  data.t = -h;

  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep);

  // a = 3 and t = 0.5, so OMEGA ends at 1.5 and DELTA at 0.375. The clock reads one step less,
  // 0.49, because it started at -h.
  const double a = pmec / m, t = 50 * h;
  EXPECT_NEAR(data.machine[1].omega, a * t, 1e-12);
  EXPECT_NEAR(data.machine[1].delta, 0.5 * a * t * t, 1e-12);
  EXPECT_NEAR(data.t, t - h, 1e-12);
}

TEST(IntegratePeriod, TwoStepsWorkedByHand) {
  // Zero network (PELEC = 0), M = 1, D = 0.5, PMEC = 1, h = 0.5, starting
  // at DELTA = 0, OMEGA = 1, ALFA = 0.5; every value below is a binary
  // fraction, so the comparison is exact.  Step 1:
  //   predicted DELTA = 0 + 0.5 * 1 = 0.5, predicted OMEGA = 1 + 0.5 * 0.5 = 1.25
  //   predicted ALFA = (1 - 0.5 * 1.25) / 1 = 0.375
  //   DELTA = 0 + (1.25 + 1) * 0.25 = 0.5625, OMEGA = 1 + (0.5 + 0.375) * 0.25 = 1.21875
  //   ALFA = 1 - 0.5 * 1.21875 = 0.390625
  // Step 2 likewise from there.
  struct Expected {
    double predicted_delta, predicted_omega, predicted_alfa, delta, omega, alfa;
  };
  // One row per step. In step 2 the angle is again corrected with the predicted speed, not the
  // corrected one: 0.5625 + (1.4140625 + 1.21875) * 0.25 = 1.220703125.
  const Expected steps[] = {{0.5, 1.25, 0.375, 0.5625, 1.21875, 0.390625},
                            {1.171875, 1.4140625, 0.29296875, 1.220703125, 1.3896484375,
                             0.30517578125}};
  // Each pass starts afresh and runs n steps, since only the state at the end of the run is
  // inspected; the second pass therefore repeats step 1 before reaching step 2.
  for (int n = 1; n <= 2; ++n) {
    MemoryStudy study;
    CaseData& data = study.d();
    SetMachines(data, {{.e = 1.0, .delta = 0.0, .inertia = 1.0, .damping = 0.5, .pmec = 1.0}});
    data.machine[1].omega = 1.0;
    data.machine[1].alfa = 0.5;
    data.machine[1].previous_pacel = 1.0;  // the step-1 average is then 1 as well
    SetPeriod(data, 1, 0.5, n);
    data.t = -0.5;

    Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep);

    const Expected& e = steps[n - 1];
    const MachineState& m = data.machine[1];
    EXPECT_EQ(m.predicted_delta, e.predicted_delta) << "step " << n;
    EXPECT_EQ(m.predicted_omega, e.predicted_omega) << "step " << n;
    EXPECT_EQ(m.predicted_alfa, e.predicted_alfa) << "step " << n;
    EXPECT_EQ(m.delta, e.delta) << "step " << n;
    EXPECT_EQ(m.omega, e.omega) << "step " << n;
    EXPECT_EQ(m.alfa, e.alfa) << "step " << n;
    // PACEL is PMEC - PELEC without the damping term, which enters ALFA alone; it stays at 1 while
    // the speed changes.
    EXPECT_EQ(m.pacel, 1.0) << "step " << n;
    EXPECT_EQ(data.t, 0.5 * (n - 1)) << "step " << n;
  }
}

// A count of zero must leave the clock and the angle untouched and write nothing, neither to the
// report nor to the angle results.
TEST(IntegratePeriod, NoStepWhenTheStepCountIsBelowOne) {
  MemoryStudy study;
  CaseData& data = study.d();
  SetMachines(data, {{.e = 1.0, .delta = 0.25, .inertia = 0.05, .damping = 0, .pmec = 1.0}});
  SetPeriod(data, 1, 0.01, 0);
  data.t = 0.5;

  Integrate(study, FirstStepAveraging::kPredictorAndEndOfStep);

  EXPECT_EQ(data.t, 0.5);
  EXPECT_EQ(data.machine[1].delta, 0.25);
  EXPECT_EQ(study.report.output(), "");
  EXPECT_EQ(study.result(ResultFile::kAngle).output(), "");
}

}  // namespace
}  // namespace kirvo
