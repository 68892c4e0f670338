// The twelve words of the case file's event section: six two-letter codes,
// each with its 15-character long word.  A word field equals a code when it
// holds the two letters followed by 13 blanks, and a long word when it
// holds exactly those 15 characters (blank-padded comparison: upper case,
// from the field's first column; "CONFIG.  NORMAL" and "FIN  SIMULACION"
// hold two consecutive blanks).  Shared by the study's event section and by
// the plots, which mark the events on the swing curves.
#ifndef KIRVO_CASEDATA_EVENT_WORD_TABLE_H_
#define KIRVO_CASEDATA_EVENT_WORD_TABLE_H_

#include <string_view>

#include "recordio/fixed_text.h"

namespace kirvo {

struct EventWordPair {
  std::string_view code;
  std::string_view long_word;
};

inline constexpr EventWordPair kEventWordPairs[] = {
    {"CN", "CONFIG.  NORMAL"},  // normal configuration
    {"F3", "FALLA TRIFASICA"},  // three-phase fault
    {"EF", "EXTINCION FALLA"},  // fault extinction
    {"AE", "APERTURA ENLACE"},  // link opening
    {"RE", "RECIERRE ENLACE"},  // link reclosing
    {"FS", "FIN  SIMULACION"},  // end of the simulation
};

// The code of a word field ("FALLA TRIFASICA" gives "F3"), or empty when the
// field holds none of the twelve words.
inline std::string_view EventCodeOf(std::string_view word) {
  for (const EventWordPair& pair : kEventWordPairs) {
    if (TextEquals(word, pair.code) || TextEquals(word, pair.long_word)) return pair.code;
  }
  return {};
}

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_EVENT_WORD_TABLE_H_
