/*
 * Cuts PSS/E free-format text into lines and fields and reads numbers and names from them. The
 * position and line count live in PsseText and only ReadPsseRawLine advances them, so raw and
 * split reads can be mixed on one PsseText. The field readers return a fallback for an absent or
 * empty field, while a number that is present but malformed ends in an IoFailure naming the file
 * and line.
 */
#include "psse/psse_text.h"

#include <charconv>
#include <cmath>

#include "recordio/io_failure.h"

namespace kirvo {

namespace {

[[noreturn]] void FailLine(const PsseText& text, long line, const std::string& reason,
                           std::string_view value = {}) {
  throw IoFailure::AtLine(FileLabel(text.file), line, reason,
                          value.empty() ? std::string() : "'" + std::string(value) + "'");
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CheckBytes(const PsseText& text, std::string_view raw, long number) {
  for (const char c : raw) {
    // The unsigned cast keeps bytes from 128 up, as in accented names, from looking negative and
    // failing the test. Comments after '/' are checked too, as this sees the raw line.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && c != '\t') FailLine(text, number, "byte de control en la linea", std::string(1, c));
    if (byte == 127) FailLine(text, number, "byte de control en la linea", std::string(1, c));
  }
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ReadPsseRawLine(PsseText& text, std::string_view& raw) {
  if (text.at >= text.text.size()) return false;
  const std::size_t end = text.text.find('\n', text.at);
  const std::size_t stop = end == std::string_view::npos ? text.text.size() : end;
  // Counted before the length test so that its message names this line. The limit includes a CR
  // before the LF.
  ++text.line;
  if (stop - text.at > kMaxPsseLineBytes) {
    FailLine(text, text.line,
             "linea de mas de " + std::to_string(kMaxPsseLineBytes) + " bytes");
  }
  raw = text.text.substr(text.at, stop - text.at);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  text.at = end == std::string_view::npos ? text.text.size() : end + 1;
  return true;
}

// A comma adds an empty field only when no value came since the last comma: 1,,'A B' 2/x gives 1,
// an empty field, A B and 2, with slash set.
PsseLine SplitPsseFields(const PsseText& text, std::string_view raw, long number) {
  CheckBytes(text, raw, number);
  PsseLine line;
  line.number = number;
  bool after_comma = true;  // a comma now would leave an empty field
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == '/') {
      line.slash = true;
      break;
    } else if (c == ',') {
      if (after_comma) line.fields.push_back(PsseField{});
      after_comma = true;
      ++i;
    } else if (c == '\'' || c == '"') {
      // A '/' or comma inside quotes is text. A doubled quote is no escape: 'a''b' gives two
      // fields.
      const std::size_t close = raw.find(c, i + 1);
      if (close == std::string_view::npos) FailLine(text, number, "comilla sin cerrar", raw.substr(i));
      line.fields.push_back(PsseField{std::string(raw.substr(i + 1, close - i - 1)), true});
      after_comma = false;
      i = close + 1;
    } else {
      std::size_t j = i;
      while (j < raw.size() && !IsBlank(raw[j]) && raw[j] != ',' && raw[j] != '/' &&
             raw[j] != '\'' && raw[j] != '"') {
        ++j;
      }
      line.fields.push_back(PsseField{std::string(raw.substr(i, j - i)), false});
      after_comma = false;
      i = j;
    }
  }
  return line;
}

bool ReadPsseLine(PsseText& text, PsseLine& line) {
  std::string_view raw;
  if (!ReadPsseRawLine(text, raw)) return false;
  line = SplitPsseFields(text, raw, text.line);
  return true;
}

bool FieldMissing(const PsseLine& line, std::size_t index) {
  if (index >= line.fields.size()) return true;
  const PsseField& field = line.fields[index];
  // An empty text in quotes counts as present, so it does not take the fallback.
  return !field.quoted && field.text.empty();
}

double RealField(const PsseText& text, const PsseLine& line, std::size_t index, const char* name,
                 double fallback) {
  if (FieldMissing(line, index)) return fallback;
  std::string digits = line.fields[index].text;
  // Fortran exponents: 1.5D2 becomes 1.5E2, which is 150.
  for (char& c : digits) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const char* first = digits.data();
  const char* last = first + digits.size();
  // from_chars takes no leading '+', so it is skipped here; second_sign then refuses +-5, which
  // would otherwise read as -5.
  if (first != last && *first == '+') ++first;
  const bool second_sign = first != last && *first == '-' && first != digits.data();
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value);
  // from_chars also reads inf and nan, hence isfinite, and stops at the first character that does
  // not fit, hence end != last.
  if (error != std::errc() || end != last || !std::isfinite(value) || first == last ||
      second_sign) {
    FailLine(text, line.number, std::string("campo ") + name + ": no es un numero",
             line.fields[index].text);
  }
  return value;
}

long IntegerField(const PsseText& text, const PsseLine& line, std::size_t index, const char* name,
                  long fallback) {
  if (FieldMissing(line, index)) return fallback;
  // Reading a real first lets 3.0 and 1E3 pass as 3 and 1000; the bound of 2e9 fits a 32-bit long.
  const double value = RealField(text, line, index, name, 0.0);
  if (value != std::floor(value) || std::fabs(value) > 2e9) {
    FailLine(text, line.number, std::string("campo ") + name + ": no es un numero entero",
             line.fields[index].text);
  }
  return static_cast<long>(value);
}

std::string TextField(const PsseLine& line, std::size_t index, std::string fallback) {
  if (FieldMissing(line, index)) return fallback;
  return std::string(Trimmed(line.fields[index].text));
}

bool IsSectionEnd(const PsseLine& line) {
  // Only the first field decides, so 0 followed by a '/' comment ends a section, while a quoted
  // '0' does not.
  return !line.fields.empty() && !line.fields[0].quoted && line.fields[0].text == "0";
}

bool IsDataEnd(const PsseLine& line) {
  return !line.fields.empty() && !line.fields[0].quoted &&
         (line.fields[0].text == "Q" || line.fields[0].text == "q");
}

std::string RecordPlace(const PsseText& text, long line) {
  return line > 0 ? text.file + ":" + std::to_string(line) : text.file;
}

}  // namespace kirvo
