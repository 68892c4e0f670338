// The free-format text of the PSS/E files (RAW power-flow data, DYR
// dynamic data), read line by line from a text held in memory.
//
// A line ends at '\n' (a '\r' before it is dropped) or at the end of the
// text; a line longer than kMaxPsseLineBytes is refused before any of it is
// split, so a file without line ends costs no more than the text itself.
// Fields are separated by commas or blanks (spaces, tabs); two commas with
// only blanks between them leave an empty field (the field's default), a
// comma at the end of the line adds none.  A string is quoted with ' or "
// and may hold blanks, commas and '/'.  Outside quotes, '/' ends the data
// of the line: what follows is a comment.  A NUL or any other control byte
// but the tab, and a quote left open, are refused.
//
// Every failure is an IoFailure at the line of the file, its reason in
// Spanish and the offending value quoted.
#ifndef KIRVO_PSSE_PSSE_TEXT_H_
#define KIRVO_PSSE_PSSE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kirvo {

inline constexpr std::size_t kMaxPsseLineBytes = std::size_t{1} << 20;

struct PsseField {
  std::string text;     // without the quotes
  bool quoted = false;  // an empty unquoted field is a default
};

struct PsseLine {
  long number = 0;  // 1-based line of the file
  std::vector<PsseField> fields;
  bool slash = false;  // a '/' ended the line's data
};

// Where the reading stands in a text.
struct PsseText {
  std::string_view text;
  std::string file;
  std::size_t at = 0;
  long line = 0;  // the last line read
};

// The next line as it stands (a title line); false at the end of the text.
bool ReadPsseRawLine(PsseText& text, std::string_view& raw);

// The next line split into fields; false at the end of the text.
bool ReadPsseLine(PsseText& text, PsseLine& line);

// Splits one line's raw text.
PsseLine SplitPsseFields(const PsseText& text, std::string_view raw, long number);

// A field is missing when the line has fewer fields or the field is empty.
bool FieldMissing(const PsseLine& line, std::size_t index);

// The field as a finite number (Fortran's D exponent read as E), or
// fallback when missing.  name is the field's name for the message.
double RealField(const PsseText& text, const PsseLine& line, std::size_t index,
                 const char* name, double fallback);

// The field as an integer (an integral real is taken), or fallback.
long IntegerField(const PsseText& text, const PsseLine& line, std::size_t index,
                  const char* name, long fallback);

// The field's text without trailing and leading blanks, or fallback.
std::string TextField(const PsseLine& line, std::size_t index, std::string fallback = {});

// A record "0" (unquoted): the end of a data section.
bool IsSectionEnd(const PsseLine& line);

// A record "Q": the end of the data.
bool IsDataEnd(const PsseLine& line);

// "FILE:LINE": how the refusals name a record.
std::string RecordPlace(const PsseText& text, long line);

}  // namespace kirvo

#endif  // KIRVO_PSSE_PSSE_TEXT_H_
