/*
 * Reads the event section record by record and hands each accepted period to the caller's sink
 * until the closing word ends the loop. A period's length is known only once the next record gives
 * its TINICIO, so the loop keeps the previous record, and a period already given to the sink can
 * still be refused when its successor is read. Refusals do not return here, so the reader has no
 * error result to test.
 */
#include "casedata/event_records.h"

#include <cmath>
#include <string>

#include "casedata/case_layout.h"
#include "casedata/event_word_table.h"
#include "casedata/field_checks.h"
#include "casedata/refusal_text.h"
#include "casedata/step_count.h"
#include "recordio/record_format.h"

namespace kirvo {

namespace {

constexpr std::string_view kUnrecognisedEventFormat =
    "(/3X'ERROR:  EL EVENTO [',A15,'] SOLICITADO NO PUEDE SER'/"
    " 3X'INTERPRETADO POR EL PROGRAMA. SE INTERRUMPIRA SU EJECUCION.'"
    " //3X'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')";

// Both copies of the message are written before the pause and the abort, since AbortRun does not
// return.
[[noreturn]] void RejectUnrecognisedEvent(const StudyUnits& units, const EventWord& word) {
  WriteRecord(*units.console, kUnrecognisedEventFormat, {word});
  WriteRecord(*units.report, kUnrecognisedEventFormat, {word});
  PauseForKey(units);
  AbortRun("palabra de evento no reconocida [" + std::string(word.view()) + "]");
}

// Record i closes period i - 1, which `previous` opened.
void CheckClosedPeriod(const StudyUnits& units, const EventRecordFields& previous,
                       const EventRecordFields& record, int i, long line) {
  // Record 3 closes period 2: the refusal names period 2 as the faulty one but places it at record
  // 3 and its line. previous.paso is positive here, because CheckOwnPeriod has passed that record
  // before the loop stored it.
  const int k = i - 1;
  const double axit = StepQuotient(previous.tinicio, record.tinicio, previous.paso);
  if (StepCountFits(axit)) return;
  std::string detail = RecordPlace("EVENTO", i, line) + ": AXIT DEL PERIODO " +
                       std::to_string(k) + " = " + RefusalValue(axit);
  // A limit is named only for a finite quotient, chosen by its sign; an infinite or NaN one is
  // shown by its value alone.
  if (std::isfinite(axit)) {
    detail += axit > 0 ? " (LIMITE 32767 PASOS)" : " (LIMITE -32768 PASOS)";
  }
  RefuseCase(units, detail);
}

void CheckOwnPeriod(const StudyUnits& units, const NodePredicate& is_node,
                    const EventRecordFields& record, int i, long line) {
  if (record.paso == 0.0) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": PASO = " + RefusalValue(record.paso));
  }
  if (record.paso < 0.0) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": PASO DE CALCULO NEGATIVO (PASO = " +
                          RefusalValue(record.paso) + ")");
  }
  // BARRA1 is checked only for the two fault words; through EventCodeOf the long words get the
  // same check as F3 and EF.
  const std::string_view code = EventCodeOf(record.evento.view());
  if ((code == "F3" || code == "EF") && !is_node(record.barra1)) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": BARRA1 = " +
                          QuotedName(record.barra1.view()) + " NO ES UN NUDO DE LA RED");
  }
}

}  // namespace

EventRecordFields ReadEventRecords(const StudyUnits& units, const NodePredicate& is_node,
                                   const PeriodRecordSink& take, LineBuffer* heading) {
  RecordUnit& case_file = *units.case_file;
  LineBuffer heading_line;
  ReadRecord(case_file, LayoutOf(CaseSection::kEventHeading).format, {heading_line});
  if (heading != nullptr) *heading = heading_line;

  const std::string_view format = LayoutOf(CaseSection::kEvents).format;
  EventRecordFields previous;
  for (int i = 1; i <= kCaseFileLimits.event_records; ++i) {
    // A new record for each pass, so no field carries over from the one before.
    EventRecordFields r;
    ReadRecord(case_file, format,
               {r.tinicio, r.paso, r.nimpre, r.nvuelco, r.evento, r.barra1, r.barra2, r.rfalla,
                r.xfalla});
    const long line = case_file.records_read();
    RefuseNonFiniteFields(units, RecordPlace("EVENTO", i, line),
                          {{"TINICIO", r.tinicio}, {"PASO", r.paso}, {"RFALLA", r.rfalla},
                           {"XFALLA", r.xfalla}});
    const std::string_view code = EventCodeOf(r.evento.view());
    if (code.empty()) RejectUnrecognisedEvent(units, r.evento);
    // This stands before the FS return so that the closing record also closes the last period.
    if (i > 1) CheckClosedPeriod(units, previous, r, i, line);
    // The closing record leaves before CheckOwnPeriod, which would refuse its blank PASO, read as
    // 0.
    if (code == "FS") return r;
    CheckOwnPeriod(units, is_node, r, i, line);
    take(i, r);
    previous = r;
  }
  // Reached only when no record up to the limit closed the list. The 10 in the text is a literal
  // and must follow kCaseFileLimits.event_records if that changes.
  RefuseCase(units, RecordPlace("EVENTO", kCaseFileLimits.event_records, case_file.records_read()) +
                        ": NINGUNO DE LOS 10 EVENTOS ES 'FS' O 'FIN  SIMULACION'");
}

}  // namespace kirvo
