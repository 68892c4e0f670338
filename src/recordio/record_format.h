// RecordFormat: formatted reads and writes of fixed-column records, driven by
// format texts such as "(2X,I3,3X,A8,1X,4(2X,F7.3))".  The format language
// (I, F, A, X, literals, Hollerith, '/', '$', repeats, groups, the unlimited
// group *(...), reversion) is written down in docs/format_language.md.
//
// A format text is parsed once and cached by its text; the overloads taking
// a `const Format&` skip even the cache lookup (hot result-file rows).
// Failures (bad numeric field, end of file, malformed format) throw
// IoFailure naming the unit, the record and the value.
#ifndef KIRVO_RECORDIO_RECORD_FORMAT_H_
#define KIRVO_RECORDIO_RECORD_FORMAT_H_

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "recordio/fixed_text.h"
#include "recordio/unit.h"

namespace kirvo {

class Format;  // a parsed format text (recordio/format.h)

// Returns the parsed form of text, parsing it on its first use in the
// calling thread.  The reference stays valid for the life of that thread.  Throws IoFailure (unit "format")
// when the text is malformed.
const Format& CompileFormat(std::string_view text);

// One value to write: a 32-bit integer, a double, a single-precision real or
// a text.  Built implicitly from the value.
struct OutItem {
  enum class Kind : std::uint8_t { kInteger, kDouble, kSingle, kText };
  Kind kind;
  std::int32_t integer = 0;
  double real = 0.0;  // kDouble; for kSingle the float widened exactly
  std::string_view text;

  OutItem(std::int32_t v) : kind(Kind::kInteger), integer(v) {}             // NOLINT
  OutItem(double v) : kind(Kind::kDouble), real(v) {}                       // NOLINT
  OutItem(float v) : kind(Kind::kSingle), real(static_cast<double>(v)) {}   // NOLINT
  OutItem(std::string_view v) : kind(Kind::kText), text(v) {}               // NOLINT
  OutItem(const char* v) : kind(Kind::kText), text(v) {}                    // NOLINT
  template <std::size_t N>
  OutItem(const FixedText<N>& v) : kind(Kind::kText), text(v.view()) {}     // NOLINT
};

// One place to read into: a 32-bit integer, a double or a text (of any
// fixed length; an A field shorter than the text fills it from the left and
// blanks the rest).
struct InItem {
  enum class Kind : std::uint8_t { kInteger, kDouble, kText };
  Kind kind;
  std::int32_t* integer = nullptr;
  double* real = nullptr;
  std::span<char> text;

  InItem(std::int32_t& v) : kind(Kind::kInteger), integer(&v) {}   // NOLINT
  InItem(double& v) : kind(Kind::kDouble), real(&v) {}             // NOLINT
  InItem(std::span<char> v) : kind(Kind::kText), text(v) {}        // NOLINT
  template <std::size_t N>
  InItem(FixedText<N>& v) : kind(Kind::kText), text(v.span()) {}   // NOLINT
};

// Formatted write of items to unit: one or more records.
void WriteRecord(RecordUnit& unit, const Format& format, std::span<const OutItem> items);
void WriteRecord(RecordUnit& unit, std::string_view format, std::span<const OutItem> items);
inline void WriteRecord(RecordUnit& unit, std::string_view format,
                        std::initializer_list<OutItem> items = {}) {
  WriteRecord(unit, format, std::span<const OutItem>(items.begin(), items.size()));
}
inline void WriteRecord(RecordUnit& unit, const Format& format,
                        std::initializer_list<OutItem> items = {}) {
  WriteRecord(unit, format, std::span<const OutItem>(items.begin(), items.size()));
}

// Formatted read from unit into items: one record, plus one per slash.
void ReadRecord(RecordUnit& unit, const Format& format, std::span<const InItem> items);
void ReadRecord(RecordUnit& unit, std::string_view format, std::span<const InItem> items);
inline void ReadRecord(RecordUnit& unit, std::string_view format,
                       std::initializer_list<InItem> items) {
  ReadRecord(unit, format, std::span<const InItem>(items.begin(), items.size()));
}
inline void ReadRecord(RecordUnit& unit, const Format& format,
                       std::initializer_list<InItem> items) {
  ReadRecord(unit, format, std::span<const InItem>(items.begin(), items.size()));
}

// Internal write: the one record is placed at the start of text and the rest
// of text is blanked; a record longer than text is cut.  A format that
// would end the record (a '/', or reversion) throws IoFailure.
void WriteInternal(std::span<char> text, const Format& format, std::span<const OutItem> items);
void WriteInternal(std::span<char> text, std::string_view format, std::span<const OutItem> items);
inline void WriteInternal(std::span<char> text, std::string_view format,
                          std::initializer_list<OutItem> items) {
  WriteInternal(text, format, std::span<const OutItem>(items.begin(), items.size()));
}
inline void WriteInternal(std::span<char> text, const Format& format,
                          std::initializer_list<OutItem> items) {
  WriteInternal(text, format, std::span<const OutItem>(items.begin(), items.size()));
}

// List-directed write of one record (the debug trace layout): a leading
// blank, one blank between items except between two texts, texts as they
// stand, integers in 11 columns, doubles in 25 columns with 17 significant
// digits (fixed form for 0.1 <= |x| < 1e17, exponent form otherwise, zero
// included).
void WriteListDirected(RecordUnit& unit, std::span<const OutItem> items);
inline void WriteListDirected(RecordUnit& unit, std::initializer_list<OutItem> items) {
  WriteListDirected(unit, std::span<const OutItem>(items.begin(), items.size()));
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_RECORD_FORMAT_H_
