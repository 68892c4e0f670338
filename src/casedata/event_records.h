// The event section of the case file, read record by record with every
// check a record gets before anything of it is used.  The study's schedule
// (events/event_section.h) and the case description's reader
// (casedata/case_reader.h) both read it through here, so that a case is
// accepted or refused by the same rules, in the same order, wherever it is
// read.
//
// Per record i, right after it is read with (2F8.4,2I8,A15,2A8,2F8.4):
//   1. TINICIO, PASO, RFALLA and XFALLA finite (a refusal otherwise);
//   2. EVENTO one of the twelve words: otherwise its message on the console
//      and in the report, the pause, and the run aborts;
//   3. for i > 1, the period that the record closes, i - 1, has a step
//      count that can be formed (casedata/step_count.h);
//   4. the closing word (FS, FIN  SIMULACION) ends the section;
//   5. else the record's own period: PASO neither 0 nor negative, and for
//      F3 and EF a BARRA1 that names a node.
// One of the first ten records must close the list.
#ifndef KIRVO_CASEDATA_EVENT_RECORDS_H_
#define KIRVO_CASEDATA_EVENT_RECORDS_H_

#include <cstdint>
#include <functional>

#include "casedata/case_fields.h"
#include "units/study_units.h"

namespace kirvo {

// One event record as written (no defaults applied).
struct EventRecordFields {
  double tinicio = 0.0;
  double paso = 0.0;
  std::int32_t nimpre = 0;
  std::int32_t nvuelco = 0;
  EventWord evento;
  Name barra1;
  Name barra2;
  double rfalla = 0.0;
  double xfalla = 0.0;
};

// True when the name is a node of the network (a machine or a bus).
using NodePredicate = std::function<bool(const Name&)>;

// Receives record i (1-based) of a period, once it has passed its checks.
using PeriodRecordSink = std::function<void(int, const EventRecordFields&)>;

// Reads the heading line and the event records from the case file, giving
// every period record to take; returns the closing record, which is record
// number (periods + 1).  The heading's text goes to heading when given.
EventRecordFields ReadEventRecords(const StudyUnits& units, const NodePredicate& is_node,
                                   const PeriodRecordSink& take, LineBuffer* heading = nullptr);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_EVENT_RECORDS_H_
