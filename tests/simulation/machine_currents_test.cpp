// The machine currents summed several rows at once, and two solutions'
// currents summed together, must be the row-by-row currents bit for bit,
// for any admittances and any angles.
#include "simulation/machine_currents.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kirvo {
namespace {

// A random reduced matrix: parts of mixed sign over several decades, with
// the diagonal's usual dominance, and an exact zero now and then.
void RandomYkron(std::mt19937_64& random, int ng, Matrix& ykron) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> decade(-3, 2);
  std::uniform_int_distribution<int> one_in(0, 19);
  for (int j = 1; j <= ng; ++j) {
    for (int i = 1; i <= ng; ++i) {
      double re = mantissa(random) * std::pow(10.0, decade(random));
      double im = mantissa(random) * std::pow(10.0, decade(random));
      if (one_in(random) == 0) re = 0.0;
      if (i == j) im = -20.0 * std::fabs(im) - 1.0;
      ykron(i, j) = {re, im};
    }
  }
}

// The phasors as the integrator forms them, at angles that are usual, near
// a multiple of pi, or a runaway machine's (thousands of radians and more).
void RandomPhasors(std::mt19937_64& random, int ng, ComplexF* phasor) {
  std::uniform_real_distribution<double> magnitude(0.5, 1.6);
  std::uniform_real_distribution<double> usual(-3.5, 3.5);
  std::uniform_real_distribution<double> runaway(1.0e3, 1.0e7);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int j = 1; j <= ng; ++j) {
    double theta = usual(random);
    switch (kind(random)) {
      case 0: theta = runaway(random); break;
      case 1: theta = -runaway(random); break;
      case 2: theta = std::round(theta / kPi) * kPi + 1e-7 * usual(random); break;
      default: break;
    }
    const double e = magnitude(random);
    phasor[j] = {static_cast<float>(e * std::cos(theta)), static_cast<float>(e * std::sin(theta))};
  }
}

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The lanes this processor can run: the SSE2 pairs always, the AVX
// registers where it has them.
std::vector<CurrentLanes> LanesToTest() {
  std::vector<CurrentLanes> lanes = {CurrentLanes::kSse2};
  if (BestCurrentLanes() == CurrentLanes::kAvx) lanes.push_back(CurrentLanes::kAvx);
  return lanes;
}

class ComputeMachineCurrentsLanes : public ::testing::TestWithParam<CurrentLanes> {};

TEST_P(ComputeMachineCurrentsLanes, SeveralRowsAtOnceAreTheRowByRowSumsBitForBit) {
  std::mt19937_64 random(20261231);
  Matrix ykron;
  MachineCurrentRows rows;
  ComplexF phasor[kMaxGenerators + 1];
  ComplexF other_phasor[kMaxGenerators + 1];
  long states = 0;
  for (int ng = 1; ng <= kMaxGenerators; ++ng) {
    // The one-machine and the full case get most of the states.
    const int matrices = (ng == 1 || ng == kMaxGenerators) ? 400 : 100;
    for (int m = 0; m < matrices; ++m) {
      RandomYkron(random, ng, ykron);
      PrepareMachineCurrentRows(ykron, ng, rows, GetParam());
      for (int s = 0; s < 250; ++s, ++states) {
        RandomPhasors(random, ng, phasor);
        RandomPhasors(random, ng, other_phasor);
        ComplexF scalar[kMaxGenerators + 1];
        ComplexF other_scalar[kMaxGenerators + 1];
        ComplexF fast[kMaxGenerators + 1];
        ComplexF twice[kMaxGenerators + 1];
        ComplexF other_twice[kMaxGenerators + 1];
        ComputeMachineCurrentsScalar(ykron, ng, phasor, scalar);
        ComputeMachineCurrentsScalar(ykron, ng, other_phasor, other_scalar);
        ComputeMachineCurrents(rows, phasor, fast);
        // Two solutions at once: each as if alone.
        ComputeMachineCurrentsTwice(rows, phasor, twice, other_phasor, other_twice);
        for (int i = 1; i <= ng; ++i) {
          ASSERT_EQ(Bits(fast[i].re), Bits(scalar[i].re)) << "NG " << ng << " row " << i;
          ASSERT_EQ(Bits(fast[i].im), Bits(scalar[i].im)) << "NG " << ng << " row " << i;
          ASSERT_EQ(Bits(twice[i].re), Bits(scalar[i].re)) << "NG " << ng << " row " << i;
          ASSERT_EQ(Bits(twice[i].im), Bits(scalar[i].im)) << "NG " << ng << " row " << i;
          ASSERT_EQ(Bits(other_twice[i].re), Bits(other_scalar[i].re)) << "NG " << ng << " row " << i;
          ASSERT_EQ(Bits(other_twice[i].im), Bits(other_scalar[i].im)) << "NG " << ng << " row " << i;
        }
      }
    }
  }
  EXPECT_GE(states, 300000);
}

INSTANTIATE_TEST_SUITE_P(EveryLanes, ComputeMachineCurrentsLanes,
                         ::testing::ValuesIn(LanesToTest()),
                         [](const ::testing::TestParamInfo<CurrentLanes>& info) {
                           return info.param == CurrentLanes::kAvx ? "Avx" : "Sse2";
                         });

TEST(ComputeMachineCurrents, OneMachineIsItsAdmittanceTimesItsPhasorRoundedToSingle) {
  Matrix ykron;
  ykron(1, 1) = {0.8, -2.5};
  for (CurrentLanes lanes : LanesToTest()) {
    MachineCurrentRows rows;
    PrepareMachineCurrentRows(ykron, 1, rows, lanes);
    ComplexF phasor[2] = {{}, {1.0f, 0.5f}};
    ComplexF current[2];
    ComputeMachineCurrents(rows, phasor, current);
    EXPECT_EQ(current[1].re, static_cast<float>(0.8 * 1.0 - (-2.5) * 0.5));
    EXPECT_EQ(current[1].im, static_cast<float>(0.8 * 0.5 + (-2.5) * 1.0));
  }
}

}  // namespace
}  // namespace kirvo
