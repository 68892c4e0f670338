// The transient energy function against its definition: the potential
// energy is minus the integral of the accelerating powers along the
// straight line from the equilibrium, here by Simpson's rule on a network
// with transfer conductances and a phase shift (an unsymmetric matrix); and
// without conductances it is a true potential, whose gradient is minus the
// accelerating power relative to the centre of inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "energy/transient_energy.h"
#include "modes/equilibrium.h"

namespace kirvo {
namespace {

// Three machines; lossy when `lossy`, with a phase shift between 1 and 3.
MachineNetwork ThreeMachines(bool lossy) {
  MachineNetwork net;
  net.names = {"A", "B", "C"};
  const double g = lossy ? 1.0 : 0.0;
  net.ykron.resize(3, 3);
  net.ykron << std::complex<double>(0.9 * g, -6.0), std::complex<double>(-0.3 * g, 2.5),
      std::complex<double>(-0.2 * g, 1.8), std::complex<double>(-0.3 * g, 2.5),
      std::complex<double>(0.7 * g, -5.2), std::complex<double>(-0.25 * g, 2.0),
      std::complex<double>(-0.2 * g, 1.8), std::complex<double>(-0.25 * g, 2.0),
      std::complex<double>(0.6 * g, -4.4);
  if (lossy) {
    // A phase-shifting transformer between A and C makes Y unsymmetric.
    net.ykron(0, 2) *= std::polar(1.0, 0.05);
    net.ykron(2, 0) *= std::polar(1.0, -0.05);
  }
  net.e = Eigen::Vector3d(1.08, 1.04, 1.02);
  net.m = Eigen::Vector3d(0.15, 0.05, 0.03);
  net.d = Eigen::Vector3d::Zero();
  net.delta = Eigen::Vector3d(0.1, 0.3, 0.2);
  // Shaft powers that balance the network at net.delta.
  net.pmec = ElectricalPowers(net, net.delta);
  net.f = 60.0;
  return net;
}

// -integral of sum_i (PMEC(i) - Pe(i)) dtheta(i) from a to b along the line.
double LineIntegral(const MachineNetwork& net, const Eigen::VectorXd& a, const Eigen::VectorXd& b) {
  const int intervals = 2000;
  const Eigen::VectorXd d = b - a;
  double sum = 0.0;
  for (int k = 0; k <= intervals; ++k) {
    const double s = static_cast<double>(k) / intervals;
    const double w = (k == 0 || k == intervals) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
    sum += w * (ElectricalPowers(net, a + s * d) - net.pmec).dot(d);
  }
  return sum / (3.0 * intervals);
}

Eigen::VectorXd OnCentre(const MachineNetwork& net, Eigen::VectorXd delta) {
  return delta.array() - net.m.dot(delta) / net.m.sum();
}

TEST(TransientEnergy, PotentialIsTheStraightLineIntegralOfTheAcceleratingPowers) {
  for (bool lossy : {false, true}) {
    const MachineNetwork net = ThreeMachines(lossy);
    const EquilibriumResult sep = SolveEquilibrium(net, net.delta);
    ASSERT_TRUE(sep.converged);
    const TransientEnergy energy(net, sep.delta);
    EXPECT_NEAR(energy.Potential(sep.delta), 0.0, 1e-14);
    // States anywhere, also in another angle reference: Vp depends on the
    // angles against the centre of inertia only.
    for (const Eigen::Vector3d& state :
         {Eigen::Vector3d(0.9, -0.4, 0.3), Eigen::Vector3d(2.5, 0.2, -1.0),
          Eigen::Vector3d(0.1, 0.30000001, 0.2)}) {
      const double expected =
          LineIntegral(net, OnCentre(net, sep.delta), OnCentre(net, state));
      EXPECT_NEAR(energy.Potential(state), expected, 1e-10 * std::max(1.0, std::abs(expected)))
          << "lossy " << lossy << " state " << state.transpose();
      EXPECT_NEAR(energy.Potential((state.array() + 7.0).matrix()), energy.Potential(state), 1e-12);
    }
  }
}

TEST(TransientEnergy, WithoutConductancesThePotentialIsPathIndependentAndItsGradientTheMismatch) {
  const MachineNetwork net = ThreeMachines(false);
  const EquilibriumResult sep = SolveEquilibrium(net, net.delta);
  ASSERT_TRUE(sep.converged);
  const TransientEnergy energy(net, sep.delta);
  const Eigen::VectorXd s = OnCentre(net, sep.delta);
  const Eigen::VectorXd a = OnCentre(net, Eigen::Vector3d(1.2, -0.5, 0.4));
  const Eigen::VectorXd via = OnCentre(net, Eigen::Vector3d(-0.7, 0.9, 1.6));
  EXPECT_NEAR(energy.Potential(a), LineIntegral(net, s, via) + LineIntegral(net, via, a), 1e-10);

  // dVp along a direction that keeps the centre of inertia = -F . direction.
  const Eigen::VectorXd direction = OnCentre(net, Eigen::Vector3d(0.3, -1.0, 0.8));
  const double step = 1e-6;
  const double slope =
      (energy.Potential(a + step * direction) - energy.Potential(a - step * direction)) /
      (2.0 * step);
  EXPECT_NEAR(slope, -CentreOfInertiaMismatch(net, a).dot(direction), 1e-7);
}

TEST(TransientEnergy, KineticEnergyIsThatOfTheSpeedsAgainstTheirCentre) {
  const MachineNetwork net = ThreeMachines(true);
  const TransientEnergy energy(net, net.delta);
  EXPECT_NEAR(energy.Kinetic(Eigen::Vector3d::Constant(3.0)), 0.0, 1e-30);
  const Eigen::Vector3d omega(2.0, -1.0, 0.5);
  const double centre = net.m.dot(omega) / net.m.sum();
  double expected = 0.0;
  for (int i = 0; i < 3; ++i) expected += 0.5 * net.m(i) * (omega(i) - centre) * (omega(i) - centre);
  EXPECT_NEAR(energy.Kinetic(omega), expected, 1e-15);
  EXPECT_NEAR(energy.Kinetic((omega.array() + 4.0).matrix()), expected, 1e-14);
  // Two of the machines alone would have 1/2 M1 M2 / (M1 + M2) (w1 - w2)^2:
  // with three, the sum over pairs of M(i) M(j) (w(i) - w(j))^2 / (2 M_T).
  double pairs = 0.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      pairs += net.m(i) * net.m(j) * (omega(i) - omega(j)) * (omega(i) - omega(j));
    }
  }
  EXPECT_NEAR(energy.Kinetic(omega), pairs / (2.0 * net.m.sum()), 1e-15);
}

}  // namespace
}  // namespace kirvo
