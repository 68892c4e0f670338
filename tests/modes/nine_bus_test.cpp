// The WSCC 9-bus system (tests/data/modos9/, written by
// tools/make_modes_data.py): every root of the linearised swing equations
// against those computed independently by tools/modes.py (numpy: its own
// Kron reduction, K by central differences, numpy.linalg.eig), for the
// prefault network and for the fault period's network, undamped and damped.
//
// The fault period starts after ten steps of the normal configuration, which
// leave the angles at the prefault equilibrium (to the single precision of
// the study's powers); the reference takes the initial angles.  Roots near
// zero (the rotation, and a machine cut off by the solid fault at its
// terminal bus) are set by rounding and by the reference's difference step:
// they agree to 2e-4 absolute; every other root to 1e-6 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"
#include "modes_fixture.h"

namespace kirvo {
namespace {

using testing::AllRoots;
using testing::ReadReferenceRoots;
using testing::ReadText;
using testing::ReferenceRoot;
using testing::SourcePath;

struct NineBusCase {
  const char* file;
  int state;  // 0: prefault
  const char* reference;
  int zero_modes;
};

class NineBus : public ::testing::TestWithParam<NineBusCase> {};

TEST_P(NineBus, RootsAgreeWithTheIndependentEigenvalues) {
  const NineBusCase& c = GetParam();
  const std::string text = ReadText(SourcePath(std::string("tests/data/modos9/") + c.file));
  ASSERT_FALSE(text.empty()) << c.file;
  const MachineNetwork machines = c.state == 0
                                      ? PrefaultMachines(text, c.file)
                                      : StateAtPeriodStart(text, c.file, c.state).machines;
  const std::vector<ElectromechanicalMode> modes = ElectromechanicalModes(machines);
  std::vector<std::complex<double>> roots = AllRoots(modes);
  std::vector<ReferenceRoot> reference =
      ReadReferenceRoots(SourcePath(std::string("tests/data/modos9/") + c.reference));
  ASSERT_EQ(reference.size(), 6u);
  ASSERT_EQ(roots.size(), reference.size());

  // Each reference root takes the nearest root of the program not yet taken.
  double worst_relative = 0.0;
  for (const ReferenceRoot& ref : reference) {
    auto nearest = std::min_element(roots.begin(), roots.end(), [&](auto a, auto b) {
      return std::abs(a - ref.value) < std::abs(b - ref.value);
    });
    const double gap = std::abs(*nearest - ref.value);
    if (std::abs(ref.value) < 1e-3) {
      EXPECT_LT(gap, 2e-4) << c.file << " root " << ref.value << " got " << *nearest;
    } else {
      EXPECT_LT(gap, 1e-6 * std::abs(ref.value)) << c.file << " root " << ref.value << " got "
                                                 << *nearest;
      worst_relative = std::max(worst_relative, gap / std::abs(ref.value));
    }
    roots.erase(nearest);
  }
  RecordProperty("worst_relative_gap", std::to_string(worst_relative));

  // Frequencies and damping ratios of the oscillatory modes as the
  // reference's, and the zero modes counted.
  int zero = 0;
  for (const ElectromechanicalMode& mode : modes) {
    zero += mode.zero_mode;
    if (mode.zero_mode || mode.frequency_hz < 0.01) continue;
    const ReferenceRoot& ref = *std::min_element(
        reference.begin(), reference.end(), [&](const ReferenceRoot& a, const ReferenceRoot& b) {
          return std::abs(a.value - mode.eigenvalue) < std::abs(b.value - mode.eigenvalue);
        });
    EXPECT_NEAR(mode.frequency_hz, ref.frequency_hz, 1e-6 * ref.frequency_hz) << c.file;
    ASSERT_TRUE(mode.damping_ratio.has_value());
    EXPECT_NEAR(*mode.damping_ratio, ref.damping_ratio, 1e-6) << c.file;
  }
  EXPECT_EQ(zero, c.zero_modes) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NineBus,
    ::testing::Values(NineBusCase{"MODOS9.EST", 0, "modes.txt", 2},
                      NineBusCase{"MODOS9D.EST", 0, "modes_D.txt", 1},
                      NineBusCase{"MODOS9.EST", 2, "modes_falla.txt", 2},
                      NineBusCase{"MODOS9D.EST", 2, "modes_D_falla.txt", 1}));

TEST(NineBus, UndampedModesAreTheTextbookSwingModes) {
  // The classical-model WSCC system swings at about 2.13 Hz (machine 3
  // against the others) and 1.38 Hz (machine 2 against machine 1).
  const std::string text = ReadText(SourcePath("tests/data/modos9/MODOS9.EST"));
  const MachineNetwork machines = PrefaultMachines(text, "MODOS9.EST");
  const std::vector<ElectromechanicalMode> modes = ElectromechanicalModes(machines);
  ASSERT_GE(modes.size(), 2u);
  EXPECT_NEAR(modes[0].frequency_hz, 2.13, 0.01);
  EXPECT_EQ(machines.names[modes[0].participation[0].machine], "MAQ_3");
  EXPECT_NEAR(modes[1].frequency_hz, 1.38, 0.01);
  EXPECT_EQ(machines.names[modes[1].participation[0].machine], "MAQ_2");
}

}  // namespace
}  // namespace kirvo
