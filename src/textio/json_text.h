// Small pieces of JSON text for the page's data block and the export.
//
// Strings are quoted with ", \ and control characters escaped; a byte that
// does not start a valid UTF-8 sequence is taken as Latin-1 (\u00XX), and
// "</" is written "<\/" so that the text can stand inside a <script>
// element.  Numbers use the shortest form that reads back to the same
// double; a NaN or an infinity is written null.
#ifndef KIRVO_TEXTIO_JSON_TEXT_H_
#define KIRVO_TEXTIO_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace kirvo {

// The version of the documents the commands print with --json (and the
// export's JSON): each opens with "schema_version", and the schemas in
// docs/schemas say what each version holds.
inline constexpr int kJsonSchemaVersion = 1;

// "{"schema_version":1," and then the members of object (a JSON object's
// text, "{...}").
std::string WithSchemaVersion(std::string_view object);

void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonNumber(std::string& out, double value);

// ["a","b"]: a pair of names (the machines of a separation).
void AppendJsonPair(std::string& out, std::string_view a, std::string_view b);

// value in fixed notation with `decimals` decimals, as printf's "%.*f"
// writes it (correctly rounded), without printf's cost: the curves of a
// page are tens of thousands of numbers.
void AppendFixed(std::string& out, double value, int decimals);

// value rounded to `decimals` decimals, trailing zeros dropped ("0.25",
// "-3", "12.1"); null when not finite.
void AppendJsonRounded(std::string& out, double value, int decimals);

}  // namespace kirvo

#endif  // KIRVO_TEXTIO_JSON_TEXT_H_
