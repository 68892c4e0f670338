#include "events/event_section.h"

#include <cmath>
#include <string>

#include "casedata/case_layout.h"
#include "casedata/field_checks.h"
#include "casedata/refusal_text.h"
#include "events/event_words.h"
#include "events/network_lookup.h"
#include "recordio/record_format.h"

namespace kirvo {

namespace {

constexpr std::string_view kEventRecordFormat = LayoutOf(CaseSection::kEvents).format;

constexpr std::string_view kUnrecognisedEventFormat =
    "(/3X'ERROR:  EL EVENTO [',A15,'] SOLICITADO NO PUEDE SER'/"
    " 3X'INTERPRETADO POR EL PROGRAMA. SE INTERRUMPIRA SU EJECUCION.'"
    " //3X'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')";

constexpr std::string_view kStartMessageFormat =
    "(/' *** COMIENZA LA SIMULACION EN EL TIEMPO'// ' *** SE SIMULARAN (',I1,"
    "') ESTADOS DIFERENTES DE LA RED,' /'     CON UN TIEMPO MAXIMO DE SIMULACION DE ',F8.3,"
    "' SEGUNDOS.')";

constexpr std::string_view kStepWarningFormat =
    "(//' *** ADVERTENCIA: EL PASO DE CALCULO DE',F8.4,' SEG. ', 'PARA EL PERIODO ',I2,"
    "/4X' ES INFERIOR A LA DURACION DEL MISMO: ',F8.4,' SEG.')";

[[noreturn]] void RejectUnrecognisedEvent(const StudyUnits& units, const EventWord& word) {
  WriteRecord(*units.console, kUnrecognisedEventFormat, {word});
  WriteRecord(*units.report, kUnrecognisedEventFormat, {word});
  PauseForKey(units);
  AbortRun("palabra de evento no reconocida [" + std::string(word.view()) + "]");
}

// The period that record i closes is period i - 1.
void CheckClosedPeriod(const StudyUnits& units, const PeriodSchedule& schedule, int i,
                       long line) {
  const int k = i - 1;
  const double axit = PeriodQuotient(schedule, k);
  if (StepCountFits(axit)) return;
  std::string detail = RecordPlace("EVENTO", i, line) + ": AXIT DEL PERIODO " +
                       std::to_string(k) + " = " + RefusalValue(axit);
  if (std::isfinite(axit)) {
    detail += axit > 0 ? " (LIMITE 32767 PASOS)" : " (LIMITE -32768 PASOS)";
  }
  RefuseCase(units, detail);
}

void CheckOwnPeriod(const CaseData& data, const StudyUnits& units, int i, long line) {
  const PeriodSchedule& schedule = data.schedule;
  if (schedule.paso[i] == 0.0) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": PASO = " + RefusalValue(schedule.paso[i]));
  }
  if (schedule.paso[i] < 0.0) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": PASO DE CALCULO NEGATIVO (PASO = " +
                          RefusalValue(schedule.paso[i]) + ")");
  }
  const PeriodKind kind = KindOfEvent(schedule.evento[i]);
  if ((kind == PeriodKind::kFault || kind == PeriodKind::kExtinction) &&
      FindNode(data, schedule.barra1[i]) == 0) {
    RefuseCase(units, RecordPlace("EVENTO", i, line) + ": BARRA1 = " +
                          QuotedName(schedule.barra1[i].view()) + " NO ES UN NUDO DE LA RED");
  }
}

}  // namespace

double PeriodQuotient(const PeriodSchedule& schedule, int k) {
  const double duration = schedule.tinicio[k + 1] - schedule.tinicio[k];
  return duration / schedule.paso[k];
}

bool StepCountFits(double axit) {
  if (!std::isfinite(axit)) return false;
  const double steps = std::trunc(axit);
  return steps >= -32768.0 && steps <= 32767.0;
}

std::int32_t StepCount(double axit) {
  const auto steps = static_cast<std::int16_t>(std::trunc(axit));
  return static_cast<std::int32_t>(steps) + 1;
}

void ReadEventSection(CaseData& data, const StudyUnits& units) {
  RecordUnit& case_file = *units.case_file;
  PeriodSchedule& schedule = data.schedule;
  LineBuffer heading;
  ReadRecord(case_file, LayoutOf(CaseSection::kEventHeading).format, {heading});

  schedule.nestados = 0;
  for (int i = 1; i <= kMaxEventRecords; ++i) {
    ReadRecord(case_file, kEventRecordFormat,
               {schedule.tinicio[i], schedule.paso[i], schedule.nimpre[i], schedule.nvuelco[i],
                schedule.evento[i], schedule.barra1[i], schedule.barra2[i], schedule.rfalla[i],
                schedule.xfalla[i]});
    const long line = case_file.records_read();
    RefuseNonFiniteFields(units, RecordPlace("EVENTO", i, line),
                          {{"TINICIO", schedule.tinicio[i]}, {"PASO", schedule.paso[i]},
                           {"RFALLA", schedule.rfalla[i]}, {"XFALLA", schedule.xfalla[i]}});
    if (!IsEventWord(schedule.evento[i])) RejectUnrecognisedEvent(units, schedule.evento[i]);
    if (i > 1) CheckClosedPeriod(units, schedule, i, line);
    if (IsClosingWord(schedule.evento[i])) return;
    CheckOwnPeriod(data, units, i, line);
    schedule.nestados = schedule.nestados + 1;
    if (schedule.nimpre[i] == 0) schedule.nimpre[i] = 9999;
    if (schedule.nvuelco[i] == 0) schedule.nvuelco[i] = 1;
  }
  RefuseCase(units, RecordPlace("EVENTO", kMaxEventRecords, case_file.records_read()) +
                        ": NINGUNO DE LOS 10 EVENTOS ES 'FS' O 'FIN  SIMULACION'");
}

void BuildSchedule(CaseData& data, const StudyUnits& units) {
  PeriodSchedule& schedule = data.schedule;
  const std::int32_t nestados = schedule.nestados;
  WriteRecord(*units.report, kStartMessageFormat, {nestados, schedule.tinicio[nestados + 1]});

  for (std::int32_t k = 1; k <= nestados; ++k) {
    schedule.axit[k] = PeriodQuotient(schedule, k);
    WriteListDirected(*units.debug, {"AXIT(", k, ") = ", schedule.axit[k]});
    // The reader has refused every period whose step count does not fit.
    schedule.maxit[k] = StepCountFits(schedule.axit[k]) ? StepCount(schedule.axit[k]) : 0;
    WriteListDirected(*units.debug, {"MAXIT(", k, ")= ", schedule.maxit[k]});
    const double duration = schedule.tinicio[k + 1] - schedule.tinicio[k];
    if (schedule.paso[k] > duration) {
      WriteRecord(*units.console, kStepWarningFormat, {schedule.paso[k], k, duration});
      WriteRecord(*units.report, kStepWarningFormat, {schedule.paso[k], k, duration});
    }
  }
  data.t = -schedule.paso[1];
}

}  // namespace kirvo
