// Reading of I, F and A fields with null blanks.
#include "recordio/field_read.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace kirvo {

const char* FieldFailureReason(FieldStatus status) {
  switch (status) {
    case FieldStatus::kOk: return "";
    case FieldStatus::kBadInteger: return "Bad value during integer read";
    case FieldStatus::kIntegerOverflow: return "Value overflowed during integer read";
    case FieldStatus::kBadReal: return "Bad value during floating point read";
  }
  return "";
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over a field that skips blanks.
class Chars {
 public:
  explicit Chars(std::string_view field) : s_(field) { Skip(); }
  bool done() const { return p_ >= s_.size(); }
  char peek() const { return s_[p_]; }
  void next() {
    ++p_;
    Skip();
  }

 private:
  void Skip() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }
  std::string_view s_;
  std::size_t p_ = 0;
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "INF", "INFINITY" or "NAN", any case, from the cursor to the end.
bool ReadInfinityOrNaN(Chars& in, bool negative, double& value) {
  char word[9];
  std::size_t n = 0;
  while (!in.done()) {
    if (n == sizeof word) return false;
    word[n++] = Upper(in.peek());
    in.next();
  }
  const std::string_view w(word, n);
  if (w == "INF" || w == "INFINITY") {
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return true;
  }
  if (w == "NAN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

}  // namespace

FieldStatus ReadIntegerField(std::string_view field, std::int32_t& value) {
  Chars in(field);
  bool negative = false;
  if (!in.done() && (in.peek() == '+' || in.peek() == '-')) {
    negative = in.peek() == '-';
    in.next();
  }
  // Magnitudes are kept up to just past the 32-bit range; the rest of the
  // field is still checked for bad characters.
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; !in.done(); in.next()) {
    const char c = in.peek();
    if (!IsDigit(c)) return FieldStatus::kBadInteger;
    if (magnitude < kCap) magnitude = magnitude * 10 + (c - '0');
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < std::numeric_limits<std::int32_t>::min() ||
      signed_value > std::numeric_limits<std::int32_t>::max()) {
    return FieldStatus::kIntegerOverflow;
  }
  value = static_cast<std::int32_t>(signed_value);
  return FieldStatus::kOk;
}

FieldStatus ReadRealField(std::string_view field, int decimals, double& value) {
  Chars in(field);
  bool negative = false;
  if (!in.done() && (in.peek() == '+' || in.peek() == '-')) {
    negative = in.peek() == '-';
    in.next();
  }
  if (!in.done() && (Upper(in.peek()) == 'I' || Upper(in.peek()) == 'N')) {
    return ReadInfinityOrNaN(in, negative, value) ? FieldStatus::kOk : FieldStatus::kBadReal;
  }
  // The significant digits (leading zeros dropped) and the power of ten of
  // the last one.  A field has at most 255 columns, so they fit.
  char digits[300];
  std::size_t count = 0;
  long scale = 0;  // digits after the point, or the implied decimals
  bool point = false;
  for (; !in.done(); in.next()) {
    const char c = in.peek();
    if (IsDigit(c)) {
      if (count > 0 || c != '0') {
        if (count == sizeof digits) return FieldStatus::kBadReal;
        digits[count++] = c;
      }
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!point) scale = decimals;
  long exponent = 0;
  if (!in.done()) {
    char c = Upper(in.peek());
    if (c == 'E' || c == 'D') {
      in.next();
      if (in.done()) return FieldStatus::kBadReal;
      c = in.peek();
    } else if (c != '+' && c != '-') {
      return FieldStatus::kBadReal;
    }
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      in.next();
    }
    if (in.done()) return FieldStatus::kBadReal;
    for (; !in.done(); in.next()) {
      if (!IsDigit(in.peek())) return FieldStatus::kBadReal;
      if (exponent < 100000) exponent = exponent * 10 + (in.peek() - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  double magnitude = 0.0;
  if (count > 0) {
    const long power = exponent - scale;
    // Decimal exponent of the leading digit: far outside the double range
    // the answer is known without conversion.
    const long leading = power + static_cast<long>(count) - 1;
    if (leading > 400) {
      magnitude = std::numeric_limits<double>::infinity();
    } else if (leading < -400) {
      magnitude = 0.0;
    } else {
      char text[320];
      std::memcpy(text, digits, count);
      std::size_t n = count;
      text[n++] = 'e';
      n = static_cast<std::size_t>(std::to_chars(text + n, text + sizeof text, power).ptr - text);
      const auto result = std::from_chars(text, text + n, magnitude, std::chars_format::scientific);
      if (result.ec == std::errc::result_out_of_range) {
        magnitude = leading > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      }
    }
  }
  value = negative ? -magnitude : magnitude;
  return FieldStatus::kOk;
}

void ReadTextField(std::string_view field, std::size_t width, std::span<char> text) {
  const std::size_t n = text.size();
  if (width <= n) {
    if (!field.empty()) std::memcpy(text.data(), field.data(), field.size());
    std::memset(text.data() + field.size(), ' ', n - field.size());
    return;
  }
  // The rightmost n of the width columns; columns past the record are blank.
  const std::size_t first = width - n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t column = first + i;
    text[i] = column < field.size() ? field[column] : ' ';
  }
}

}  // namespace kirvo
