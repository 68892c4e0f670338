/*
 * Reduces an event word to its two-letter code with EventCodeOf, then the code to a period kind
 * and the kind to an averaging rule; an empty code marks an unknown word.
 */
#include "events/event_words.h"

#include <string_view>

#include "casedata/event_word_table.h"

namespace kirvo {

bool IsClosingWord(const EventWord& word) { return EventCodeOf(word.view()) == "FS"; }

bool IsEventWord(const EventWord& word) { return !EventCodeOf(word.view()).empty(); }

// Whatever is not one of the four tested codes comes out as reclosing, FS and unknown words
// included, so callers must rule those out first.
PeriodKind KindOfEvent(const EventWord& word) {
  const std::string_view code = EventCodeOf(word.view());
  if (code == "CN") return PeriodKind::kNormal;
  if (code == "F3") return PeriodKind::kFault;
  if (code == "EF") return PeriodKind::kExtinction;
  if (code == "AE") return PeriodKind::kOpening;
  return PeriodKind::kReclosing;
}

FirstStepAveraging AveragingOf(PeriodKind kind) {
  return kind == PeriodKind::kNormal || kind == PeriodKind::kFault
             ? FirstStepAveraging::kPredictorAndEndOfStep
             : FirstStepAveraging::kEndOfStepOnly;
}

}  // namespace kirvo
