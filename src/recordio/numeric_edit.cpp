// Integer and real editing into fixed fields and the list-directed layout.
#include "recordio/numeric_edit.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "recordio/short_columns.h"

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

// The common case, |x| < 1e9 with d <= 9 in at most 16 columns, in integer
// arithmetic and without a library call.  A
// finite double is x = m 2^-s exactly (m < 2^53), so x 10^d = m 10^d / 2^s.
// Rounded to nearest, a half away from zero, that is
//   N = (floor(m 10^d / 2^(s-1)) + 1) div 2:
// the bit below the units of the quotient decides.  m 10^d < 2^83 fits in
// 128 bits; below 1e9 a normal x has s >= 22, so N < 2^62.
constexpr double kFastLimit = 1e9;
constexpr int kFastDecimals = 9;
constexpr int kFastWidth = static_cast<int>(kShortColumns);
constexpr std::uint64_t kIntegerPow10[] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};

std::uint64_t ScaledAndRounded(double magnitude, std::uint64_t scale) {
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
  // Beyond a shift of 127 the product is far below the half: N = 0.
  if (s > 128) return 0;
  const unsigned __int128 p = static_cast<unsigned __int128>(m) * scale;
  const std::uint64_t halves = static_cast<std::uint64_t>(p >> (s - 1));
  return (halves + 1) >> 1;
}

// The decimal digits "00" .. "99", two by two.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the D decimal digits of n < 10^D, leading zeros included, right to
// left ending at p; returns the new start.
template <int D, class Unsigned>
char* PutDecimalsRight(Unsigned n, char* p) {
  for (int count = D; count >= 2; count -= 2) {
    const Unsigned pair = n % 100;
    n /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if constexpr (D % 2 == 1) *--p = static_cast<char>('0' + n);
  return p;
}

// Fw.D of n / 10^D edited in place (width <= kShortColumns, so the whole
// field is moved without a library call): the field is blanked, then filled
// right to left with the decimals, the point, the integer digits (the 0 of
// a zero integer part only when it fits with the sign) and the sign.
// Whatever does not fit turns the field into asterisks.  Unsigned is 32
// bits wide where n allows, which makes the divisions cheaper.
template <int D, class Unsigned>
void PutFixedRight(Unsigned n, bool negative, char* out, std::size_t width) {
  if (width < static_cast<std::size_t>(D) + 1) {
    CopyShortColumns(out, kAsteriskColumns, width);
    return;
  }
  CopyShortColumns(out, kBlankColumns, width);
  constexpr Unsigned kScale = static_cast<Unsigned>(kIntegerPow10[D]);
  Unsigned integer = n / kScale;
  char* p = PutDecimalsRight<D>(static_cast<Unsigned>(n % kScale), out + width);
  *--p = '.';
  if (integer == 0) {
    if (p - out > (negative ? 1 : 0)) *--p = '0';
  } else {
    // Integer digits two at a time while they fit; what is left over when
    // the room is used up means asterisks.
    while (integer >= 100 && p - out >= 2) {
      const Unsigned pair = integer % 100;
      integer /= 100;
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * pair, 2);
    }
    if (integer >= 10 && p - out >= 2) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * integer, 2);
      integer = 0;
    } else if (integer < 10 && p > out) {
      *--p = static_cast<char>('0' + integer);
      integer = 0;
    }
    if (integer != 0) {
      CopyShortColumns(out, kAsteriskColumns, width);
      return;
    }
  }
  if (negative) {
    if (p == out) {
      CopyShortColumns(out, kAsteriskColumns, width);
      return;
    }
    *--p = '-';
  }
}

// Fw.D for |x| < 1e9 in at most 16 columns: one function per D, so that
// every division is by a constant.
template <int D>
void EditFixedFast(double magnitude, bool negative, char* out, int width) {
  const std::uint64_t n = ScaledAndRounded(magnitude, kIntegerPow10[D]);
  const std::size_t columns = static_cast<std::size_t>(width);
  if (n <= UINT32_MAX) [[likely]] {
    PutFixedRight<D>(static_cast<std::uint32_t>(n), negative, out, columns);
  } else {
    PutFixedRight<D>(n, negative, out, columns);
  }
}

using FastEditor = void (*)(double magnitude, bool negative, char* out, int width);

template <std::size_t... D>
constexpr std::array<FastEditor, sizeof...(D)> FastEditors(std::index_sequence<D...>) {
  return {&EditFixedFast<static_cast<int>(D)>...};
}

constexpr std::array<FastEditor, kFastDecimals + 1> kFastEditors =
    FastEditors(std::make_index_sequence<kFastDecimals + 1>());

// Fw.d outside the fast range: infinities and NaN, wide values, many
// decimals.  Kept out of line so that the common path stays small.
[[gnu::noinline]] void EditFixedGeneral(double value, int width, int decimals, char* out) {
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
  char* const end = FixedDigits(magnitude, decimals, buffer, &begin);
  if (begin[0] == '0' && begin[1] == '.') {
    // The 0 before the point stays only when the text still fits.
    const std::ptrdiff_t with_zero = (end - begin) + (negative ? 1 : 0);
    if (with_zero > width) ++begin;
  }
  if (negative) *--begin = '-';
  PutRightOrStars(begin, static_cast<std::size_t>(end - begin), out, width);
}

}  // namespace

void EditInteger(std::int32_t value, int width, char* out) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PutRightOrStars(digits, static_cast<std::size_t>(end - digits), out, width);
}

void EditFixed(double value, int width, int decimals, char* out) {
  const double magnitude = std::fabs(value);
  // The fields of the system; NaN fails the comparison.
  if (magnitude < kFastLimit && decimals <= kFastDecimals && width <= kFastWidth) [[likely]] {
    kFastEditors[static_cast<std::size_t>(decimals)](magnitude, std::signbit(value), out, width);
    return;
  }
  EditFixedGeneral(value, width, decimals, out);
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
