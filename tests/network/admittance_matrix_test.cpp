/*
 * Builds small cases in memory, stamps lines, transformers and generator reactances into their
 * admittance matrix, and compares the entries and stored link records with values worked out
 * separately in the tests. Stamps add to whatever the matrix already holds, so each test starts
 * from a fresh case in which the generators take the first node numbers and the buses follow.
 * Inputs are rounded to single precision before the double-precision arithmetic, and the expected
 * values repeat that rounding. The lookup of a bus node by name is checked as well.
 */
#include "network/admittance_matrix.h"

#include <cmath>

#include <gtest/gtest.h>

#include "network/network_fixture.h"

namespace kirvo {
namespace {

using testing::Distance;
using testing::MakeCase;
using testing::Minus;
using testing::Negated;
using testing::Plus;
using testing::Single;
using testing::TextbookQuotient;
using testing::Times;

// An absolute bound: for entries near 10, such as 1 / 0.1, it is only a few units in the last
// place of a double. Results that are exact in binary, or that must be copies of one another, are
// compared with EXPECT_EQ instead.
constexpr double kTight = 1e-14;

// The cells are 1-based (row, column) pairs. The scan covers all kMaxNodes rows and columns, not
// just the nodes of the case, so a stamp that strays to an unused node fails too. The comparison
// is exact because an untouched cell has had no arithmetic done on it.
void ExpectOnlyTheseNonZero(const CaseData& data, std::initializer_list<std::pair<int, int>> cells) {
  for (int i = 1; i <= kMaxNodes; ++i) {
    for (int j = 1; j <= kMaxNodes; ++j) {
      bool listed = false;
      for (auto [r, c] : cells) listed = listed || (r == i && c == j);
      if (!listed) {
        EXPECT_EQ(data.ybus(i, j), (ComplexD{0.0, 0.0})) << i << "," << j;
      }
    }
  }
}

TEST(FindBusNode, ComparesEveryBusAndTheLastMatchWins) {
  // Two generators take nodes 1 and 2, so the five buses are nodes 3 to 7 and NORTE stands at both
  // 3 and 5.
  auto data = MakeCase(2, {"NORTE", "SUR", "NORTE", " ESTE", "este"});
  data->node_name[1] = Name("SUR");  // a generator named like a bus is never found
  EXPECT_EQ(FindBusNode(*data, "NORTE"), 5);
  // Trailing blanks do not count, unlike leading ones.
  EXPECT_EQ(FindBusNode(*data, "NORTE   "), 5);
  EXPECT_EQ(FindBusNode(*data, "SUR"), 4);
  EXPECT_EQ(FindBusNode(*data, " ESTE"), 6);
  EXPECT_EQ(FindBusNode(*data, "ESTE"), 0);  // leading blanks count
  EXPECT_EQ(FindBusNode(*data, "este"), 7);  // case counts
  // Nodes count from 1, which leaves 0 free to mean that no bus matches.
  EXPECT_EQ(FindBusNode(*data, "OESTE"), 0);
}

TEST(StampLine, AddsThePiModelOfATwoBusLineAndFillsItsLink) {
  auto data = MakeCase(1, {"A", "B"});
  StampLine(*data, 1, 2, 3, 0.02, 0.1, 0.01, 0.3);

  const ComplexD z{Single(0.02), Single(0.1)};
  // About 1.923 - j9.615; with the half shunt 0.005 + j0.15 each diagonal comes to about 1.928 -
  // j9.465.
  const ComplexD y = TextbookQuotient({1.0, 0.0}, z);
  const ComplexD ysh{0.5 * Single(0.01), 0.5 * Single(0.3)};
  EXPECT_LT(Distance(data->ybus(2, 2), Plus(y, ysh)), kTight);
  EXPECT_LT(Distance(data->ybus(3, 3), Plus(y, ysh)), kTight);
  EXPECT_LT(Distance(data->ybus(2, 3), Negated(y)), kTight);
  EXPECT_EQ(data->ybus(2, 3), data->ybus(3, 2));
  ExpectOnlyTheseNonZero(*data, {{2, 2}, {3, 3}, {2, 3}, {3, 2}});

  const LinkEntry& link = data->links[1];
  EXPECT_EQ(link.from_name, "A");
  EXPECT_EQ(link.to_name, "B");
  EXPECT_EQ(link.z, z);
  EXPECT_EQ(link.from_shunt, ysh);
  EXPECT_EQ(link.to_shunt, ysh);
  EXPECT_LT(Distance(link.ys, y), kTight);
  // Exact, since the matrix must hold the link's own series admittance negated; only the
  // comparison with the separately computed quotient needs a tolerance.
  EXPECT_EQ(data->ybus(2, 3), Negated(link.ys));
  EXPECT_FALSE(link.open);
}

// The compiler must not merge the two side-by-side single-precision
// roundings of the shunt into one double computation: 0.2436 is not a
// single-precision number, so its rounding shows in the stored half shunt.
TEST(StampLine, KeepsTheSinglePrecisionRoundingOfBothShuntParts) {
  auto data = MakeCase(1, {"A", "B"});
  StampLine(*data, 1, 2, 3, 0.0, 0.5, 0.2436, 0.2436);
  const double half_single = 0.5 * static_cast<double>(0.2436f);
  // Guards the test itself: if both roundings gave the same number, the checks below could not
  // tell them apart.
  ASSERT_NE(half_single, 0.5 * 0.2436);
  EXPECT_EQ(data->links[1].from_shunt.re, half_single);
  EXPECT_EQ(data->links[1].from_shunt.im, half_single);
  EXPECT_EQ(data->links[1].to_shunt.re, half_single);
  EXPECT_EQ(data->links[1].to_shunt.im, half_single);
  // 1 / (j 0.5) = -2j exactly, so the diagonal is exactly -2j + shunt.
  EXPECT_EQ(data->ybus(2, 2), (ComplexD{0.0 + half_single, 0.0 + (-2.0 + half_single)}));
}

// In Y += y + ysh the two terms are added first: with Y = 1, y = ysh =
// 2^-53 (imaginary parts) the sum 2^-52 survives, one at a time it would not.
TEST(StampLine, AddsTheSeriesAndShuntTermsTogetherBeforeTheDiagonal) {
  auto data = MakeCase(1, {"A", "B"});
  StampLoad(*data, 2, {0.0, 1.0});
  // Powers of two pass through single precision unchanged, so both terms are exactly 2^-53. Added
  // alone, 1 + 2^-53 is a tie that rounds back to 1.
  const double x = -std::ldexp(1.0, 53);  // y = -1/(jx) ... = j 2^-53
  StampLine(*data, 1, 2, 3, 0.0, x, 0.0, std::ldexp(1.0, -52));
  EXPECT_EQ(data->links[1].ys.im, std::ldexp(1.0, -53));
  EXPECT_EQ(data->ybus(2, 2).im, 1.0 + std::ldexp(1.0, -52));
}

TEST(StampTransformer, RealRatioGivesOneOverZOnTheFromSideAndRSquaredOverZOnTheOther) {
  auto data = MakeCase(1, {"A", "B"});
  // N1 = 1.05, N2 blank: r = 1.05.
  StampTransformer(*data, 3, 2, 3, 0.01, 0.1, 1.05, 0.0, 0.0);

  const ComplexD z{Single(0.01), Single(0.1)};
  const double r = Single(1.05);
  const ComplexD y = TextbookQuotient({1.0, 0.0}, z);
  EXPECT_LT(Distance(data->ybus(2, 2), y), kTight);
  // With r = 1.05 this diagonal is 1.1025 y, while the from side keeps y and the off-diagonals are
  // -1.05 y.
  EXPECT_LT(Distance(data->ybus(3, 3), Times({r * r, 0.0}, y)), kTight);
  EXPECT_LT(Distance(data->ybus(2, 3), Times({-r, 0.0}, y)), kTight);
  EXPECT_EQ(data->ybus(2, 3), data->ybus(3, 2));
  ExpectOnlyTheseNonZero(*data, {{2, 2}, {3, 3}, {2, 3}, {3, 2}});

  const LinkEntry& link = data->links[3];
  EXPECT_EQ(link.from_name, "A");
  EXPECT_EQ(link.to_name, "B");
  EXPECT_EQ(link.z, z);
  // The ratio is recast as a pi circuit whose parts add up to the diagonals: 1.05 y - 0.05 y = y
  // on the from side, 1.05 y + 0.0525 y = 1.1025 y on the other.
  EXPECT_LT(Distance(link.from_shunt, Times({1.0 - r, 0.0}, y)), kTight);
  EXPECT_LT(Distance(link.to_shunt, Times({r * r - r, 0.0}, y)), kTight);
  EXPECT_LT(Distance(link.ys, Times({r, 0.0}, y)), kTight);
  EXPECT_FALSE(link.open);
}

TEST(StampTransformer, ComplexRatioEntersWithASquaredNotItsModulus) {
  auto data = MakeCase(1, {"A", "B"});
  StampTransformer(*data, 1, 2, 3, 0.0, 0.2, 1.1, 1.0, 30.0);

  const ComplexD z{Single(0.2 / 1000000.0), Single(0.2)};
  // The constant is pi rounded to single precision; the double-precision value would shift the
  // angle slightly.
  const double phi = 30.0 * 3.14159274101257324 / 180.0;
  // About 0.953 + j0.55, whose square is 0.605 + j1.048, whereas the squared modulus would be the
  // real number 1.21.
  const ComplexD a{Single(1.1 * std::cos(phi)), Single(1.1 * std::sin(phi))};
  const ComplexD y = TextbookQuotient({1.0, 0.0}, z);
  const ComplexD a_squared = Times(a, a);
  EXPECT_LT(Distance(data->ybus(2, 2), y), kTight);
  EXPECT_LT(Distance(data->ybus(3, 3), Times(a_squared, y)), kTight);
  EXPECT_LT(Distance(data->ybus(2, 3), Negated(Times(a, y))), kTight);
  // Neither off-diagonal takes the conjugate of a, so the matrix stays symmetric even with a phase
  // shift.
  EXPECT_EQ(data->ybus(2, 3), data->ybus(3, 2));

  const LinkEntry& link = data->links[1];
  EXPECT_EQ(link.z, z);
  EXPECT_LT(Distance(link.from_shunt, Times(Minus({1.0, 0.0}, a), y)), kTight);
  EXPECT_LT(Distance(link.to_shunt, Times(Minus(a_squared, a), y)), kTight);
  EXPECT_LT(Distance(link.ys, Times(a, y)), kTight);
  // The to side is not r^2 / Z: a a has an imaginary part.
  EXPECT_GT(Distance(data->ybus(3, 3), Times({1.21, 0.0}, y)), 0.1);
}

TEST(StampTransformer, BlankResistanceBecomesAMillionthOfTheReactance) {
  auto data = MakeCase(1, {"A", "B"});
  StampTransformer(*data, 1, 2, 3, 0.0, 0.25, 0.0, 0.0, 0.0);
  EXPECT_EQ(data->links[1].z, (ComplexD{Single(0.25 / 1000000.0), 0.25}));
  // Ratio 1: a line without shunt.
  EXPECT_EQ(data->links[1].from_shunt, (ComplexD{0.0, 0.0}));
  EXPECT_EQ(data->links[1].to_shunt.re, 0.0);
  EXPECT_LT(Distance(data->ybus(2, 2), TextbookQuotient({1.0, 0.0}, data->links[1].z)), kTight);
}

TEST(StampGeneratorLink, LinksTheInternalNodeToItsBusThroughMinusJOverXd) {
  auto data = MakeCase(2, {"A"});
  StampGeneratorLink(*data, 1, 3, 0.25);
  StampGeneratorLink(*data, 2, 3, 0.5);
  // Both reactances are powers of two, so the entries are exact: -j4 and -j2 on the internal
  // nodes, and their sum -j6 on the shared bus.
  EXPECT_EQ(data->ybus(1, 1), (ComplexD{0.0, -4.0}));
  EXPECT_EQ(data->ybus(2, 2), (ComplexD{0.0, -2.0}));
  EXPECT_EQ(data->ybus(3, 3), (ComplexD{0.0, -6.0}));
  EXPECT_EQ(data->ybus(1, 3), (ComplexD{0.0, 4.0}));
  EXPECT_EQ(data->ybus(3, 1), (ComplexD{0.0, 4.0}));
  EXPECT_EQ(data->ybus(2, 3), (ComplexD{0.0, 2.0}));
  EXPECT_EQ(data->ybus(3, 2), (ComplexD{0.0, 2.0}));
  ExpectOnlyTheseNonZero(*data, {{1, 1}, {2, 2}, {3, 3}, {1, 3}, {3, 1}, {2, 3}, {3, 2}});
}

TEST(StampGeneratorLink, UsesTheSinglePrecisionReactance) {
  auto data = MakeCase(1, {"A"});
  StampGeneratorLink(*data, 1, 2, 0.3);
  EXPECT_EQ(data->ybus(1, 1).im, -1.0 / Single(0.3));
  // Shows that the two precisions give different quotients here, so the equality above does depend
  // on the rounding.
  EXPECT_NE(data->ybus(1, 1).im, -1.0 / 0.3);
}

}  // namespace
}  // namespace kirvo
