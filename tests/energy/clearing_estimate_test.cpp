// The estimate from a fault-on trajectory given in closed form: two
// machines over a lossless reactance, a solid fault that takes all their
// electrical power, so that each rotor moves at constant acceleration.  The
// estimate must meet the equal-area critical clearing time to the
// interpolation between samples, and say why when there is none.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "energy/clearing_estimate.h"

namespace kirvo {
namespace {

constexpr double kX = 0.55, kE1 = 1.04, kE2 = 1.0, kPm = 0.9;
constexpr double kM1 = 0.0318, kM2 = 50.0;

MachineNetwork TwoMachines() {
  MachineNetwork net;
  net.names = {"GEN", "RED"};
  net.ykron.resize(2, 2);
  const std::complex<double> y(0.0, 1.0 / kX);
  net.ykron << -y, y, y, -y;
  net.e = Eigen::Vector2d(kE1, kE2);
  net.m = Eigen::Vector2d(kM1, kM2);
  net.d = Eigen::Vector2d::Zero();
  net.pmec = Eigen::Vector2d(kPm, -kPm);
  const double d0 = std::asin(kPm * kX / (kE1 * kE2));
  net.delta = Eigen::Vector2d(d0, 0.0);
  net.f = 50.0;
  return net;
}

// Samples every h from 0 to `last`: delta = delta0 + a t^2 / 2, omega = a t
// with a = PMEC / M, and an extra speed w0 on GEN from the start.
FaultOnTrajectory Sustained(const MachineNetwork& net, double h, double last, double w0 = 0.0) {
  FaultOnTrajectory trajectory;
  const Eigen::Index count = static_cast<Eigen::Index>(std::llround(last / h)) + 1;
  trajectory.Reserve(2, count);
  for (Eigen::Index k = 0; k < count; ++k) {
    const double t = static_cast<double>(k) * h;
    trajectory.t(k) = t;
    for (int i = 0; i < 2; ++i) {
      const double a = net.pmec(i) / net.m(i);
      trajectory.delta(i, k) = net.delta(i) + 0.5 * a * t * t + (i == 0 ? w0 * t : 0.0);
      trajectory.omega(i, k) = a * t + (i == 0 ? w0 : 0.0);
    }
  }
  trajectory.samples = count;
  return trajectory;
}

TEST(EnergyEstimate, MeetsTheEqualAreaTimeOfAClosedFormTrajectory) {
  const MachineNetwork net = TwoMachines();
  const double pmax = kE1 * kE2 / kX;
  const double d0 = net.delta(0);
  const double du = std::numbers::pi - d0;
  const double dc = std::acos((kPm * (du - d0) + pmax * std::cos(du)) / pmax);
  const double m = kM1 * kM2 / (kM1 + kM2);
  const double tc = std::sqrt(2.0 * m * (dc - d0) / kPm);
  for (double h : {0.001, 0.01}) {
    const EnergyEstimate e = EstimateClearingByEnergy(net, net.delta, Sustained(net, h, 1.0));
    ASSERT_TRUE(e.clearing_time.has_value()) << e.missing;
    EXPECT_NEAR(*e.clearing_time, tc, h * h) << "h " << h;
    EXPECT_NEAR(*e.exit_time, std::sqrt(2.0 * m * (du - d0) / kPm), 0.05 * h) << "h " << h;
  }
}

TEST(EnergyEstimate, SaysWhyThereIsNone) {
  const MachineNetwork net = TwoMachines();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    FaultOnTrajectory trajectory;
    const char* missing;
  };
  FaultOnTrajectory broken = Sustained(net, 0.001, 1.0);
  broken.delta(0, 200) = nan;  // before the exit point, about 0.39 s
  FaultOnTrajectory short_one = Sustained(net, 0.001, 0.001);
  Case cases[] = {
      {"fault too short for an exit point", Sustained(net, 0.001, 0.3), "no alcanza un maximo"},
      {"a state that is not a number", broken, "no alcanza un maximo"},
      {"two samples", short_one, "menos de dos pasos"},
      {"beyond the critical energy at once", Sustained(net, 0.001, 1.0, 20.0),
       "ya alcanza el valor critico"},
  };
  for (const Case& c : cases) {
    const EnergyEstimate e = EstimateClearingByEnergy(net, net.delta, c.trajectory);
    EXPECT_FALSE(e.clearing_time.has_value()) << c.what;
    EXPECT_TRUE(e.equilibrium_converged) << c.what;
    EXPECT_NE(e.missing.find(c.missing), std::string::npos) << c.what << ": " << e.missing;
  }
  // Newton's method started next to the unstable equilibrium pi - d0
  // converges to it.
  const Eigen::Vector2d near_unstable(std::numbers::pi - net.delta(0) + 0.05, 0.0);
  const EnergyEstimate unstable =
      EstimateClearingByEnergy(net, near_unstable, Sustained(net, 0.001, 1.0));
  EXPECT_TRUE(unstable.equilibrium_converged);
  EXPECT_FALSE(unstable.clearing_time.has_value());
  EXPECT_NE(unstable.missing.find("no es estable"), std::string::npos) << unstable.missing;

  // Shaft power no network can carry: no equilibrium.
  MachineNetwork overloaded = net;
  overloaded.pmec = Eigen::Vector2d(2.5, -2.5);
  const EnergyEstimate e = EstimateClearingByEnergy(overloaded, net.delta, Sustained(net, 0.001, 1.0));
  EXPECT_FALSE(e.equilibrium_converged);
  EXPECT_FALSE(e.clearing_time.has_value());
  EXPECT_NE(e.missing.find("Newton no converge"), std::string::npos) << e.missing;

  // The machines cut apart: no power depends on the angles, so Newton's
  // first step has a singular matrix.
  MachineNetwork apart = net;
  apart.ykron(0, 1) = apart.ykron(1, 0) = 0.0;
  const EnergyEstimate cut = EstimateClearingByEnergy(apart, net.delta, Sustained(net, 0.001, 1.0));
  EXPECT_FALSE(cut.clearing_time.has_value());
  EXPECT_NE(cut.missing.find("Newton no converge al equilibrio estable de la red de posfalla "
                             "(matriz singular tras 0 iteraciones"),
            std::string::npos)
      << cut.missing;
}

}  // namespace
}  // namespace kirvo
