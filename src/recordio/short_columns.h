// Blanks and copies of a few columns, the bulk of record building: the
// blanks before a right-justified field, an nX, a short literal.  A library
// memset or memcpy call costs more than the handful of bytes it moves, so up
// to 16 columns are moved by two fixed-size, possibly overlapping, copies
// (which the compiler turns into single loads and stores); longer runs go
// to the library.
#ifndef KIRVO_RECORDIO_SHORT_COLUMNS_H_
#define KIRVO_RECORDIO_SHORT_COLUMNS_H_

#include <cstddef>
#include <cstring>

namespace kirvo {

inline constexpr std::size_t kShortColumns = 16;
inline constexpr char kBlankColumns[kShortColumns + 1] = "                ";
inline constexpr char kAsteriskColumns[kShortColumns + 1] = "****************";

// out[0, n) = from[0, n) for n <= kShortColumns; the ranges do not overlap.
inline void CopyShortColumns(char* out, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(out, from, 2);
    std::memcpy(out + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *out = *from;
  }
}

// out[0, n) = from[0, n), any n; the ranges do not overlap.
inline void CopyColumns(char* out, const char* from, std::size_t n) {
  if (n > kShortColumns) {
    std::memcpy(out, from, n);
    return;
  }
  CopyShortColumns(out, from, n);
}

// out[0, n) = n blanks.
inline void FillBlanks(char* out, std::size_t n) {
  if (n > kShortColumns) {
    std::memset(out, ' ', n);
    return;
  }
  CopyShortColumns(out, kBlankColumns, n);
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_SHORT_COLUMNS_H_
