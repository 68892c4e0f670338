// One machine against a machine of H = 99999.99 s over a lossless line (the
// UNAMAQ system): the electromechanical mode against the closed form of a
// machine on an infinite bus, derived here from the case's bus records.
//
//   E = V + j Xd' I,  I = (P - jQ)/conj(V)      at each machine's bus
//   X = Xd'(GEN) + X(line) + Xd'(RED)           the only path, no loads
//   K = |E1| |E2| cos(d1 - d2) / X              dPe/d delta of GEN
//   M = H / (pi f)
//   lambda^2 + (D/M) lambda + K/M = 0,  so without damping f = sqrt(K/M) / (2 pi)
//
// The second machine's inertia is finite, which moves the roots by a
// relative M1/(2 M2) = 2.5e-5: the closed form is met to 1e-4, and the
// two-machine form (1/M1 + 1/M2 in place of 1/M) to 1e-6.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>

#include "casedata/case_records.h"
#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"
#include "modes_fixture.h"

namespace kirvo {
namespace {

using testing::BusOf;
using testing::InternalVoltage;
using testing::ReadText;
using testing::SourcePath;

// UNAMAQ with GEN's damping set to d.
std::string CaseWithDamping(const std::string& d) {
  std::string text = ReadText(SourcePath("examples/UNAMAQ.EST"));
  const std::size_t at = text.find("\nGEN     MAQUINA");
  const std::size_t end = text.find('\n', at + 1);
  text.replace(at + 1, end - at - 1, testing::Record(2, {"GEN", "MAQUINA", "0.20", "5.00", d}));
  return text;
}

class SingleMachine : public ::testing::TestWithParam<const char*> {};

TEST_P(SingleMachine, ModeIsTheClosedFormOfAMachineOnAnInfiniteBus) {
  const std::string text = CaseWithDamping(GetParam());
  const double d = std::stod(GetParam());
  const std::complex<double> e1 = InternalVoltage(BusOf(text, "MAQUINA"), 0.20);
  const std::complex<double> e2 = InternalVoltage(BusOf(text, "INFINITA"), 0.05);
  const double k = std::abs(e1) * std::abs(e2) * std::cos(std::arg(e1) - std::arg(e2)) / 0.55;
  const double m1 = 5.0 / (std::numbers::pi * 50.0);
  const double m2 = 99999.99 / (std::numbers::pi * 50.0);

  const MachineNetwork machines = PrefaultMachines(text, "UNAMAQ.EST");
  const std::vector<ElectromechanicalMode> modes = ElectromechanicalModes(machines);
  ASSERT_EQ(modes.size(), 3u);  // the oscillation and the two roots of the rotation
  const ElectromechanicalMode& swing = modes[0];
  ASSERT_FALSE(swing.zero_mode);

  // lambda = -sigma + j w of lambda^2 + (D/M) lambda + K/M = 0
  const double sigma = d / (2.0 * m1);
  const std::complex<double> closed(-sigma, std::sqrt(k / m1 - sigma * sigma));
  EXPECT_LT(std::abs(swing.eigenvalue - closed), 1e-4 * std::abs(closed))
      << swing.eigenvalue << " against " << closed;
  ASSERT_TRUE(swing.damping_ratio.has_value());
  EXPECT_NEAR(*swing.damping_ratio, d / (2.0 * std::sqrt(k * m1)), 1e-4);
  if (d == 0.0) {
    const double f_infinite_bus = std::sqrt(k / m1) / (2.0 * std::numbers::pi);
    const double f_two_machines = std::sqrt(k * (1.0 / m1 + 1.0 / m2)) / (2.0 * std::numbers::pi);
    EXPECT_NEAR(swing.frequency_hz, f_infinite_bus, 1e-4 * f_infinite_bus);
    EXPECT_NEAR(swing.frequency_hz, f_two_machines, 1e-6 * f_two_machines);
    EXPECT_NEAR(swing.eigenvalue.real(), 0.0, 1e-9);
  }
  // GEN swings against a bus that hardly moves.
  EXPECT_EQ(machines.names[swing.participation[0].machine], "GEN");
  EXPECT_DOUBLE_EQ(swing.participation[0].factor, 1.0);
  EXPECT_LT(swing.participation[1].factor, 1e-3);

  // The rotation of both rotors: a double root at 0 without damping; with
  // GEN's damping alone, one root at 0 and the slow decay of the common
  // speed, near -D/(M1 + M2), which is not a rigid rotation.
  EXPECT_TRUE(modes[2].zero_mode);
  if (d == 0.0) {
    EXPECT_TRUE(modes[1].zero_mode);
  } else {
    EXPECT_FALSE(modes[1].zero_mode);
    EXPECT_EQ(modes[1].eigenvalue.imag(), 0.0);
    EXPECT_NEAR(modes[1].eigenvalue.real(), -d / (m1 + m2), 0.05 * d / (m1 + m2));
  }
  for (int z : {1, 2}) EXPECT_EQ(modes[z].frequency_hz, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Damping, SingleMachine, ::testing::Values("0.00", "0.05"));

TEST(LoneMachine, HasOnlyTheRotationAndTakesAllOfIt) {
  // UNAMAQ without RED: GEN feeds an open line, nothing holds its angle.
  std::string text = ReadText(SourcePath("examples/UNAMAQ.EST"));
  const std::size_t red = text.find("\nRED     ");
  text.erase(red + 1, text.find('\n', red + 1) - red);
  const std::size_t sizes = text.find("       2       1       0       2   50.00");
  ASSERT_NE(sizes, std::string::npos);
  text.replace(sizes, 32, "       2       1       0       1");
  const std::vector<ElectromechanicalMode> modes =
      ElectromechanicalModes(PrefaultMachines(text, "UNAMAQ.EST"));
  ASSERT_EQ(modes.size(), 2u);
  for (const ElectromechanicalMode& mode : modes) {
    EXPECT_TRUE(mode.zero_mode);
    EXPECT_FALSE(mode.damping_ratio.has_value());
    ASSERT_EQ(mode.participation.size(), 1u);
    EXPECT_EQ(mode.participation[0].factor, 1.0);
  }
}

}  // namespace
}  // namespace kirvo
