#include "casedata/complex.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kirvo {
namespace {

struct QuotientCase {
  const char* what;
  ComplexD p;
  ComplexD q;
  ComplexD expected;
};

// Exact dyadic cases, each checked against p = q * result by hand.
TEST(ComplexQuotient, DividesOnBothBranches) {
  const QuotientCase cases[] = {
      {"|qi| > |qr|: 1 / (j 0.25) = -4j", {1.0, 0.0}, {0.0, 0.25}, {0.0, -4.0}},
      {"|qi| > |qr|: (2 + 4j) / (1 + 2j) = 2", {2.0, 4.0}, {1.0, 2.0}, {2.0, 0.0}},
      {"|qi| < |qr|: (3 + 1j) / (2 - 1j) = 1 + 1j", {3.0, 1.0}, {2.0, -1.0}, {1.0, 1.0}},
      {"|qi| < |qr|: 1 / 4 = 0.25", {1.0, 0.0}, {4.0, 0.0}, {0.25, 0.0}},
      {"tie: 1 / (1 + 1j) = 0.5 - 0.5j", {1.0, 0.0}, {1.0, 1.0}, {0.5, -0.5}},
  };
  for (const QuotientCase& c : cases) {
    const ComplexD r = ComplexQuotient(c.p, c.q);
    EXPECT_EQ(r.re, c.expected.re) << c.what;
    EXPECT_EQ(r.im, c.expected.im) << c.what;
  }
}

// With |qi| == |qr| the second branch is taken: s = qi/qr = -1,
// den = qr + qi s = -2, Re = (pr + pi s)/den = 0/-2 = -0.0.  The first
// branch would give +0.0 ((pr s + pi)/den = 0/2).  The sign shows in
// print as -0.0000.
TEST(ComplexQuotient, ATieOfTheDivisorsPartsTakesTheSecondBranch) {
  const ComplexD r = ComplexQuotient(ComplexD{1.0, 1.0}, ComplexD{-1.0, 1.0});
  EXPECT_EQ(r.re, 0.0);
  EXPECT_TRUE(std::signbit(r.re));
  EXPECT_EQ(r.im, -1.0);
}

TEST(ComplexQuotient, AZeroDivisorGivesNonFiniteParts) {
  const ComplexD r = ComplexQuotient(ComplexD{1.0, 0.0}, ComplexD{0.0, 0.0});
  EXPECT_FALSE(std::isfinite(r.re));
  EXPECT_FALSE(std::isfinite(r.im));
}

// Single operands: s, den and the numerators are formed in double and only
// the two results are rounded, so (0.1 + 0.1j) / (0.3 + 0.2j) gives the
// single-precision roundings of the exact quotient of the two single
// operands.  Working in single precision step by step would miss both
// parts by one unit in the last place.
TEST(ComplexQuotient, SinglePrecisionFormRoundsOnlyTheResult) {
  const ComplexF p{0.1f, 0.1f};
  const ComplexF q{0.3f, 0.2f};
  const ComplexF r = ComplexQuotient(p, q);

  const long double pr = p.re, pi = p.im, qr = q.re, qi = q.im;
  const long double d = qr * qr + qi * qi;
  EXPECT_EQ(r.re, static_cast<float>((pr * qr + pi * qi) / d));
  EXPECT_EQ(r.im, static_cast<float>((pi * qr - pr * qi) / d));

  const float s = q.im / q.re;
  const float den = q.re + q.im * s;
  const float single_re = (p.re + p.im * s) / den;
  const float single_im = (p.im - p.re * s) / den;
  EXPECT_NE(r.re, single_re);
  EXPECT_NE(r.im, single_im);
}

}  // namespace
}  // namespace kirvo
