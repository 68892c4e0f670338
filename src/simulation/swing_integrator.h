// The swing-equation integrator: advances the rotor motion of every machine
// through one network period, against the reduced matrix Ykron of that
// period (the leading NG x NG block of CaseData::ywork after KronReduce).
//
// Classical model, per machine i (no reference machine, no centre of
// inertia; every angle and speed is the machine's own against the
// synchronous reference):
//
//   dDELTA(i)/dt = OMEGA(i)
//   M(i) dOMEGA(i)/dt = PACEL(i) - D(i) OMEGA(i),   ALFA(i) = dOMEGA(i)/dt
//   PACEL(i) = PMEC(i) - PELEC(i),   M(i) = H(i) / (pi f)  (single-precision pi)
//
// PELEC comes from the network solution at given angles theta(1 .. NG):
//
//   E(j)    = |E'(j)| cos theta(j) + j |E'(j)| sin theta(j)     (single)
//   I(i)    = sum over j = 1 .. NG of Ykron(i, j) E(j)          (single, rounded
//                                                                 after every term)
//   PELEC(i) = Re E(i) Re I(i) + Im E(i) Im I(i)                (single)
//
// One step of length h (Euler predictor, trapezoidal corrector):
//
//   t := t + h
//   predicted DELTA = DELTA + h OMEGA;  predicted OMEGA = OMEGA + h ALFA
//   solve at predicted DELTA; predicted ALFA = (PACEL - D predicted OMEGA) / M
//   DELTA := DELTA + (predicted OMEGA + OMEGA) h/2
//   OMEGA := OMEGA + (ALFA + predicted ALFA) h/2
//   solve at DELTA; ALFA = (PACEL - D OMEGA) / M
//
// The new DELTA needs the predicted OMEGA only, not the predictor's
// solution, so a step makes both solutions' phasors and currents together;
// every value is the one the two solutions made one after the other give.
//
// At step 1 of a period the accelerating power is averaged with the one kept
// from the last step of the previous period (0 before the first period),
// p := (p + previous PACEL) / 2: in the end-of-step solution always, in the
// predictor solution only in CN and F3 periods (FirstStepAveraging).  The predictor of step 1
// therefore uses the acceleration left by the previous network.
//
// Nothing here allocates: the state lives in CaseData, the rows are written
// through formats compiled once per run.
#ifndef KIRVO_SIMULATION_SWING_INTEGRATOR_H_
#define KIRVO_SIMULATION_SWING_INTEGRATOR_H_

#include "casedata/case_data.h"
#include "simulation/result_files.h"
#include "units/study_units.h"

namespace kirvo {

// Which solutions of step 1 average PACEL with the one kept from the
// previous period: the end-of-step solution always, the predictor solution
// only in some kinds of period (the event layer says which).
enum class FirstStepAveraging { kEndOfStepOnly, kPredictorAndEndOfStep };

enum class SolutionPhase { kPredictor, kEndOfStep };

// Whether step 1 of a period with this averaging averages PACEL in this phase.
bool AveragesFirstStep(FirstStepAveraging averaging, SolutionPhase phase);

// Rebuilds every machine's phasor at the angles held in member `angle`
// (&MachineState::predicted_delta or &MachineState::delta), then sets PELEC
// and PACEL of every machine; in the end-of-step phase also the previous
// PACEL: one network solution, as each of a step's two (IntegratePeriod
// makes both at once, with the same values).
void SolveMachinePowers(CaseData& data, double MachineState::*angle, SolutionPhase phase,
                        bool first_step, FirstStepAveraging averaging);

// Runs MAXIT(k) steps of PASO(k) on the current Ykron, with the period's
// report rows and result-file rows (sample schedule of period k, which the
// caller has started), and the step observer, if any, after every step.
// No step when MAXIT(k) < 1.
void IntegratePeriod(CaseData& data, const StudyUnits& units, int k,
                     FirstStepAveraging averaging, const ResultRowFormats& formats);

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_SWING_INTEGRATOR_H_
