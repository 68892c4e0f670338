// Ybus of the sparse engine against a dense one formed in the test from
// the MATPOWER rows by branch-incidence algebra (sparse_fixture.h), and the
// branch model's tap and phase shift against the circuit they stand for.
#include "sparse/bus_admittance.h"

#include <array>
#include <complex>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "sparse/matpower_network.h"
#include "sparse/sparse_error.h"
#include "sparse_fixture.h"

namespace kirvo {
namespace {

using Complex = std::complex<double>;

// Every element of the sparse matrix, and every element outside its
// pattern (which must be zero), against the dense one.
void ExpectSameMatrix(const BusAdmittance& y, const Eigen::MatrixXcd& dense) {
  const SparsePattern& p = y.layout.pattern;
  ASSERT_EQ(p.n, dense.rows());
  Eigen::MatrixXcd sparse = Eigen::MatrixXcd::Zero(p.n, p.n);
  for (int c = 0; c < p.n; ++c) {
    for (int s = p.column_start[c]; s < p.column_start[c + 1]; ++s) {
      sparse(p.row_index[s], c) = y.values[s];
    }
  }
  for (int i = 0; i < p.n; ++i) {
    for (int j = 0; j < p.n; ++j) {
      EXPECT_LE(std::abs(sparse(i, j) - dense(i, j)), 1e-12 * (1.0 + std::abs(dense(i, j))))
          << "Ybus(" << i << ", " << j << ")";
    }
  }
}

TEST(BusAdmittance, ExampleCasesMatchTheDenseMatrixOfTheirRows) {
  for (const std::string name : {"case9", "case39"}) {
    SCOPED_TRACE(name);
    const MatpowerCase mpc = testing::ExampleCase(name);
    const NetworkModel model = NetworkOfMatpowerCase(mpc);
    const EnergizedPart part = SelectEnergizedPart(model);
    ASSERT_EQ(part.node_count(), static_cast<int>(mpc.bus.rows.size()));
    ExpectSameMatrix(BuildBusAdmittance(model, part), testing::DenseYbus(mpc));
  }
}

// Two buses joined by one branch, nothing else.
NetworkModel OneBranch(const NetworkBranch& branch) {
  NetworkModel model{.name = "two", .base_mva = 100.0, .buses = {}, .branches = {branch},
                     .generators = {}};
  model.buses.push_back({.number = 1, .type = BusType::kReference});
  model.buses.push_back({.number = 2, .type = BusType::kPQ});
  model.generators.push_back({.bus = 1});
  return model;
}

// I = Ybus V at the nodes of a two-bus model.
std::array<Complex, 2> Currents(const BusAdmittance& y, Complex v1, Complex v2) {
  const SparsePattern& p = y.layout.pattern;
  const Complex v[2] = {v1, v2};
  std::array<Complex, 2> i{};
  for (int c = 0; c < 2; ++c) {
    for (int s = p.column_start[c]; s < p.column_start[c + 1]; ++s) {
      i[p.row_index[s]] += y.values[s] * v[c];
    }
  }
  return i;
}

// An ideal transformer of ratio t = TAP e^{j SHIFT} on the from side
// in series with a lossless reactance: when the from voltage is t times
// the to voltage, the series reactance sees no voltage and no current
// flows at either end.  With the ratio on the wrong side, or the shift
// turned the wrong way, currents flow.
TEST(BusAdmittance, TapAndShiftSitOnTheFromSide) {
  struct Ratio {
    double tap, shift;
  };
  for (const Ratio ratio : {Ratio{1.05, 0.0}, Ratio{1.0, 30.0}, Ratio{0.97, -12.5},
                            Ratio{0.0, 8.0}}) {
    SCOPED_TRACE(::testing::Message() << "TAP " << ratio.tap << " SHIFT " << ratio.shift);
    const NetworkModel model = OneBranch(
        {.from = 1, .to = 2, .r = 0.0, .x = 0.1, .b = 0.0, .tap = ratio.tap, .shift = ratio.shift});
    const BusAdmittance y = BuildBusAdmittance(model, SelectEnergizedPart(model));
    const double magnitude = ratio.tap == 0.0 ? 1.0 : ratio.tap;
    const Complex t = std::polar(magnitude, ratio.shift * std::numbers::pi / 180.0);
    const Complex v2 = std::polar(0.98, -0.3);
    const auto balanced = Currents(y, t * v2, v2);
    EXPECT_LT(std::abs(balanced[0]), 1e-13);
    EXPECT_LT(std::abs(balanced[1]), 1e-13);
    // One per unit more at the from side: the current of the reactance,
    // referred through the ratio, leaves the from bus and enters the to bus.
    const Complex i_series = (1.0 / t) / Complex(0.0, 0.1);  // (dV / t) / jx
    const auto driven = Currents(y, t * v2 + 1.0, v2);
    EXPECT_LT(std::abs(driven[0] - i_series / std::conj(t)), 1e-12);
    EXPECT_LT(std::abs(driven[1] + i_series), 1e-12);
  }
}

// Charging splits half and half, and the half on the from side is seen
// through the ratio: at V1 = t, V2 = 1, with no series voltage, the to bus
// draws j b/2 and the from bus j b/2 / conj(t).
TEST(BusAdmittance, ChargingHalvesSitEitherSideOfTheSeriesBranch) {
  const NetworkModel model =
      OneBranch({.from = 1, .to = 2, .r = 0.01, .x = 0.1, .b = 0.3, .tap = 1.1, .shift = 5.0});
  const BusAdmittance y = BuildBusAdmittance(model, SelectEnergizedPart(model));
  const Complex t = std::polar(1.1, 5.0 * std::numbers::pi / 180.0);
  const auto i = Currents(y, t, 1.0);
  EXPECT_LT(std::abs(i[1] - Complex(0.0, 0.15)), 1e-13);
  EXPECT_LT(std::abs(i[0] - Complex(0.0, 0.15) / std::conj(t)), 1e-13);
}

TEST(BusAdmittance, BusShuntIsItsMegawattsAndMegavarsOnTheBase) {
  NetworkModel model = OneBranch({.from = 1, .to = 2, .r = 0.0, .x = 0.1});
  model.buses[1].gs = 12.0;
  model.buses[1].bs = -30.0;
  const BusAdmittance y = BuildBusAdmittance(model, SelectEnergizedPart(model));
  const auto i = Currents(y, 1.0, 1.0);  // no series current
  EXPECT_LT(std::abs(i[1] - Complex(0.12, -0.30)), 1e-15);
  EXPECT_LT(std::abs(i[0]), 1e-15);
}

TEST(BusAdmittance, ZeroImpedanceBranchIsRefused) {
  const NetworkModel model = OneBranch({.from = 1, .to = 2, .r = 0.0, .x = 0.0});
  try {
    LayOutAdmittance(model, SelectEnergizedPart(model));
    FAIL() << "a branch of zero impedance was laid out";
  } catch (const SparseError& e) {
    EXPECT_STREQ(e.what(), "two: la rama 1 (1-2) tiene impedancia nula");
  }
}

}  // namespace
}  // namespace kirvo
