// I and F fields and the list-directed layout, value by value.
#include "recordio/numeric_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kirvo {
namespace {

std::string Fixed(double value, int width, int decimals) {
  std::string out(static_cast<std::size_t>(width), '?');
  EditFixed(value, width, decimals, out.data());
  return out;
}

std::string Integer(std::int32_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '?');
  EditInteger(value, width, out.data());
  return out;
}

std::string ListReal(double value) {
  std::string out(kListRealWidth + 1, '?');
  EXPECT_EQ(EditListReal(value, out.data()), kListRealWidth);
  EXPECT_EQ(out.back(), '?') << "wrote past the field";
  out.pop_back();
  return out;
}

struct FixedCase {
  int width;
  int decimals;
  double value;
  const char* expected;
};

// Each expectation follows from the exact binary value: the comment gives
// the relevant digits of the stored double where it is not exact.
TEST(FixedEdit, RoundsTheExactValueHalfAwayFromZero) {
  const FixedCase cases[] = {
      {7, 2, 2.125, "   2.13"},    // exact half: 2.125 = 17/8
      {7, 2, -2.125, "  -2.13"},
      {7, 2, 2.135, "   2.13"},    // 2.13499999999999978...
      {7, 2, 0.125, "   0.13"},    // exact half
      {5, 1, 0.25, "  0.3"},       // exact half; ties-to-even would give 0.2
      {5, 1, 0.75, "  0.8"},
      {6, 3, 1.0625, " 1.063"},    // exact half; even would give 1.062
      {5, 1, 0.95, "  0.9"},       // 0.94999999999999995559...
      {5, 1, 9.96, " 10.0"},
      {5, 0, 9.5, "  10."},        // half with a carry into a new digit
      {4, 0, -0.5, " -1."},
      {5, 0, 0.4, "   0."},
      {8, 4, 99.99995, " 99.9999"},  // 99.99994999999999834...
      {8, 4, 99.99996, "100.0000"},
      {10, 4, 12345.0, "12345.0000"},
      {8, 3, 0.0, "   0.000"},
      {8, 4, 4.9406564584124654e-324, "  0.0000"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected)
        << "F" << c.width << "." << c.decimals << " of " << c.value;
  }
}

TEST(FixedEdit, WideFieldsAndManyDecimalsRoundTheSameWay) {
  // Nine or more integer digits, or more than nine decimals: the exact
  // halves here are k / 2^(d+1) with k odd, as in the narrow fields.
  const FixedCase cases[] = {
      {25, 12, std::ldexp(1.0, -13), "           0.000122070313"},  // 0.0001220703125
      {20, 2, 1e15 + 0.125, " 1000000000000000.13"},
      {20, 2, -(1e15 + 0.125), "-1000000000000000.13"},
      {15, 3, 1e9 + 0.0625, " 1000000000.063"},
      {15, 0, 9999999999.5, "   10000000000."},  // half with a carry
      {22, 2, std::ldexp(1.0, 60), "1152921504606846976.00"},
      {12, 10, 0.5, "0.5000000000"},
      {12, 10, -0.5, "-.5000000000"},
      {13, 10, 1e9, "*************"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected)
        << "F" << c.width << "." << c.decimals << " of " << c.value;
  }
}

TEST(FixedEdit, IntegerDigitsAndSignFillTheFieldExactlyOrOverflowIt) {
  // The integer part is edited right to left into what the decimals leave
  // of the field: one column short, for a digit or for the sign, is
  // asterisks.  Values of nine decimals above 4.294967295 scale past 32
  // bits.
  const FixedCase cases[] = {
      {6, 1, 1234.54, "1234.5"},   // 1234.53999999999996362...
      {5, 1, 1234.54, "*****"},
      {7, 1, -1234.54, "-1234.5"},
      {6, 1, -1234.54, "******"},  // the sign has no column left
      {6, 0, 9999.5, "10000."},    // exact half, carry into a fifth digit
      {5, 0, 9999.5, "*****"},
      {4, 1, 9.94, " 9.9"},        // 9.93999999999999950262...
      {3, 1, 9.96, "***"},         // 10.0 needs 4
      {11, 9, -0.5, "-.500000000"},
      {12, 9, 4.294967295, " 4.294967295"},
      {12, 9, 4.294967296, " 4.294967296"},
      {14, 9, -123.25, "-123.250000000"},
      {13, 9, -123.25, "*************"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected)
        << "F" << c.width << "." << c.decimals << " of " << c.value;
  }
}

TEST(FixedEdit, SingleAndDoubleNearestToAHalfRoundApart) {
  // The double nearest 0.00005 lies just above the half, the float just
  // below it; both are edited from their exact values.  The sign of
  // x * 20000 - 1, computed exactly by fma, says on which side x lies.
  ASSERT_GT(std::fma(0.00005, 20000.0, -1.0), 0.0);
  ASSERT_LT(std::fma(static_cast<double>(0.00005f), 20000.0, -1.0), 0.0);
  EXPECT_EQ(Fixed(0.00005, 8, 4), "  0.0001");
  EXPECT_EQ(Fixed(static_cast<double>(0.00005f), 8, 4), "  0.0000");
}

TEST(FixedEdit, NegativeValueThatRoundsToZeroKeepsItsSign) {
  const FixedCase cases[] = {
      {8, 4, -0.00004, " -0.0000"},
      {8, 4, -0.0, " -0.0000"},
      {5, 1, -0.04, " -0.0"},
      {7, 5, -0.000004, "-.00000"},  // the 0 does not fit with the sign
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected) << c.value;
  }
}

TEST(FixedEdit, ZeroBeforeThePointOnlyWhenItFits) {
  const FixedCase cases[] = {
      {7, 5, -0.25, "-.25000"},
      {7, 5, 0.25, "0.25000"},
      {4, 3, 0.5, ".500"},
      {4, 3, -0.5, "****"},  // "-.500" needs 5
      {5, 3, -0.5, "-.500"},
      {6, 3, -0.5, "-0.500"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected) << c.value;
  }
}

TEST(FixedEdit, TooWideValuesFillTheFieldWithAsterisks) {
  const FixedCase cases[] = {
      {8, 4, -100.0, "********"},
      {8, 4, 1000.0, "********"},
      {8, 4, 999.99995, "********"},  // 999.99995000000001255... -> 1000.0000
      {8, 4, -99.99996, "********"},  // -100.0000
      {6, 3, 99.9996, "******"},      // 100.000
      {6, 3, 99.9995, "99.999"},      // 99.99949999999999761...
      {10, 4, 1e300, "**********"},
      {5, 1, -1e22, "*****"},
      {9, 3, -12345.6785, "*********"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected) << c.value;
  }
}

TEST(FixedEdit, NonFiniteValuesAsFarAsTheFieldHoldsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FixedCase cases[] = {
      {8, 3, nan, "     NaN"}, {3, 1, nan, "NaN"},       {2, 1, nan, "**"},
      {8, 3, inf, "Infinity"}, {10, 4, inf, "  Infinity"}, {7, 2, inf, "    Inf"},
      {3, 1, inf, "Inf"},      {2, 0, inf, "**"},        {9, 3, -inf, "-Infinity"},
      {8, 3, -inf, "    -Inf"}, {4, 1, -inf, "-Inf"},    {3, 1, -inf, "***"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected)
        << "F" << c.width << "." << c.decimals << " of " << c.value;
  }
}

TEST(IntegerEdit, RightJustifiedOrAsterisks) {
  struct Case {
    std::int32_t value;
    int width;
    const char* expected;
  } const cases[] = {
      {3, 1, "3"},
      {10, 1, "*"},
      {100, 2, "**"},
      {-9, 2, "-9"},
      {-10, 2, "**"},
      {0, 3, "  0"},
      {12, 8, "      12"},
      {-2147483647 - 1, 5, "*****"},
      {-2147483647 - 1, 11, "-2147483648"},
      {2147483647, 12, "  2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Integer(c.value, c.width), c.expected) << "I" << c.width << " of " << c.value;
  }
}

TEST(ListDirectedEdit, IntegersTakeElevenColumns) {
  char out[kListIntegerWidth];
  EXPECT_EQ(EditListInteger(1, out), kListIntegerWidth);
  EXPECT_EQ(std::string(out, kListIntegerWidth), "          1");
  EditListInteger(-2147483647 - 1, out);
  EXPECT_EQ(std::string(out, kListIntegerWidth), "-2147483648");
}

TEST(ListDirectedEdit, FixedFormFromOneTenthUpToTenToTheSeventeenth) {
  struct Case {
    double value;
    const char* expected;
  } const cases[] = {
      {12.5, "  12.500000000000000     "},
      {-12.5, " -12.500000000000000     "},
      {0.1, " 0.10000000000000001     "},  // 0.1000000000000000055511...
      {-0.1, "-0.10000000000000001     "},
      {123.0, "  123.00000000000000     "},
      {1.0, "  1.0000000000000000     "},
      {0.5, " 0.50000000000000000     "},
      {99999999999999984.0, "  99999999999999984.     "},  // largest double below 1e17
      {1e16, "  10000000000000000.     "},
  };
  for (const Case& c : cases) EXPECT_EQ(ListReal(c.value), c.expected) << c.value;
}

TEST(ListDirectedEdit, ExponentFormOutsideThatRangeAndForZero) {
  struct Case {
    double value;
    const char* expected;
  } const cases[] = {
      {0.0, "  0.0000000000000000E+000"},
      {-0.0, " -0.0000000000000000E+000"},
      {1e-5, "  1.0000000000000001E-005"},   // 1.00000000000000008180...e-05
      {-1e-5, " -1.0000000000000001E-005"},
      {1e17, "  1.0000000000000000E+017"},
      {1e300, "  1.0000000000000001E+300"},  // 1.00000000000000005250...e300
      {0.09999999999999999, "  9.9999999999999992E-002"},  // the double below 0.1
      {4.9406564584124654e-324, "  4.9406564584124654E-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListReal(c.value), c.expected) << c.value;
}

TEST(ListDirectedEdit, SeventeenDigitHalvesGoToEven) {
  // 1 + 2^-17 = 1.00000762939453125 exactly: 18 significant digits ending
  // in 5.  The common runtimes (and gfortran) round such halves to even.
  EXPECT_EQ(ListReal(1.0 + std::ldexp(1.0, -17)), "  1.0000076293945312     ");
}

}  // namespace
}  // namespace kirvo
