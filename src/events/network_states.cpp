/*
 * Turns each event into an edit of the complete admittance matrix and runs the period on a copy of
 * the result. The five event blocks bring data.ystate up to date and load data.ywork, which
 * PeriodTail then reduces and integrates, so the block of period k must come before its
 * PeriodTail. The YFALLA entries and the open flags record what is stamped in data.ystate; they
 * must change together with it, since later events use them to find what to undo.
 */
#include "events/network_states.h"

#include <string>

#include "events/event_words.h"
#include "events/network_lookup.h"
#include "network/admittance_matrix.h"
#include "network/kron_reduction.h"
#include "network/matrix_report.h"
#include "recordio/record_format.h"
#include "simulation/sample_schedule.h"
#include "simulation/sample_writers.h"
#include "simulation/shaft_power.h"
#include "simulation/swing_integrator.h"

namespace kirvo {

namespace {

constexpr std::string_view kNormalBanner =
    "(/' *** ESTADO #',I1,':'/ 5X,'RED OPERANDO EN CONFIGURACION NORMAL A PARTIR DE LOS ',"
    " F6.4,' SEGUNDOS,'/5X'EN PASOS DE CALCULO DE ',F6.4,' SEGUNDOS.'/)";

constexpr std::string_view kFaultBanner =
    "(/' *** ESTADO #',I1,':'/5X 'RED OPERANDO CON FALLA TRIFASICA DE VALOR RFALLA = ',F8.4,"
    "' PU y'/5X'XFALLA = ',F8.4,' PU EN BARRA ',A8,' A PARTIR DE LOS ',F6.4,"
    " ' SEGUNDOS,'/5X'EN PASOS DE CALCULO DE ',F6.4,' SEGUNDOS.'/)";

constexpr std::string_view kExtinctionBanner =
    "(/' *** ESTADO #',I1,':'/5X,'RED OPERANDO CON FALLA EXTINGUIDA EN BARRA \"',A8,"
    "'\" A PARTIR DE LOS'/5X,F6.4,' SEGUNDOS,',' EN PASOS DE CALCULO DE ',F6.4,"
    "' SEGUNDOS.'/)";

constexpr std::string_view kOpeningBanner =
    "(/' *** ESTADO #',I1,':'/5X,'RED OPERANDO CON ENLACE ABIERTO ENTRE LAS BARRAS \"',A8,"
    "'\" Y \"',A8,'\"'/5X,'A PARTIR DE LOS ',F6.4,' SEGUNDOS, EN PASOS DE CALCULO DE ',F6.4,"
    "' SEGUNDOS.'/)";

constexpr std::string_view kReclosingBanner =
    "(/' *** ESTADO #',I1,':'/5X,'RED OPERANDO CON ENLACE CERRADO ENTRE LAS BARRAS \"',A8,"
    "'\" Y \"',A8,'\"'/5X,'A PARTIR DE LOS ',F6.4,' SEGUNDOS, EN PASOS DE CALCULO DE ',F6.4,"
    "' SEGUNDOS.'/)";

constexpr std::string_view kFaultHeading =
    "(12X,57('-')/,12X, 'R E D   E N   C O N F I G U R A C I O N   D E   F A L L A'"
    " /12X,57('-'))";

constexpr std::string_view kNoFaultMessage =
    "(//' *** CORRIDA ABORTADA: ' 'SE INTENTO EXTINGUIR UNA FALLA INEXISTENTE ***')";
constexpr std::string_view kNoLinkToOpenMessage =
    "(//' *** CORRIDA ABORTADA: ' 'SE INTENTO ABRIR UN ENLACE INEXISTENTE ***')";
constexpr std::string_view kNoLinkToCloseMessage =
    "(//' *** CORRIDA ABORTADA: ' 'SE INTENTO CERRAR UN ENLACE INEXISTENTE ***')";

// The fault resistance or reactance that replaces a zero: the
// single-precision 1.0E-11.
constexpr double kSolidFaultValue = static_cast<double>(1.0e-11f);

// Serves both link events because their two banners take the same five values in the same order:
// period, two bus names, start time, step.
void WriteLinkBanner(const CaseData& data, const StudyUnits& units, int k,
                     std::string_view banner) {
  const PeriodSchedule& s = data.schedule;
  WriteRecord(*units.report, banner,
              {std::int32_t{k}, s.barra1[k], s.barra2[k], s.tinicio[k], s.paso[k]});
}

}  // namespace

// Changes the matrix only; the caller sets the link's open flag. For example, ys = -j10 with a
// from shunt of j0.1 gives a from term of -j9.9: removal subtracts -j9.9 from Y(f,f) and adds -j10
// to Y(f,t), which takes a lone link's +j10 there to zero.
void RestampLink(CaseData& data, int l, int sign) {
  const LinkEntry& link = data.links[l];
  const int f = FindBusNode(data, link.from_name.view());
  const int t = FindBusNode(data, link.to_name.view());
  // Each end has its own shunt, so the two diagonal terms can differ while both off-diagonal terms
  // use the same ys.
  const ComplexD from_term{link.ys.re + link.from_shunt.re, link.ys.im + link.from_shunt.im};
  const ComplexD to_term{link.ys.re + link.to_shunt.re, link.ys.im + link.to_shunt.im};
  Matrix& y = data.ystate;
  if (sign < 0) {
    Subtract(y(f, f), from_term);
    Subtract(y(t, t), to_term);
    Add(y(f, t), link.ys);
    Add(y(t, f), link.ys);
  } else {
    Add(y(f, f), from_term);
    Add(y(t, t), to_term);
    Subtract(y(f, t), link.ys);
    Subtract(y(t, f), link.ys);
  }
}

void PeriodTail(CaseData& data, const StudyUnits& units, int k, const ResultFormats& texts,
                const ResultRowFormats& formats) {
  // Written as a negated >= so that a NaN also returns here; a plain "< 1.0" would let it through.
  // A 0.02 s period with a 0.05 s step has AXIT 0.4 and stops here.
  if (!(data.schedule.axit[k] >= 1.0)) return;
  const PeriodKind kind = KindOfEvent(data.schedule.evento[k]);
  // The reduction has to come first, because the print that follows shows its result. The
  // shaft-power change comes before the integration so that the period already runs with it.
  ReduceWorkMatrix(data, units);
  PrintReducedMatrix(*units.report, data);
  if (kind == PeriodKind::kNormal) ApplyShaftPowerEvent(data, *units.report, k);
  WriteDumpHeading(*units.report, data, texts);
  IntegratePeriod(data, units, k, AveragingOf(kind), formats);
}

void EnterNormalConfiguration(CaseData& data, const StudyUnits& units, int k) {
  const PeriodSchedule& s = data.schedule;
  WriteRecord(*units.report, kNormalBanner, {std::int32_t{k}, s.tinicio[k], s.paso[k]});
  CopyNodeBlock(data.ystate, data.ybus, data.nt());
  // Copying from Ybus is the same as copying from Ystate here, as the line above has just made
  // them equal over the NT nodes.
  CopyNodeBlock(data.ywork, data.ybus, data.nt());
  // These records must be reset along with the matrix. A leftover YFALLA would let a later EF
  // subtract an admittance that is no longer stamped, and a leftover open flag would let a later
  // RE stamp a link twice.
  for (ComplexD& y : data.yfalla) y = {};
  for (LinkEntry& link : data.links) link.open = false;
}

void ApplyThreePhaseFault(CaseData& data, const StudyUnits& units, int k) {
  PeriodSchedule& s = data.schedule;
  // Written before the zeros are replaced below, so the banner shows the RFALLA and XFALLA of the
  // record.
  WriteRecord(*units.report, kFaultBanner,
              {std::int32_t{k}, s.rfalla[k], s.xfalla[k], s.barra1[k], s.tinicio[k], s.paso[k]});
  // The reader refuses an F3 record whose BARRA1 names no node, so j is not 0 here.
  const int j = FindNode(data, s.barra1[k]);
  // Keeps a fault of zero impedance from dividing by zero: with both values at 1.0E-11, yf is
  // about 5E10 - j5E10. Each zero is replaced on its own, and the new value stays in the schedule.
  if (s.rfalla[k] == 0.0) s.rfalla[k] = kSolidFaultValue;
  if (s.xfalla[k] == 0.0) s.xfalla[k] = kSolidFaultValue;
  // The narrowing affects the result: 0.1 goes into the quotient as about 0.1000000015.
  const float rf = static_cast<float>(s.rfalla[k]);
  const float xf = static_cast<float>(s.xfalla[k]);
  const ComplexD yf = ComplexQuotient(ComplexD{1.0, 0.0}, ComplexD{rf, xf});
  Add(data.ystate(j, j), yf);
  // Keeps the sum of the faults at this node: 2 - j4 followed by 1 - j1 leaves 3 - j5, which a
  // single EF then removes.
  Add(data.yfalla[j], yf);
  CopyNodeBlock(data.ywork, data.ystate, data.nt());
  WriteRecord(*units.report, kFaultHeading);
  PrintCompleteMatrix(*units.report, data, data.ywork);
}

void ExtinguishFault(CaseData& data, const StudyUnits& units, int k) {
  const PeriodSchedule& s = data.schedule;
  WriteRecord(*units.report, kExtinctionBanner,
              {std::int32_t{k}, s.barra1[k], s.tinicio[k], s.paso[k]});
  const int j = FindNode(data, s.barra1[k]);
  const ComplexD fault = data.yfalla[j];
  // An exact comparison works because a node without a fault holds an assigned zero, not the
  // remainder of a subtraction.
  if (fault.re == 0.0 && fault.im == 0.0) {
    WriteRecord(*units.console, kNoFaultMessage);
    WriteRecord(*units.report, kNoFaultMessage);
    AbortRun("no hay falla que extinguir en " + std::string(s.barra1[k].trimmed()));
  }
  Subtract(data.ystate(j, j), fault);
  // Without this reset a second EF at the same node would pass the test above and subtract the
  // fault again.
  data.yfalla[j] = {};
  CopyNodeBlock(data.ywork, data.ystate, data.nt());
  PrintCompleteMatrix(*units.report, data, data.ywork);
}

void OpenLink(CaseData& data, const StudyUnits& units, int k) {
  const PeriodSchedule& s = data.schedule;
  WriteLinkBanner(data, units, k, kOpeningBanner);
  const int l = FindLink(data, s.barra1[k], s.barra2[k], LinkState::kClosed);
  // Checked before the matrix is touched; index 0 must not reach RestampLink, as link entries
  // start at 1.
  if (l == 0) {
    WriteRecord(*units.report, kNoLinkToOpenMessage);
    WriteRecord(*units.console, kNoLinkToOpenMessage);
    PauseForKey(units);
    AbortRun("no hay enlace cerrado que abrir entre " + std::string(s.barra1[k].trimmed()) +
             " y " + std::string(s.barra2[k].trimmed()));
  }
  RestampLink(data, l, -1);
  // Takes the link out of later searches for a closed one and makes it available to a reclosing.
  data.links[l].open = true;
  CopyNodeBlock(data.ywork, data.ystate, data.nt());
  PrintCompleteMatrix(*units.report, data, data.ywork);
}

void RecloseLink(CaseData& data, const StudyUnits& units, int k) {
  const PeriodSchedule& s = data.schedule;
  WriteLinkBanner(data, units, k, kReclosingBanner);
  // The heading goes out before the link is looked up, so a failed reclosing leaves it in the
  // report ahead of the abort message. The rows wait until the link is stamped.
  PrintCompleteMatrixHeading(*units.report, data);
  const int l = FindLink(data, s.barra1[k], s.barra2[k], LinkState::kOpen);
  if (l == 0) {
    WriteRecord(*units.console, kNoLinkToCloseMessage);
    WriteRecord(*units.report, kNoLinkToCloseMessage);
    AbortRun("no hay enlace abierto que recerrar entre " + std::string(s.barra1[k].trimmed()) +
             " y " + std::string(s.barra2[k].trimmed()));
  }
  RestampLink(data, l, +1);
  data.links[l].open = false;
  CopyNodeBlock(data.ywork, data.ystate, data.nt());
  PrintCompleteMatrixRows(*units.report, data, data.ywork);
}

}  // namespace kirvo
