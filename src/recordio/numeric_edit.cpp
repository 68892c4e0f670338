// Integer and real editing into fixed fields and the list-directed layout.
#include "recordio/numeric_edit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kirvo {

namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

// 2^53: above it every double is an even integer.
constexpr double kTwoPow53 = 9007199254740992.0;

// Digits of the largest finite double (309) + point + 255 decimals + the
// extra digit of a half + a carry + a sign.
constexpr std::size_t kFixedBufferSize = 600;

void FillStars(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

// Right-justifies text[0, length) in out[0, width); length <= width.
void PutRight(const char* text, std::size_t length, char* out, std::size_t width) {
  const std::size_t pad = width - length;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, length);
}

void PutRightOrStars(const char* text, std::size_t length, char* out, int width) {
  if (length > static_cast<std::size_t>(width)) {
    FillStars(out, width);
  } else {
    PutRight(text, length, out, static_cast<std::size_t>(width));
  }
}

void EditNonFinite(double value, int width, char* out) {
  if (std::isnan(value)) {
    PutRightOrStars("NaN", 3, out, width);
  } else if (value < 0) {
    if (width >= 9) {
      PutRight("-Infinity", 9, out, static_cast<std::size_t>(width));
    } else {
      PutRightOrStars("-Inf", 4, out, width);
    }
  } else {
    if (width >= 8) {
      PutRight("Infinity", 8, out, static_cast<std::size_t>(width));
    } else {
      PutRightOrStars("Inf", 3, out, width);
    }
  }
}

// Whether magnitude lies exactly halfway between two multiples of 10^-d.
bool IsExactHalf(double magnitude, int decimals) {
  const double scaled = std::ldexp(magnitude, decimals + 1);
  return scaled < kTwoPow53 && scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
}

// Writes magnitude rounded to decimals (half away from zero) as
// "digits.decimals" (d = 0 gives "digits.") starting at *begin, which may
// move one place left for a carry (buffer[0] and buffer[1] are kept free,
// for the carry and a sign).
// Returns the end.
char* FixedDigits(double magnitude, int decimals, char* buffer, char** begin) {
  char* const first = buffer + 2;
  char* const limit = buffer + kFixedBufferSize;
  *begin = first;
  if (!IsExactHalf(magnitude, decimals)) {
    char* end = std::to_chars(first, limit, magnitude, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';
    return end;
  }
  // The expansion at decimals + 1 is exact and ends in 5: drop the 5 and
  // add one unit in the last remaining place.
  char* end = std::to_chars(first, limit, magnitude, std::chars_format::fixed, decimals + 1).ptr;
  --end;
  char* p = end;
  while (p > first) {
    --p;
    if (*p == '.') continue;
    if (*p != '9') {
      ++*p;
      return end;
    }
    *p = '0';
  }
  *--*begin = '1';
  return end;
}

// The common case, |x| < 1e9 with d <= 9, in integer arithmetic.  A
// finite double is x = m 2^e exactly (m < 2^53), so x 10^d = m 10^d / 2^s
// with s = -e; the quotient q and remainder r of m 10^d by 2^s round to
// nearest, a half away from zero, as q + (r >= 2^(s-1)).  m 10^d < 2^83
// fits in 128 bits; below 1e9 a normal x has s >= 22, and the rounded
// N = round(x 10^d) < 1e18 fits in 64.  Writes "int.frac" ending at *end
// (d = 0 gives "int.") and returns its first character.
constexpr double kFastLimit = 1e9;
constexpr int kFastDecimals = 9;

char* FastFixedDigits(double magnitude, int decimals, char* end) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int s;
  if (biased == 0) {
    s = 1074;
  } else {
    m |= std::uint64_t{1} << 52;
    s = 1075 - biased;
  }
  const std::uint64_t scale = static_cast<std::uint64_t>(kPow10[decimals]);
  std::uint64_t n = 0;
  if (s < 120) {
    const unsigned __int128 p = static_cast<unsigned __int128>(m) * scale;
    const unsigned __int128 q = p >> s;
    const unsigned __int128 r = p - (q << s);
    n = static_cast<std::uint64_t>(q) + (r >= (static_cast<unsigned __int128>(1) << (s - 1)) ? 1 : 0);
  }
  // n < 2^83 / 2^120 rounds to 0 when s >= 120: m 10^d is below the half.
  std::uint64_t integer = n / scale;
  std::uint64_t fraction = n - integer * scale;
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  return p;
}

}  // namespace

void EditInteger(std::int32_t value, int width, char* out) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PutRightOrStars(digits, static_cast<std::size_t>(end - digits), out, width);
}

void EditFixed(double value, int width, int decimals, char* out) {
  if (!std::isfinite(value)) {
    EditNonFinite(value, width, out);
    return;
  }
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  // More integer digits than columns: no need to edit the digits.
  if (width <= kMaxExactPow10 && magnitude >= kPow10[width]) {
    FillStars(out, width);
    return;
  }
  char buffer[kFixedBufferSize];
  char* begin;
  char* end;
  if (magnitude < kFastLimit && decimals <= kFastDecimals) {
    end = buffer + kFixedBufferSize;
    begin = FastFixedDigits(magnitude, decimals, end);
  } else {
    end = FixedDigits(magnitude, decimals, buffer, &begin);
  }
  if (begin[0] == '0' && begin[1] == '.') {
    // The 0 before the point stays only when the text still fits.
    const std::ptrdiff_t with_zero = (end - begin) + (negative ? 1 : 0);
    if (with_zero > width) ++begin;
  }
  if (negative) *--begin = '-';
  PutRightOrStars(begin, static_cast<std::size_t>(end - begin), out, width);
}

std::size_t EditListInteger(std::int32_t value, char* out) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PutRight(digits, static_cast<std::size_t>(end - digits), out, kListIntegerWidth);
  return kListIntegerWidth;
}

std::size_t EditListReal(double value, char* out) {
  constexpr std::size_t kFixedColumns = 20;
  char text[40];
  if (!std::isfinite(value)) {
    const char* word = std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity";
    PutRight(word, std::strlen(word), out, kListRealWidth);
    return kListRealWidth;
  }
  const double magnitude = std::fabs(value);
  if (magnitude >= 0.1 && magnitude < 1e17) {
    // 17 significant digits: 17 decimals below 1, else 17 less the number
    // of integer digits.  Rounding to 17 digits never reaches the next
    // power of ten (doubles are further apart there), so the count holds.
    int integer_digits = 0;
    while (integer_digits < 17 && magnitude >= kPow10[integer_digits]) ++integer_digits;
    const int decimals = 17 - integer_digits;
    char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';
    PutRight(text, static_cast<std::size_t>(end - text), out, kFixedColumns);
    std::memset(out + kFixedColumns, ' ', kListRealWidth - kFixedColumns);
    return kListRealWidth;
  }
  // Exponent form: to_chars gives "d.ddddddddddddddddde+XX"; the exponent
  // is rewritten with a capital E and three digits.
  char raw[40];
  char* raw_end =
      std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific, 16).ptr;
  const char* e = static_cast<const char*>(std::memchr(raw, 'e', static_cast<std::size_t>(raw_end - raw)));
  std::size_t n = static_cast<std::size_t>(e - raw);
  std::memcpy(text, raw, n);
  text[n++] = 'E';
  text[n++] = e[1];
  const std::size_t exponent_digits = static_cast<std::size_t>(raw_end - (e + 2));
  for (std::size_t i = exponent_digits; i < 3; ++i) text[n++] = '0';
  std::memcpy(text + n, e + 2, exponent_digits);
  n += exponent_digits;
  PutRight(text, n, out, kListRealWidth);
  return kListRealWidth;
}

}  // namespace kirvo
