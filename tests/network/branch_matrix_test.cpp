// The matrix of a network's lines and transformers alone, as the study
// stamps it, and its refusal of a network the case record cannot hold.
#include "network/branch_matrix.h"

#include <gtest/gtest.h>

#include <complex>
#include <stdexcept>

#include "casedata/case_fields.h"

namespace kirvo {
namespace {

std::complex<double> At(const std::vector<ComplexD>& y, int buses, int i, int j) {
  const ComplexD e = y[static_cast<std::size_t>(i + j * buses)];
  return {e.re, e.im};
}

void ExpectClose(std::complex<double> got, std::complex<double> want) {
  EXPECT_NEAR(got.real(), want.real(), 1e-6 * std::abs(want) + 1e-12) << got << " " << want;
  EXPECT_NEAR(got.imag(), want.imag(), 1e-6 * std::abs(want) + 1e-12) << got << " " << want;
}

TEST(BranchAdmittanceMatrix, StampsLinesAndTransformersAtTheirBusesAndNothingElse) {
  // Bus 1 - line - bus 2 - transformer (ratio 1.1 on the bus 3 side) - bus 3;
  // bus 4 is tied to nothing.
  const std::vector<BranchRecord> branches = {
      {.transformer = false, .from = 1, .to = 2, .r = 0.01, .x = 0.1, .b_or_n2 = 0.2},
      {.transformer = true, .from = 2, .to = 3, .x = 0.2, .g_or_n1 = 1.1, .b_or_n2 = 1.0}};
  const std::vector<ComplexD> y = BranchAdmittanceMatrix(4, branches);
  ASSERT_EQ(y.size(), 16u);
  const std::complex<double> line = 1.0 / std::complex<double>(0.01, 0.1);
  const std::complex<double> shunt(0.0, 0.1);
  // A transformer without R gets X / 1e6.
  const std::complex<double> z(0.2e-6, 0.2);
  const double a = 1.1;
  ExpectClose(At(y, 4, 0, 0), line + shunt);
  ExpectClose(At(y, 4, 1, 1), line + shunt + 1.0 / z);
  ExpectClose(At(y, 4, 2, 2), a * a / z);
  ExpectClose(At(y, 4, 0, 1), -line);
  ExpectClose(At(y, 4, 1, 0), -line);
  ExpectClose(At(y, 4, 1, 2), -a / z);
  ExpectClose(At(y, 4, 2, 1), -a / z);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(At(y, 4, 3, i), std::complex<double>()) << i;
    EXPECT_EQ(At(y, 4, i, 3), std::complex<double>()) << i;
  }
  EXPECT_EQ(At(y, 4, 0, 2), std::complex<double>());
}

TEST(BranchAdmittanceMatrix, RefusesANetworkLargerThanTheCaseRecord) {
  EXPECT_THROW(BranchAdmittanceMatrix(kCaseFileLimits.nodes + 1, {}), std::length_error);
  const std::vector<BranchRecord> too_many(static_cast<std::size_t>(kCaseFileLimits.links) + 1,
                                           {.from = 1, .to = 2, .x = 0.1});
  EXPECT_THROW(BranchAdmittanceMatrix(2, too_many), std::length_error);
  EXPECT_NO_THROW(BranchAdmittanceMatrix(kCaseFileLimits.nodes, {}));
}

}  // namespace
}  // namespace kirvo
