// The twelve event words of the case file's event section and the period
// kind each one starts.  A word is the 15 characters of its field, compared
// over all 15 positions: a two-letter code followed by 13 blanks, or a long
// word of exactly 15 characters.  Upper case, starting in the field's first
// column; the two long words "CONFIG.  NORMAL" and "FIN  SIMULACION" hold
// two consecutive blanks.
//
//   CN  CONFIG.  NORMAL   normal configuration (shaft-power change optional)
//   F3  FALLA TRIFASICA   three-phase fault at a bus
//   EF  EXTINCION FALLA   fault extinction
//   AE  APERTURA ENLACE   link opening
//   RE  RECIERRE ENLACE   link reclosing
//   FS  FIN  SIMULACION   end of the simulation: closes the list
#ifndef KIRVO_EVENTS_EVENT_WORDS_H_
#define KIRVO_EVENTS_EVENT_WORDS_H_

#include "casedata/case_data.h"
#include "simulation/swing_integrator.h"

namespace kirvo {

// The five kinds of network period.
enum class PeriodKind { kNormal, kFault, kExtinction, kOpening, kReclosing };

// True when the word is one of the twelve.
bool IsEventWord(const EventWord& word);

// True for "FS" and "FIN  SIMULACION".
bool IsClosingWord(const EventWord& word);

// The kind of period a recognised, non-closing word starts.
PeriodKind KindOfEvent(const EventWord& word);

// How step 1 of a period of this kind averages the accelerating power: in
// the predictor solution too in CN and F3 periods.
FirstStepAveraging AveragingOf(PeriodKind kind);

}  // namespace kirvo

#endif  // KIRVO_EVENTS_EVENT_WORDS_H_
