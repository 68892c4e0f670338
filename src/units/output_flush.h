// The check that comes before a run's end message: the trace and the five
// result files are flushed, every one of them even when one fails, so that
// the end line in the report is written only when everything before it
// reached its file.
#ifndef KIRVO_UNITS_OUTPUT_FLUSH_H_
#define KIRVO_UNITS_OUTPUT_FLUSH_H_

#include "units/study_units.h"

namespace kirvo {

// Flushes the debug unit and the result units in order; throws the first
// IoFailure once all have been tried.
void FlushOutputsBeforeEnd(const StudyUnits& units);

}  // namespace kirvo

#endif  // KIRVO_UNITS_OUTPUT_FLUSH_H_
