#include "events/event_words.h"

#include <string_view>

namespace kirvo {

namespace {

struct WordPair {
  std::string_view code;
  std::string_view long_word;
};

constexpr WordPair kNormal{"CN", "CONFIG.  NORMAL"};
constexpr WordPair kFault{"F3", "FALLA TRIFASICA"};
constexpr WordPair kExtinction{"EF", "EXTINCION FALLA"};
constexpr WordPair kOpening{"AE", "APERTURA ENLACE"};
constexpr WordPair kReclosing{"RE", "RECIERRE ENLACE"};
constexpr WordPair kClosing{"FS", "FIN  SIMULACION"};

bool Names(const EventWord& word, const WordPair& pair) {
  return word == pair.code || word == pair.long_word;
}

}  // namespace

bool IsClosingWord(const EventWord& word) { return Names(word, kClosing); }

bool IsEventWord(const EventWord& word) {
  return Names(word, kNormal) || Names(word, kFault) || Names(word, kExtinction) ||
         Names(word, kOpening) || Names(word, kReclosing) || Names(word, kClosing);
}

PeriodKind KindOfEvent(const EventWord& word) {
  if (Names(word, kNormal)) return PeriodKind::kNormal;
  if (Names(word, kFault)) return PeriodKind::kFault;
  if (Names(word, kExtinction)) return PeriodKind::kExtinction;
  if (Names(word, kOpening)) return PeriodKind::kOpening;
  return PeriodKind::kReclosing;
}

}  // namespace kirvo
