/*
 * Checks the elimination of nodes from an admittance matrix, from the last node down to the first
 * one after those kept. KronReduce works in place and returns 0, or the number of the node whose
 * pivot stopped it; its results are compared with hand values and with independent complex
 * arithmetic. ReduceWorkMatrix applies it to the work matrix of a case and turns a bad pivot into
 * a refusal, written to console and report before StudyStopped is thrown.
 */
#include "network/kron_reduction.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "network/network_fixture.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::Distance;
using testing::MakeCase;
using testing::MemoryStudy;
using testing::Minus;
using testing::TextbookQuotient;
using testing::Times;

// A full, unsymmetric matrix with distinct elements.
Matrix Sample(int n) {
  Matrix y;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // Mirrored elements differ, for example y(1,2) = 0.12 - j1.7 and y(2,1) = 0.21 - j0.4, so a
      // swap of row and column changes the result.
      y(i, j) = {0.1 * i + 0.01 * j, -1.0 * j + 0.3 * i};
    }
    // The diagonal is overwritten with larger values, such as 4.5 - j11 at node 3, which keep the
    // pivots well away from zero.
    y(i, i) = {1.5 + i, -8.0 - i};
  }
  return y;
}

TEST(KronReduce, LeavesTheMatrixUntouchedWhenNothingIsToBeEliminated) {
  // The third argument is the number of nodes to keep: 3 of 3 leaves nothing to eliminate, and
  // neither does 4, which lies beyond the order.
  for (int m : {3, 4}) {
    Matrix y = Sample(3);
    const Matrix before = y;
    EXPECT_EQ(KronReduce(y, 3, m), 0);
    EXPECT_EQ(y.elements, before.elements);
  }
}

TEST(KronReduce, OneBusBehindOneGeneratorByHand) {
  // Generator link -4j, bus load 2: Y = [[-4j, 4j], [4j, 2 - 4j]].
  Matrix y;
  y(1, 1) = {0.0, -4.0};
  y(1, 2) = {0.0, 4.0};
  y(2, 1) = {0.0, 4.0};
  y(2, 2) = {2.0, -4.0};
  ASSERT_EQ(KronReduce(y, 2, 1), 0);
  // -4j - (4j)(4j)/(2 - 4j) = -4j + 16 (2 + 4j)/20 = 1.6 - 0.8j.
  EXPECT_NEAR(y(1, 1).re, 1.6, 1e-15);
  EXPECT_NEAR(y(1, 1).im, -0.8, 1e-15);
  // Row and column of the pivot are not cleared.
  EXPECT_EQ(y(2, 2), (ComplexD{2.0, -4.0}));
  EXPECT_EQ(y(1, 2), (ComplexD{0.0, 4.0}));
}

TEST(KronReduce, UpdatesEveryElementWithoutAssumingSymmetry) {
  Matrix y = Sample(3);
  // The reduction overwrites its input, so the expected values need a copy of the elements as they
  // were.
  const Matrix original = y;
  ASSERT_EQ(KronReduce(y, 3, 2), 0);
  for (int j = 1; j <= 2; ++j) {
    for (int k = 1; k <= 2; ++k) {
      // Node 3 is the pivot, and the element loses y(j,3) y(3,k) / y(3,3). For j = k = 1 the two
      // factors are 0.13 - j2.7 and 0.31 - j0.1, so taking either one twice would show.
      const ComplexD expected = Minus(
          original(j, k), TextbookQuotient(Times(original(j, 3), original(3, k)), original(3, 3)));
      EXPECT_LT(Distance(y(j, k), expected), 1e-14) << j << "," << k;
    }
  }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(y(i, 3), original(i, 3));
    EXPECT_EQ(y(3, i), original(3, i));
  }
}

// Eliminating two buses must give the Schur complement A - B D^-1 C of the
// bus block D, computed here with the explicit 2 x 2 inverse.
TEST(KronReduce, TwoBusesGiveTheSchurComplementOfTheBusBlock) {
  Matrix y = Sample(4);
  const Matrix o = y;
  ASSERT_EQ(KronReduce(y, 4, 2), 0);
  const ComplexD det = Minus(Times(o(3, 3), o(4, 4)), Times(o(3, 4), o(4, 3)));
  auto inverse = [&](int r, int c) {  // (D^-1)(r, c), r, c in 3..4
    const ComplexD one{1.0, 0.0};
    // Inverting a 2 x 2 block swaps its diagonal elements, so (3,3) of the inverse takes o(4,4).
    if (r == 3 && c == 3) return TextbookQuotient(Times(one, o(4, 4)), det);
    if (r == 4 && c == 4) return TextbookQuotient(Times(one, o(3, 3)), det);
    // Off the diagonal the element keeps its place and changes sign.
    return TextbookQuotient(Times({-1.0, 0.0}, o(r, c)), det);
  };
  for (int j = 1; j <= 2; ++j) {
    for (int k = 1; k <= 2; ++k) {
      ComplexD sum{0.0, 0.0};
      for (int r = 3; r <= 4; ++r) {
        for (int c = 3; c <= 4; ++c) {
          sum = testing::Plus(sum, Times(Times(o(j, r), inverse(r, c)), o(c, k)));
        }
      }
      // KronReduce arrives here by two successive eliminations and the test by a determinant;
      // their rounding differs, and the limit is wider than for a single pivot.
      EXPECT_LT(Distance(y(j, k), Minus(o(j, k), sum)), 1e-13) << j << "," << k;
    }
  }
}

struct BadPivotCase {
  const char* what;
  ComplexD pivot;
};

TEST(KronReduce, StopsAtAPivotThatIsZeroOrNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BadPivotCase cases[] = {
      {"zero", {0.0, 0.0}},
      {"negative zero", {-0.0, 0.0}},
      {"infinite real part", {inf, -1.0}},
      {"infinite imaginary part", {1.0, -inf}},
      {"NaN", {nan, 1.0}},
  };
  for (const BadPivotCase& c : cases) {
    Matrix y = Sample(3);
    y(3, 3) = c.pivot;
    const Matrix before = y;
    // Elimination starts at the last node, so the spoiled pivot is the first one met and its
    // number comes back before anything is changed.
    EXPECT_EQ(KronReduce(y, 3, 1), 3) << c.what;
    // Bytes are compared because NaN is unequal to itself and -0 equals 0: a comparison by value
    // would fail on the first and overlook a lost sign in the second.
    EXPECT_EQ(std::memcmp(&y, &before, sizeof y), 0) << c.what;
  }
}

TEST(KronReduce, AZeroPivotLeftByAnEarlierEliminationIsFoundWhereItIsMet) {
  // Y(2,2) - Y(2,3) Y(3,2) / Y(3,3) = 1 - (1)(1)/1 = 0.
  Matrix y;
  y(1, 1) = {1.0, -1.0};
  y(2, 2) = {1.0, 0.0};
  y(2, 3) = {1.0, 0.0};
  y(3, 2) = {1.0, 0.0};
  y(3, 3) = {1.0, 0.0};
  // Node 3 is eliminated without trouble; the zero arises in y(2,2) and is reported as node 2,
  // with the matrix left partly reduced.
  EXPECT_EQ(KronReduce(y, 3, 1), 2);
  EXPECT_EQ(y(2, 2), (ComplexD{0.0, 0.0}));
}

TEST(ReduceWorkMatrix, RefusesTheCaseAtABadPivotNamingTheNode) {
  // One generator and two buses make AISLADA node 3. Its diagonal is not set below and stands at
  // zero, and it is the first pivot.
  auto data = MakeCase(1, {"CARGA", "AISLADA"});
  data->ywork(1, 1) = {0.0, -4.0};
  data->ywork(1, 2) = {0.0, 4.0};
  data->ywork(2, 1) = {0.0, 4.0};
  data->ywork(2, 2) = {0.5, -4.0};
  MemoryStudy study;
  // A record written beforehand shows that the refusal is appended to the report and does not
  // replace what it holds.
  study.report.PutRecord("ANTES");
  try {
    ReduceWorkMatrix(*data, study.units);
    FAIL() << "no refusal";
  } catch (const StudyStopped& stop) {
    EXPECT_EQ(stop.kind, StudyStopped::Kind::kRefused);
  }
  const std::string line =
      " *** CASO RECHAZADO: REDUCCION DE KRON: PIVOTE NULO O NO FINITO EN EL NUDO 3"
      " ('AISLADA'): Y(3,3) = 0.0000 / 0.0000\r\n";
  EXPECT_EQ(study.console.output(), line);
  EXPECT_EQ(study.report.output(), "ANTES\r\n" + line);
}

// The network of the hand calculation above, with the order and the number of nodes to keep now
// taken from the case.
TEST(ReduceWorkMatrix, ReducesAGoodMatrixQuietly) {
  auto data = MakeCase(1, {"A"});
  data->ywork(1, 1) = {0.0, -4.0};
  data->ywork(1, 2) = {0.0, 4.0};
  data->ywork(2, 1) = {0.0, 4.0};
  data->ywork(2, 2) = {2.0, -4.0};
  MemoryStudy study;
  ReduceWorkMatrix(*data, study.units);
  EXPECT_NEAR(data->ywork(1, 1).re, 1.6, 1e-15);
  EXPECT_EQ(study.report.output(), "");
  EXPECT_EQ(study.console.output(), "");
}

}  // namespace
}  // namespace kirvo
