// The state the modes are taken about: the study's own values.
//
// - at the prefault equilibrium the electrical powers at the initial angles
//   are the study's shaft powers (Re SG, single precision);
// - K is the Jacobian of those powers (central differences), at any angles
//   and with transfer conductances and transformer ratios, and its rows sum
//   to zero;
// - the state at the start of period N holds the angles the study writes to
//   its angle file at that time, and period N's reduced matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "frontend/program_run.h"
#include "modes/machine_network.h"
#include "modes/study_state.h"
#include "modes_fixture.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

using testing::ReadText;
using testing::SourcePath;

std::string Example(const std::string& name) {
  return ReadText(SourcePath("examples/" + name + ".EST"));
}

TEST(StudyState, PrefaultPowersAreTheShaftPowersOfTheStudy) {
  for (std::string name : {"NUEVEBAR", "DOSMAQ", "UNAMAQ", "MAXIMO"}) {
    const MachineNetwork net = PrefaultMachines(Example(name), name + ".EST");
    ASSERT_GT(net.size(), 0) << name;
    const Eigen::VectorXd pe = ElectricalPowers(net, net.delta);
    for (int i = 0; i < net.size(); ++i) {
      EXPECT_NEAR(pe(i), net.pmec(i), 2e-6 * std::max(1.0, std::fabs(net.pmec(i))))
          << name << " machine " << i + 1;
    }
  }
}

TEST(StudyState, JacobianIsTheDerivativeOfThePowersAndRotationFree) {
  for (std::string name : {"DOSMAQ", "NUEVEBAR", "MAXIMO"}) {
    const MachineNetwork net = PrefaultMachines(Example(name), name + ".EST");
    const int n = net.size();
    // Away from the equilibrium: each machine moved by a different angle.
    Eigen::VectorXd delta = net.delta;
    for (int i = 0; i < n; ++i) delta(i) += 0.3 * std::sin(1.7 * (i + 1));
    const Eigen::MatrixXd k = PowerAngleJacobian(net, delta);
    const double h = 1e-6;
    for (int j = 0; j < n; ++j) {
      Eigen::VectorXd up = delta, down = delta;
      up(j) += h;
      down(j) -= h;
      const Eigen::VectorXd column =
          (ElectricalPowers(net, up) - ElectricalPowers(net, down)) / (2.0 * h);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(k(i, j), column(i), 1e-6 * std::max(1.0, std::fabs(column(i))))
            << name << " K(" << i + 1 << "," << j + 1 << ")";
      }
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(k.row(i).sum(), 0.0, 1e-12 * k.cwiseAbs().maxCoeff());
  }
}

// The angles (degrees) of the row at time t of a result file of the study.
std::vector<double> AnglesAt(const std::string& file, double t) {
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double time = 0.0;
    fields >> time;
    if (std::fabs(time - t) < 5e-4) {
      std::vector<double> angles;
      double a = 0.0;
      while (fields >> a) angles.push_back(a);
      return angles;
    }
  }
  ADD_FAILURE() << "no row at t = " << t;
  return {};
}

TEST(StudyState, PeriodStartHoldsTheStudysAnglesAndThePeriodsNetwork) {
  // NUEVEBAR: CN (11 steps of 10 ms from -10 ms), F3 at BARRA_7 until 0.18 s
  // (8 steps), EF (2 steps), AE of BARRA_5 - BARRA_7 until 0.62 s, RE.
  testing::ScratchFolder folder;
  testing::CopyExample(folder, "NUEVEBAR");
  ASSERT_EQ(testing::RunKirvo(folder, nullptr, "NUEVEBAR").status, 0);
  const std::string angles_file = testing::ReadFile(folder / "NUEVEBAR_d.ADF");
  const std::string text = Example("NUEVEBAR");
  const MachineNetwork prefault = PrefaultMachines(text, "NUEVEBAR.EST");

  // One run gives every period's start.
  const std::vector<PeriodStart> starts = StatesAtPeriodStarts(text, "NUEVEBAR.EST");
  ASSERT_EQ(starts.size(), 5u);
  const char* events[] = {"CN", "F3", "EF", "AE", "RE"};
  const double times[] = {0.0, 0.10, 0.18, 0.19, 0.60};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(starts[k].period, k + 1);
    EXPECT_EQ(starts[k].event, events[k]);
    EXPECT_DOUBLE_EQ(starts[k].start_time, times[k]);
  }
  EXPECT_EQ(starts[0].machines.delta, prefault.delta);
  EXPECT_EQ(starts[0].machines.ykron, prefault.ykron);

  // The clock runs MAXIT steps per period from -PASO(1): the periods start
  // at 0.10, 0.18, 0.20 and 0.62 s of the angle file.
  const double clock[] = {0.10, 0.18, 0.20, 0.62};
  for (int k = 1; k < 5; ++k) {
    const std::vector<double> written = AnglesAt(angles_file, clock[k - 1]);
    ASSERT_EQ(written.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(starts[k].machines.delta(i) * 180.0 / kPi, written[i], 6e-4)
          << "period " << k + 1 << " machine " << i + 1;
    }
    // One period asked alone is the same state.
    const PeriodStart alone = StateAtPeriodStart(text, "NUEVEBAR.EST", k + 1);
    EXPECT_EQ(alone.machines.delta, starts[k].machines.delta);
    EXPECT_EQ(alone.machines.ykron, starts[k].machines.ykron);
  }
  // The fault at BARRA_7 holds machine 2's terminal at zero: its row of the
  // reduced matrix loses its transfer terms.  After the extinction the
  // network is the prefault one again (to the rounding left on BARRA_7's
  // diagonal by adding and taking away the solid fault's 1e11); with the
  // line open it is not.
  EXPECT_LT(std::abs(starts[1].machines.ykron(1, 0)), 1e-8);
  EXPECT_GT(std::abs(prefault.ykron(1, 0)), 0.5);
  EXPECT_LT((starts[2].machines.ykron - prefault.ykron).cwiseAbs().maxCoeff(), 1e-5);
  EXPECT_GT((starts[3].machines.ykron - prefault.ykron).cwiseAbs().maxCoeff(), 1e-2);
}

TEST(StudyState, PeriodsThatDoNotExistOrAreNotIntegratedAreRefused) {
  const std::string text = Example("NUEVEBAR");
  EXPECT_THROW(StateAtPeriodStart(text, "NUEVEBAR.EST", 6), StudyStopped);
  // A fault extinguished at once: its period is shorter than one step.
  std::string short_fault = text;
  const std::size_t at = short_fault.find("  0.1800  0.0100");
  ASSERT_NE(at, std::string::npos);
  short_fault.replace(at, 8, "  0.1050");
  try {
    StateAtPeriodStart(short_fault, "NUEVEBAR.EST", 2);
    ADD_FAILURE() << "period 2 has no step";
  } catch (const StudyStopped& e) {
    EXPECT_EQ(e.kind, StudyStopped::Kind::kRefused);
    EXPECT_NE(e.reason.find("no se integra"), std::string::npos) << e.reason;
  }
  // Every other period is there.
  std::vector<int> periods;
  for (const PeriodStart& start : StatesAtPeriodStarts(short_fault, "NUEVEBAR.EST")) {
    periods.push_back(start.period);
  }
  EXPECT_EQ(periods, (std::vector<int>{1, 3, 4, 5}));
}

}  // namespace
}  // namespace kirvo
