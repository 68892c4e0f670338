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
#include <stdexcept>
#include <string>

#include "driver/program_run.h"
#include "modes/machine_network.h"
#include "modes/study_state.h"
#include "modes_fixture.h"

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

  const MachineNetwork first = MachinesAtPeriodStart(text, "NUEVEBAR.EST", 1);
  EXPECT_EQ(first.delta, prefault.delta);
  EXPECT_EQ(first.ykron, prefault.ykron);

  const struct {
    int period;
    double start;
  } periods[] = {{2, 0.10}, {3, 0.18}, {4, 0.20}, {5, 0.62}};
  for (const auto& p : periods) {
    const MachineNetwork net = MachinesAtPeriodStart(text, "NUEVEBAR.EST", p.period);
    const std::vector<double> written = AnglesAt(angles_file, p.start);
    ASSERT_EQ(written.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(net.delta(i) * 180.0 / kPi, written[i], 6e-4)
          << "period " << p.period << " machine " << i + 1;
    }
  }
  // The fault at BARRA_7 holds machine 2's terminal at zero: its row of the
  // reduced matrix loses its transfer terms.  After the extinction the
  // network is the prefault one again (to the rounding left on BARRA_7's
  // diagonal by adding and taking away the solid fault's 1e11); with the
  // line open it is not.
  const MachineNetwork fault = MachinesAtPeriodStart(text, "NUEVEBAR.EST", 2);
  EXPECT_LT(std::abs(fault.ykron(1, 0)), 1e-8);
  EXPECT_GT(std::abs(prefault.ykron(1, 0)), 0.5);
  const MachineNetwork cleared = MachinesAtPeriodStart(text, "NUEVEBAR.EST", 3);
  EXPECT_LT((cleared.ykron - prefault.ykron).cwiseAbs().maxCoeff(), 1e-5);
  const MachineNetwork opened = MachinesAtPeriodStart(text, "NUEVEBAR.EST", 4);
  EXPECT_GT((opened.ykron - prefault.ykron).cwiseAbs().maxCoeff(), 1e-2);
}

TEST(StudyState, PeriodsThatDoNotExistOrAreNotIntegratedAreRefused) {
  const std::string text = Example("NUEVEBAR");
  EXPECT_THROW(MachinesAtPeriodStart(text, "NUEVEBAR.EST", 6), std::invalid_argument);
  // A fault extinguished at once: its period is shorter than one step.
  std::string short_fault = text;
  const std::size_t at = short_fault.find("  0.1800  0.0100");
  ASSERT_NE(at, std::string::npos);
  short_fault.replace(at, 8, "  0.1050");
  try {
    MachinesAtPeriodStart(short_fault, "NUEVEBAR.EST", 2);
    ADD_FAILURE() << "period 2 has no step";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("no se integra"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kirvo
