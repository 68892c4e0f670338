#include "simulation/swing_integrator.h"

#include <cmath>

#include "simulation/machine_currents.h"
#include "simulation/record_view.h"
#include "simulation/sample_schedule.h"
#include "simulation/sample_writers.h"

namespace kirvo {

bool AveragesFirstStep(FirstStepAveraging averaging, SolutionPhase phase) {
  if (phase == SolutionPhase::kEndOfStep) return true;
  return averaging == FirstStepAveraging::kPredictorAndEndOfStep;
}

namespace {

// Every machine's phasor at the angles held in member angle, into phasors
// (indexed from 1) and the machine's own.
void FormPhasors(CaseData& data, double MachineState::*angle, ComplexF* phasors) {
  for (int j = 1; j <= data.ng; ++j) {
    MachineState& m = data.machine[j];
    const double theta = m.*angle;
    const double magnitude = data.egen_magnitude[j];
    const ComplexF phasor{static_cast<float>(magnitude * std::cos(theta)),
                          static_cast<float>(magnitude * std::sin(theta))};
    m.phasor = phasor;
    phasors[j] = phasor;
  }
}

// PELEC and PACEL of every machine from its phasor and current; in the
// end-of-step phase also the previous PACEL.
void SetMachinePowers(CaseData& data, SolutionPhase phase, bool average,
                      const ComplexF* phasors, const ComplexF* currents) {
  for (int i = 1; i <= data.ng; ++i) {
    const ComplexF current = currents[i];
    MachineState& m = data.machine[i];
    const double er = phasors[i].re;
    const double ei = phasors[i].im;
    m.pelec = static_cast<float>(er * static_cast<double>(current.re) +
                                 ei * static_cast<double>(current.im));
    double p = data.pmec[i] - static_cast<double>(m.pelec);
    if (average) p = (p + m.previous_pacel) * 0.5;
    m.pacel = p;
    if (phase == SolutionPhase::kEndOfStep) m.previous_pacel = p;
  }
}

}  // namespace

void SolveMachinePowers(CaseData& data, double MachineState::*angle, SolutionPhase phase,
                        bool first_step, FirstStepAveraging averaging) {
  ComplexF phasors[kMaxGenerators + 1];
  ComplexF currents[kMaxGenerators + 1];
  // All phasors first: every current sees the same set of angles.
  FormPhasors(data, angle, phasors);
  ComputeMachineCurrentsScalar(data.ywork, data.ng, phasors, currents);
  SetMachinePowers(data, phase, first_step && AveragesFirstStep(averaging, phase), phasors,
                   currents);
}

namespace {

// The step observer, after the step's samples.  An observer that stops the
// run (an interrupt) stops it after those samples: a row that failed to be
// written before it is the failure the run ends with, as it would have been
// had the rows been written on this thread.
void ObserveStep(const RunView& view, const StudyUnits& units, int k, std::int32_t s,
                 SampleWriters* writers) {
  if (writers == nullptr) {
    units.observer->AfterStep(view, k, s);
    return;
  }
  try {
    units.observer->AfterStep(view, k, s);
  } catch (...) {
    writers->Drain();
    throw;
  }
}

}  // namespace

void IntegratePeriod(CaseData& data, const StudyUnits& units, int k,
                     FirstStepAveraging averaging, const ResultRowFormats& formats) {
  const int ng = data.ng;
  const double h = data.schedule.paso[k];
  const double hh = 0.5 * h;
  const std::int32_t steps = data.schedule.maxit[k];
  MachineCurrentRows rows;
  PrepareMachineCurrentRows(data.ywork, ng, rows);
  SampleWriters* const writers =
      formats.writers != nullptr && formats.writers->UseForPeriod(steps, data.schedule.nimpre[k],
                                                                  data.schedule.nvuelco[k])
          ? formats.writers
          : nullptr;
  RunView own_view;
  const RunView* view = formats.view;
  if (view == nullptr && units.observer != nullptr) {
    own_view = ViewOfRecord(data);
    view = &own_view;
  }

  for (std::int32_t s = 1; s <= steps; ++s) {
    const bool first_step = s == 1;
    data.t = data.t + h;
    AdvanceSampleSchedule(data.schedule, k);

    // The end-of-step angles need the predicted speeds only, not the
    // predictor's solution: both solutions' phasors and currents are made
    // together, and each machine's powers are set from them in the order of
    // the two solutions, with the same operations on the same values.
    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.predicted_delta = m.delta + h * m.omega;
      m.predicted_omega = m.omega + h * m.alfa;
      m.delta = m.delta + (m.predicted_omega + m.omega) * hh;
    }
    FormPhasors(data, &MachineState::predicted_delta, rows.predicted_phasor.data());
    FormPhasors(data, &MachineState::delta, rows.phasor.data());
    if (ng > 1) {
      ComputeMachineCurrentsTwice(rows, rows.predicted_phasor.data(),
                                  rows.predicted_current.data(), rows.phasor.data(),
                                  rows.current.data());
    } else {
      ComputeMachineCurrentsScalar(data.ywork, ng, rows.predicted_phasor.data(),
                                   rows.predicted_current.data());
      ComputeMachineCurrentsScalar(data.ywork, ng, rows.phasor.data(), rows.current.data());
    }

    SetMachinePowers(data, SolutionPhase::kPredictor,
                     first_step && AveragesFirstStep(averaging, SolutionPhase::kPredictor),
                     rows.predicted_phasor.data(), rows.predicted_current.data());
    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.predicted_alfa = (m.pacel - data.damping[i] * m.predicted_omega) / data.inertia[i];
      m.omega = m.omega + (m.alfa + m.predicted_alfa) * hh;
    }
    SetMachinePowers(data, SolutionPhase::kEndOfStep, first_step, rows.phasor.data(),
                     rows.current.data());
    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.alfa = (m.pacel - data.damping[i] * m.omega) / data.inertia[i];
    }

    TestSampleSchedule(data, units, k, formats, writers);
    if (units.observer != nullptr) ObserveStep(*view, units, k, s, writers);
  }
  if (writers != nullptr) writers->Drain();
}

}  // namespace kirvo
