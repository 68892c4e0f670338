// The network of every period: at the start of period k the complete matrix
// of the current state, Ystate, takes the change that the period's event
// asks for; the period's matrix Ywork is loaded from it, printed, reduced to
// the generator nodes and integrated (PeriodTail).  Ystate, the fault
// admittances YFALLA, the link states, the machine state and the clock carry
// over from one period to the next.
//
//   CN  Ystate := Ybus; every YFALLA := 0; every link closed.  Not printed.
//   F3  at node J = FindNode(BARRA1), with rf, xf the single-precision
//       RFALLA, XFALLA (0 replaced by 1.0E-11):
//         yf = 1 / (rf + j xf);  Ystate(J,J) += yf;  YFALLA(J) += yf
//       so faults at one node accumulate.
//   EF  at node J: no active fault (YFALLA(J) exactly 0) aborts the run;
//       otherwise Ystate(J,J) -= YFALLA(J) and YFALLA(J) := 0.
//   AE  opens the last closed link whose end names are (BARRA1, BARRA2) in
//       either order, removing its whole stamp on its own end nodes
//       f = FindBusNode(from name), t = FindBusNode(to name):
//         Y(f,f) -= ys + from shunt;   Y(t,t) -= ys + to shunt;
//         Y(f,t) += ys;                Y(t,f) += ys
//       (in that order, the sum ys + shunt formed first), with ys the series
//       term stamped off the diagonal (1/Z for a line, a/Z for a
//       transformer).  A parallel link stays coupled, a transformer goes with
//       its ratio terms.  No closed link of those names aborts the run.
//   RE  recloses the last open link of those names, adding the same four
//       terms back; no open link of those names aborts the run.
//
// The time loop (study/run_study.h: RunPeriods) runs each period as: start
// of its sample schedule, the block of its event, PeriodTail.  Every period
// runs on Ywork := Ystate.  A period whose AXIT is below 1
// (or not a number) stops after its printout: no reduction, no integration,
// the clock does not move, but its change stays in Ystate.
//
// The aborts (CORRIDA ABORTADA) write their message and end the run through
// AbortRun: EF console then report; AE report then console, then the pause;
// RE console then report.
#ifndef KIRVO_EVENTS_NETWORK_STATES_H_
#define KIRVO_EVENTS_NETWORK_STATES_H_

#include "casedata/case_data.h"
#include "simulation/result_files.h"
#include "units/study_units.h"

namespace kirvo {

// The five period blocks: banner, network change (Ystate, then Ywork loaded
// from it) and printout.
void EnterNormalConfiguration(CaseData& data, const StudyUnits& units, int k);
void ApplyThreePhaseFault(CaseData& data, const StudyUnits& units, int k);
void ExtinguishFault(CaseData& data, const StudyUnits& units, int k);
void OpenLink(CaseData& data, const StudyUnits& units, int k);
void RecloseLink(CaseData& data, const StudyUnits& units, int k);

// The common end of every period on the loaded Ywork: unless AXIT(k) < 1,
// Kron reduction, reduced matrix, the shaft-power change of a CN period,
// the table heading and the integration.
// texts are the run's result-row texts, formats the row formats compiled
// from them.
void PeriodTail(CaseData& data, const StudyUnits& units, int k, const ResultFormats& texts,
                const ResultRowFormats& formats);

// The whole stamp of link entry l taken out of (sign -1) or put back into
// (sign +1) Ystate.
void RestampLink(CaseData& data, int l, int sign);

}  // namespace kirvo

#endif  // KIRVO_EVENTS_NETWORK_STATES_H_
