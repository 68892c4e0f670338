// Text from a case file or a typed name made safe for a terminal: every
// byte outside the printable ASCII range (32 to 126) is shown as an escape,
// \0 for NUL, \t, \n and \r for the tab and the line ends, \xHH (two
// lower-case hex digits) for any other, so that a diagnostic shows the whole
// value, is never cut at a NUL and never sends escape sequences to the
// terminal.
#ifndef KIRVO_RECORDIO_PRINTABLE_TEXT_H_
#define KIRVO_RECORDIO_PRINTABLE_TEXT_H_

#include <string>
#include <string_view>

namespace kirvo {

inline std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      out += c;
    } else if (byte == 0) {
      out += "\\0";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_PRINTABLE_TEXT_H_
