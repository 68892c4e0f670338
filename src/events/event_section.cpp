/*
 * Loads the period schedule from the event records and then derives the step count of each period.
 * ReadEventSection has to run first: BuildSchedule relies on its NESTADOS and on the closing time
 * stored in the entry after the last period, because a duration is the difference of two
 * neighbouring start times. Both work in place on data.schedule, whose periods count from 1.
 */
#include "events/event_section.h"

#include <cmath>
#include <string>

#include "casedata/event_records.h"
#include "events/network_lookup.h"
#include "recordio/record_format.h"

namespace kirvo {

namespace {

constexpr std::string_view kStartMessageFormat =
    "(/' *** COMIENZA LA SIMULACION EN EL TIEMPO'// ' *** SE SIMULARAN (',I1,"
    "') ESTADOS DIFERENTES DE LA RED,' /'     CON UN TIEMPO MAXIMO DE SIMULACION DE ',F8.3,"
    "' SEGUNDOS.')";

constexpr std::string_view kStepWarningFormat =
    "(//' *** ADVERTENCIA: EL PASO DE CALCULO DE',F8.4,' SEG. ', 'PARA EL PERIODO ',I2,"
    "/4X' ES INFERIOR A LA DURACION DEL MISMO: ',F8.4,' SEG.')";

}  // namespace

// Reads entry k + 1 as well, so k may run from 1 to NESTADOS only after the closing record has
// been stored.
double PeriodQuotient(const PeriodSchedule& schedule, int k) {
  return StepQuotient(schedule.tinicio[k], schedule.tinicio[k + 1], schedule.paso[k]);
}

void ReadEventSection(CaseData& data, const StudyUnits& units) {
  PeriodSchedule& schedule = data.schedule;
  schedule.nestados = 0;
  auto store = [&schedule](int i, const EventRecordFields& r) {
    schedule.tinicio[i] = r.tinicio;
    schedule.paso[i] = r.paso;
    schedule.nimpre[i] = r.nimpre;
    schedule.nvuelco[i] = r.nvuelco;
    schedule.evento[i] = r.evento;
    schedule.barra1[i] = r.barra1;
    schedule.barra2[i] = r.barra2;
    schedule.rfalla[i] = r.rfalla;
    schedule.xfalla[i] = r.xfalla;
  };
  const EventRecordFields closing = ReadEventRecords(
      units, [&data](const Name& name) { return FindNode(data, name) != 0; },
      [&](int i, const EventRecordFields& r) {
        store(i, r);
        // Follows the last record delivered, so the closing record lands one entry further on: in
        // entry 6 after five periods, in entry 1 when there are none.
        schedule.nestados = i;
        if (schedule.nimpre[i] == 0) schedule.nimpre[i] = 9999;
        if (schedule.nvuelco[i] == 0) schedule.nvuelco[i] = 1;
      });
  // The closing record bypasses the defaults above, so a zero NIMPRE or NVUELCO stays zero in its
  // entry.
  store(schedule.nestados + 1, closing);
}

void BuildSchedule(CaseData& data, const StudyUnits& units) {
  PeriodSchedule& schedule = data.schedule;
  const std::int32_t nestados = schedule.nestados;
  WriteRecord(*units.report, kStartMessageFormat, {nestados, schedule.tinicio[nestados + 1]});

  for (std::int32_t k = 1; k <= nestados; ++k) {
    // AXIT is kept beside MAXIT because PeriodTail tests it to decide whether the period is
    // integrated at all.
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
  // A first step of 0.01 s starts the clock at -0.01 s.
  data.t = -schedule.paso[1];
}

}  // namespace kirvo
