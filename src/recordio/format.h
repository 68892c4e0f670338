// Format: a format text parsed once into a flat list of edit elements.
//
// The text "(2X,I3,3X,A8,1X,4(2X,F7.3))" becomes
//   X(2) I3 X(3) A8 X(1) group-begin(4) X(2) F7.3 group-end
// The outermost parentheses are not elements: the end of the list is the
// format's final right parenthesis.  Groups are a begin/end pair that point
// at each other, so the walker loops without searching.  The language
// (descriptors, repeats, groups, the unlimited group, reversion, what is
// ignored) is written down in docs/format_language.md.
//
// A Format never changes after construction; readers and writers only walk
// it.  Construction throws IoFailure (unit "format") for a malformed text,
// quoting the text and naming the column of the fault.
#ifndef KIRVO_RECORDIO_FORMAT_H_
#define KIRVO_RECORDIO_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirvo {

// The kinds of edit element, with the letter that introduces each in a
// format text.
enum class EditKind : std::uint8_t {
  kInteger,     // I   Iw: integer field
  kReal,        // F   Fw.d: fixed-point real field
  kText,        // A   Aw (or A: the item's own length): character field
  kBlanks,      // X   nX: n blanks out, n columns skipped in
  kLiteral,     // '   'text' and nH Hollerith text: output only
  kRecordEnd,   // /   ends the record (r/ ends r records)
  kKeepOpen,    // $   leaves the last record of a write open
  kGroupBegin,  // (   r( ... ) or *( ... )
  kGroupEnd,    // )
};

// The descriptor letter of a kind, for messages ("I", "F", "A", ...).
char EditLetter(EditKind kind);

// The repeat count of an unlimited group *( ... ).
inline constexpr int kUnlimited = -1;

// Groups may nest this deep inside the format's own parentheses.
inline constexpr int kMaxGroupDepth = 16;

struct FormatElement {
  EditKind kind;
  int repeat = 1;    // I, F, A, /: how many times; group: count or kUnlimited
  int width = 0;     // I, F, A: field width (0 for a bare A); X: count
  int decimals = 0;  // F: digits after the point
  int partner = 0;   // group begin/end: index of the matching end/begin
  bool group_has_data = false;  // group begin/end: an I, F or A lies inside
  std::string literal{};        // literal and Hollerith: the characters
  // Group begin: the body is fixed text (blanks and literals, run_lead)
  // followed by one I, F or A descriptor, the element just before the
  // group end, as in 4(2X,F7.3) or *(2X,F9.3).  A writer can then make its
  // passes as a run of fields without walking the body.
  bool field_run = false;
  std::string run_lead{};
};

class Format {
 public:
  // Parses text; throws IoFailure when it is malformed.
  explicit Format(std::string_view text);

  const std::vector<FormatElement>& elements() const { return elements_; }

  // The text from its left parenthesis up to the matching right one.
  const std::string& text() const { return text_; }

  // Where the walk resumes when items remain at the final right
  // parenthesis: the begin of the last group closed at the top level, or 0.
  std::size_t reversion_index() const { return reversion_index_; }

  // Whether the elements from reversion_index() on hold an I, F or A (a
  // reversion into a list without one would never use up the items).
  bool reversion_has_data() const { return reversion_has_data_; }

 private:
  std::vector<FormatElement> elements_;
  std::string text_;
  std::size_t reversion_index_ = 0;
  bool reversion_has_data_ = false;
};

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FORMAT_H_
