// I, F and A fields read with null blanks.
#include "recordio/field_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kirvo {
namespace {

// Blanks drop out wherever they stand, so "1 2     " reads as 12 and "  -  5  " as -5. A field
// left without a digit, whether empty, all blank or a lone sign, gives 0 and still succeeds.
TEST(IntegerField, BlanksAnywhereAreSkipped) {
  struct Case {
    const char* field;
    std::int32_t expected;
  } const cases[] = {
      {"      12", 12},   {"12      ", 12}, {"1 2     ", 12}, {"        ", 0},
      {"", 0},            {"  -  5  ", -5}, {"+12", 12},      {"+", 0},
      {"-", 0},           {"-0", 0},        {"00000007", 7},
      {"2147483647", 2147483647},           {"-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a read that reports kOk without storing its result cannot pass.
    std::int32_t value = -99;
    EXPECT_EQ(ReadIntegerField(c.field, value), FieldStatus::kOk) << "'" << c.field << "'";
    EXPECT_EQ(value, c.expected) << "'" << c.field << "'";
  }
}

// Only the blank is skipped; a tab is a bad character like a letter. The first two overflow rows
// lie one step past each end of the 32-bit range, next to the two limits that the test above
// accepts.
TEST(IntegerField, OtherCharactersAndOutOfRangeValuesFail) {
  struct Case {
    const char* field;
    FieldStatus expected;
  } const cases[] = {
      {"1A      ", FieldStatus::kBadInteger},
      {"1-2", FieldStatus::kBadInteger},
      {"--1", FieldStatus::kBadInteger},
      {"1.0", FieldStatus::kBadInteger},
      {"1E2", FieldStatus::kBadInteger},
      {"\t1", FieldStatus::kBadInteger},
      {"99999999999A", FieldStatus::kBadInteger},  // a bad character outranks the size
      {"2147483648", FieldStatus::kIntegerOverflow},
      {"-2147483649", FieldStatus::kIntegerOverflow},
      {"99999999999999999999", FieldStatus::kIntegerOverflow},
  };
  for (const Case& c : cases) {
    std::int32_t value = -99;
    EXPECT_EQ(ReadIntegerField(c.field, value), c.expected) << "'" << c.field << "'";
    EXPECT_EQ(value, -99) << "a failed read leaves the item alone";
  }
}

// EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
TEST(IntegerField, FailureReasonsAreTheRuntimeTexts) {
  EXPECT_STREQ(FieldFailureReason(FieldStatus::kBadInteger), "Bad value during integer read");
  EXPECT_STREQ(FieldFailureReason(FieldStatus::kIntegerOverflow),
               "Value overflowed during integer read");
  EXPECT_STREQ(FieldFailureReason(FieldStatus::kBadReal), "Bad value during floating point read");
}

struct RealCase {
  const char* field;
  // The d of Fw.d: it scales the digits only when the field has no point, so with d = 2 "1234" is
  // 12.34 but "1234." is 1234.
  int decimals;
  double expected;
};

// Expected values are the compiler's own (correctly rounded) conversions
// of the decimal numbers the fields denote.
TEST(RealField, PointImpliedDecimalsAndExponents) {
  const RealCase cases[] = {
      {"  1.5   ", 4, 1.5},
      {"15000   ", 4, 1.5},      // no point: four implied decimals
      {"        ", 4, 0.0},
      {"", 2, 0.0},
      {"    1234", 2, 12.34},
      {"1 2 3 4", 2, 12.34},
      {"   1234.", 2, 1234.0},   // a point overrides d
      {"1234E2", 2, 1234.0},     // 12.34E2
      {"12+3", 2, 120.0},        // 0.12 * 10^3
      {"12-3", 2, 0.00012},
      {"12d-1", 2, 0.012},
      {"1.2e3", 2, 1200.0},
      {"1.2E+3", 2, 1200.0},
      {"1.2D 3", 2, 1200.0},
      {"1.5 E-2", 2, 0.015},
      {" -.5d0", 2, -0.5},
      {"+.25", 2, 0.25},
      {"  .", 2, 0.0},
      {"E5", 2, 0.0},            // no mantissa digit: zero, whatever the exponent
      {"--1", 2, 0.0},           // minus, no mantissa, exponent -1
      {"0.1", 0, 0.1},
      {"123456789", 0, 123456789.0},
      {"000000.00000125", 3, 0.00000125},
  };
  for (const RealCase& c : cases) {
    double value = -99.0;
    EXPECT_EQ(ReadRealField(c.field, c.decimals, value), FieldStatus::kOk)
        << "'" << c.field << "'";
    // The comparison is exact, so a result one ulp off fails. Implied decimals and exponent
    // therefore have to act as one power of ten: "12-3" with d = 2 is 12 * 10^-5 = 0.00012, and
    // rounding 0.12 first and scaling it afterwards could end on a neighbouring double.
    EXPECT_EQ(value, c.expected) << "'" << c.field << "' with d = " << c.decimals;
  }
}

// The two strings differ only in the last digit, the 54th after the point. A reader that cuts the
// digits at 17 or 19 places sees the same number twice and must get one of the two results wrong.
TEST(RealField, ConversionIsCorrectlyRoundedOnLongDigitStrings) {
  // 1 + 2^-53 is the exact half between 1 and the next double: it goes to
  // even (1.0); a digit more above the half goes up.
  const double next = std::nextafter(1.0, 2.0);
  double value = 0.0;
  ASSERT_EQ(ReadRealField("1.00000000000000011102230246251565404236316680908203125", 0, value),
            FieldStatus::kOk);
  EXPECT_EQ(value, 1.0);
  ASSERT_EQ(ReadRealField("1.000000000000000111022302462515654042363166809082031251", 0, value),
            FieldStatus::kOk);
  EXPECT_EQ(value, next);
}

// Unlike an integer, a real out of range is no failure: too large gives infinity with the sign of
// the field, too small gives zero, and the status stays kOk.
TEST(RealField, SignOfZeroAndRangeLimits) {
  const double inf = std::numeric_limits<double>::infinity();
  double value = 0.0;
  ASSERT_EQ(ReadRealField(" -0     ", 2, value), FieldStatus::kOk);
  EXPECT_EQ(value, 0.0);
  // -0.0 == 0.0 holds, so the comparison above cannot see the sign; signbit can.
  EXPECT_TRUE(std::signbit(value));
  ASSERT_EQ(ReadRealField("1E999", 2, value), FieldStatus::kOk);
  EXPECT_EQ(value, inf);
  ASSERT_EQ(ReadRealField("-1E400", 0, value), FieldStatus::kOk);
  EXPECT_EQ(value, -inf);
  ASSERT_EQ(ReadRealField("1E-999", 2, value), FieldStatus::kOk);
  EXPECT_EQ(value, 0.0);
  // The decimal texts here only approximate the largest and the smallest positive double, so the
  // conversion has to round to the nearest double to reach them.
  ASSERT_EQ(ReadRealField("1.7976931348623157E308", 0, value), FieldStatus::kOk);
  EXPECT_EQ(value, std::numeric_limits<double>::max());
  ASSERT_EQ(ReadRealField("4.9406564584124654E-324", 0, value), FieldStatus::kOk);
  EXPECT_EQ(value, std::numeric_limits<double>::denorm_min());
}

// The words are taken in either case, with blanks around them and a sign in front.
TEST(RealField, InfinityAndNaNAreAccepted) {
  const double inf = std::numeric_limits<double>::infinity();
  const RealCase cases[] = {
      {"Infinity", 2, inf}, {"  inf   ", 2, inf}, {"-Inf", 2, -inf}, {"+INFINITY", 2, inf},
  };
  for (const RealCase& c : cases) {
    double value = 0.0;
    EXPECT_EQ(ReadRealField(c.field, c.decimals, value), FieldStatus::kOk) << c.field;
    EXPECT_EQ(value, c.expected) << c.field;
  }
  double value = 0.0;
  ASSERT_EQ(ReadRealField("  NaN", 2, value), FieldStatus::kOk);
  // A NaN is unequal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(value));
}

// An exponent that has begun needs a digit, so "1.5E" fails, and so does "1-", where the minus
// after a digit opens an exponent. A missing mantissa is accepted, as "E5" above shows. Infinity
// and NaN must be whole words, with nothing behind them.
TEST(RealField, OtherCharactersFail) {
  const char* const fields[] = {
      "1.5E", "1.5E+", "1.5+", "1.2.3", "1.5Q3",  "12a",  "Infinit", "NaNa",
      "1E5.0", "1E5E5", "1,5",  "x",     "1.5E-",  "INFINITYY", "1-", "-1.5-+2",
  };
  for (const char* field : fields) {
    double value = -99.0;
    EXPECT_EQ(ReadRealField(field, 2, value), FieldStatus::kBadReal) << "'" << field << "'";
    EXPECT_EQ(value, -99.0) << "a failed read leaves the item alone";
  }
}

// The record's characters are first taken as padded with blanks to the field width. "ABC" in A10
// is then "ABC" and 7 blanks, and a text of 8 takes columns 3 to 10, which start with "C".
TEST(TextField, NarrowerFieldFillsFromTheLeftWiderTakesTheRight) {
  struct Case {
    const char* record_chars;  // what the record has of the field
    std::size_t width;
    std::size_t length;
    const char* expected;
  } const cases[] = {
      {"0123456789", 75, 80, "0123456789"},  // short record: blanks fill A75 ...
      {"ABCDEFGH", 8, 8, "ABCDEFGH"},
      {"AB", 8, 8, "AB"},
      {"ABCDEFGHIJ", 10, 8, "CDEFGHIJ"},     // rightmost 8 of 10
      {"ABC", 10, 8, "C"},                   // of "ABC" and 7 blanks
      {"X", 1, 1, "X"},
  };
  for (const Case& c : cases) {
    // The size of the string is the length of the item. The '?' filling shows up in the comparison
    // if the read leaves a position unwritten.
    std::string text(c.length, '?');
    ReadTextField(c.record_chars, c.width, text);
    std::string expected = c.expected;
    expected.resize(c.length, ' ');  // ... and the rest of the text is blank
    EXPECT_EQ(text, expected) << "A" << c.width << " into " << c.length;
  }
}

}  // namespace
}  // namespace kirvo
