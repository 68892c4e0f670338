/*
 * Builds JSON text, mostly by appending to the caller's string, which keeps what it already holds.
 * Strings pass through a byte scan that consults a UTF-8 check. Numbers go through std::to_chars,
 * whose decimal point does not depend on the locale.
 */
#include "textio/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kirvo {

std::string WithSchemaVersion(std::string_view object) {
  std::string out = "{\"schema_version\":" + std::to_string(kJsonSchemaVersion);
  // The object must start with its brace, with no space before it. "{}" leaves only "}", so no
  // comma is added and the result stays valid JSON.
  const std::string_view members = object.substr(1);  // after "{"
  if (members != "}") out += ',';
  out += members;
  return out;
}

namespace {

// Length of the UTF-8 sequence at text[i], 0 when it is not a valid one.
std::size_t Utf8Sequence(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // The second byte alone rules out overlong forms (E0, F0), surrogates (ED) and code points above
  // U+10FFFF (F4).
  const unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char escape[8];
    if (c >= 0x80) {
      const std::size_t n = Utf8Sequence(text, i);
      if (n > 0) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
        ++i;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '/' && i > 0 && text[i - 1] == '<') {
      out += "\\/";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) {
    out += "null";
    return;
  }
  out.append(text, end);
}

void AppendFixed(std::string& out, double value, int decimals) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // The short buffer fails for long values such as 1e100, which has 101 integer digits.
  if (error == std::errc()) {
    out.append(text, end);
    return;
  }
  // A sign, 309 integer digits at most, the point and the decimals.
  std::string big(static_cast<std::size_t>(std::max(decimals, 0)) + 320, '\0');
  const auto [big_end, big_error] = std::to_chars(big.data(), big.data() + big.size(), value,
                                                  std::chars_format::fixed, decimals);
  if (big_error == std::errc()) out.append(big.data(), big_end);
}

void AppendJsonRounded(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // Text beyond 64 characters falls back to the shortest form, unrounded: 1e100 gives "1e+100".
  if (error != std::errc()) {
    AppendJsonNumber(out, value);
    return;
  }
  std::string_view digits(text, static_cast<std::size_t>(end - text));
  // Without a point the zeros are significant: 100 at 0 decimals must stay "100". With one,
  // "12.100" becomes "12.1" and "3.000" becomes "3".
  if (digits.find('.') != std::string_view::npos) {
    while (digits.back() == '0') digits.remove_suffix(1);
    if (digits.back() == '.') digits.remove_suffix(1);
  }
  // A small negative value such as -0.0004 at 3 decimals is trimmed from "-0.000" to "-0".
  if (digits == "-0") digits = "0";
  out.append(digits);
}

void AppendJsonPair(std::string& out, std::string_view a, std::string_view b) {
  out += '[';
  AppendJsonString(out, a);
  out += ',';
  AppendJsonString(out, b);
  out += ']';
}

}  // namespace kirvo
