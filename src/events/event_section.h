// The event section of the case file and the period schedule built from it.
//
// Each event record starts a period (ESTADO) in which the network stays as
// the event leaves it; the closing record (FS) gives the end time of the
// last period.  Record k goes into entry k of the PeriodSchedule, the
// closing record into entry NESTADOS + 1, so TINICIO(k + 1) ends period k.
//
// Per period k:
//   duration = TINICIO(k+1) - TINICIO(k)
//   AXIT(k)  = duration / PASO(k)           (double, from the unrounded difference)
//   MAXIT(k) = trunc(AXIT(k)) + 1           (truncation toward zero through a
//                                            16-bit integer)
// so a period of 0.1 s in steps of 0.01 s has AXIT = 10 and MAXIT = 11, and
// 0.2 .. 0.35 s has AXIT = 14.999999999999996 and MAXIT = 15.
//
// The section is checked while it is read, record after record, before
// anything of it is written: an unrecognised event word ends the run with
// its message and a pause (status of an abort); then the period that the
// record closes must have a finite AXIT whose truncation fits 16 bits; then
// the record's own period must have a non-zero PASO and, for F3 and EF, a
// BARRA1 that names a node; and one of the first ten records must close the
// list.  Those checks refuse the case (RefuseCase).
#ifndef KIRVO_EVENTS_EVENT_SECTION_H_
#define KIRVO_EVENTS_EVENT_SECTION_H_

#include <cstdint>

#include "casedata/case_data.h"
#include "casedata/step_count.h"
#include "units/study_units.h"

namespace kirvo {

// Reads the heading line and the event records into data.schedule
// (casedata/event_records.h reads and checks each), with NESTADOS and the
// interval defaults (NIMPRE 0 -> 9999, NVUELCO 0 -> 1).
void ReadEventSection(CaseData& data, const StudyUnits& units);

// The start message, AXIT and MAXIT of every period with the two debug
// trace lines each, the step warnings, and the clock set to -PASO(1).
void BuildSchedule(CaseData& data, const StudyUnits& units);

// AXIT of period k: (TINICIO(k+1) - TINICIO(k)) / PASO(k).
double PeriodQuotient(const PeriodSchedule& schedule, int k);

}  // namespace kirvo

#endif  // KIRVO_EVENTS_EVENT_SECTION_H_
