#include "textio/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace kirvo {
namespace {

std::string Printf(double value, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The pages' numbers are printf's digits, made faster: the same text for
// ties (0.125 is exact in binary and rounds to even), negative zeros,
// values just below a carry, large and tiny values, and one too long for
// a short buffer.
TEST(AppendFixed, WritesWhatPrintfWrites) {
  const double values[] = {0.0,       -0.0,   0.125,   0.375,   2.675,  -0.004,  -0.005,
                           0.995,     9.9999, 123.456, -1e-300, 1e21,   1e300,   -1.5e308,
                           4.9e-324,  1.0 / 3.0,       0.1 + 0.2,        359.995, -180.0049};
  for (const double v : values) {
    for (const int decimals : {0, 1, 2, 4, 7}) {
      std::string out = "<";
      AppendFixed(out, v, decimals);
      EXPECT_EQ(out, "<" + Printf(v, decimals)) << v << " with " << decimals;
    }
  }
}

// The JSON form drops trailing zeros, turns -0 into 0 and writes null for
// what is not finite.
TEST(AppendJsonRounded, DropsTrailingZerosAndTheSignOfZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{0.25, 4, "0.25"}, {-3.0, 2, "-3"},        {12.1, 3, "12.1"},
               {-0.00004, 4, "0"}, {0.125, 2, "0.12"},    {1e300, 4, "1e+300"},
               {NAN, 2, "null"},   {-INFINITY, 2, "null"}, {180.00049, 3, "180"}};
  for (const auto& c : cases) {
    std::string out;
    AppendJsonRounded(out, c.value, c.decimals);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

}  // namespace
}  // namespace kirvo
