// Field reading: the value of one I, F or A field of an input record.
//
// Numeric fields are read with null blanks: every blank in the field is
// skipped, wherever it stands, and a field of blanks only is zero.  Columns
// past the end of a short record count as blanks, so a caller passes just
// the characters that the record has.
//
//   Iw   [sign] digits                          (a lone sign reads as 0)
//   Fw.d [sign] mantissa [exponent]
//        mantissa: digits with at most one '.', possibly empty ("." and
//                  "-" read as 0, and so does "E5")
//        exponent: (E|D|e|d) [sign] digits, or sign digits
//        Without a '.', the last d digits of the mantissa are decimals:
//        value = mantissa * 10^(exponent - d)   (F8.2 "1234" = 12.34,
//        "1234E2" = 1234.0); a '.' overrides d.  "Inf", "Infinity" and
//        "NaN" (any case, optionally signed) are accepted too.  The value
//        is the correctly rounded double; beyond the double range it is an
//        infinity, below it zero, with the field's sign (so "-0" is -0.0).
//   Aw   into a text of n characters: w <= n fills the text from the left
//        and blanks the rest; w > n takes the rightmost n of the w columns.
#ifndef KIRVO_RECORDIO_FIELD_READ_H_
#define KIRVO_RECORDIO_FIELD_READ_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kirvo {

enum class FieldStatus : std::uint8_t {
  kOk,
  kBadInteger,       // "Bad value during integer read"
  kIntegerOverflow,  // "Value overflowed during integer read"
  kBadReal,          // "Bad value during floating point read"
};

// The runtime's reason text for a failed status.
const char* FieldFailureReason(FieldStatus status);

FieldStatus ReadIntegerField(std::string_view field, std::int32_t& value);
FieldStatus ReadRealField(std::string_view field, int decimals, double& value);

// field: the record's characters of an A field of width columns
// (field.size() <= width; the rest are blanks).
void ReadTextField(std::string_view field, std::size_t width, std::span<char> text);

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FIELD_READ_H_
