// Numeric editing: the text of one integer or real value in an I or F field,
// and in the list-directed layout of the debug trace.  Each function writes
// into a caller's buffer and allocates nothing.
//
// Fw.d rounds the exact binary value x to d decimals, to nearest, a half
// away from zero.  For |x| < 1e9, d <= 9 and w <= 16 (every field of the
// system) this is done in integers: x = m 2^-s exactly, and
//   N = round(x 10^d) = q + (r >= 2^(s-1)),  q, r = m 10^d div, mod 2^s,
// with m 10^d in 128 bits; the digits of N are written straight into the
// field, right to left.  Elsewhere std::to_chars gives the correctly
// rounded digits but breaks exact halves to even; an exact half at d decimals means
//   x * 10^d = k + 1/2   <=>   x * 2^(d+1) * 5^d is an odd integer
//                        <=>   x * 2^(d+1) is an odd integer (5^d is odd),
// which ldexp tests exactly.  Such an x has an exact expansion at d+1
// decimals ending in 5, and that text is rounded up by hand.
//
// Non-finite values (chosen here, after the common Fortran runtimes):
// NaN is "NaN"; an infinity is "Infinity" when the field holds it with its
// sign, else "Inf", else asterisks; only a negative one carries a sign
// ("-Inf", "-Infinity").  All right-justified; below 3 columns asterisks.
#ifndef KIRVO_RECORDIO_NUMERIC_EDIT_H_
#define KIRVO_RECORDIO_NUMERIC_EDIT_H_

#include <cstddef>
#include <cstdint>

namespace kirvo {

// Iw: out[0, width) receives value right-justified, a minus sign before a
// negative value, or width asterisks when it does not fit.
void EditInteger(std::int32_t value, int width, char* out);

// Fw.d: out[0, width) receives value rounded to decimals digits, a minus
// sign for every negative value (also -0.0 and values that round to zero),
// the 0 before the point only when it fits; width asterisks when the text
// is wider than the field.  width <= 255 and decimals <= 255.
void EditFixed(double value, int width, int decimals, char* out);

// List-directed integer: right-justified in 11 columns (always enough for
// 32 bits).  Returns the number of characters written (11).
inline constexpr std::size_t kListIntegerWidth = 11;
std::size_t EditListInteger(std::int32_t value, char* out);

// List-directed double: 25 columns, 17 significant digits.  For
// 0.1 <= |x| < 1e17 the fixed form right-justified in 20 columns and five
// blanks ("  12.500000000000000     "); otherwise, zero included, the
// exponent form d.ddddddddddddddddE+eee right-justified in 25
// ("  1.0000000000000001E-005", "  0.0000000000000000E+000").
// Returns the number of characters written (25).
inline constexpr std::size_t kListRealWidth = 25;
std::size_t EditListReal(double value, char* out);

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_NUMERIC_EDIT_H_
