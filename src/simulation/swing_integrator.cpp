#include "simulation/swing_integrator.h"

#include <cmath>

#include "simulation/sample_schedule.h"

namespace kirvo {

bool AveragesFirstStep(FirstStepAveraging averaging, SolutionPhase phase) {
  if (phase == SolutionPhase::kEndOfStep) return true;
  return averaging == FirstStepAveraging::kPredictorAndEndOfStep;
}

void SolveMachinePowers(CaseData& data, double MachineState::*angle, SolutionPhase phase,
                        bool first_step, FirstStepAveraging averaging) {
  const int ng = data.ng;
  const Matrix& ykron = data.ywork;
  const bool average = first_step && AveragesFirstStep(averaging, phase);

  // All phasors first: every current below sees the same set of angles.
  for (int j = 1; j <= ng; ++j) {
    MachineState& m = data.machine[j];
    const double theta = m.*angle;
    const double magnitude = data.egen_magnitude[j];
    m.phasor.re = static_cast<float>(magnitude * std::cos(theta));
    m.phasor.im = static_cast<float>(magnitude * std::sin(theta));
  }

  for (int i = 1; i <= ng; ++i) {
    ComplexF current;
    for (int j = 1; j <= ng; ++j) {
      const ComplexD& y = ykron(i, j);
      const ComplexF e = data.machine[j].phasor;
      const double er = e.re;
      const double ei = e.im;
      current.re = static_cast<float>(static_cast<double>(current.re) + (y.re * er - y.im * ei));
      current.im = static_cast<float>(static_cast<double>(current.im) + (y.re * ei + y.im * er));
    }
    MachineState& m = data.machine[i];
    const double er = m.phasor.re;
    const double ei = m.phasor.im;
    m.pelec = static_cast<float>(er * static_cast<double>(current.re) +
                                 ei * static_cast<double>(current.im));
    double p = data.pmec[i] - static_cast<double>(m.pelec);
    if (average) p = (p + m.previous_pacel) * 0.5;
    m.pacel = p;
    if (phase == SolutionPhase::kEndOfStep) m.previous_pacel = p;
  }
}

void IntegratePeriod(CaseData& data, const StudyUnits& units, int k,
                     FirstStepAveraging averaging, const ResultRowFormats& formats) {
  const int ng = data.ng;
  const double h = data.schedule.paso[k];
  const double hh = 0.5 * h;
  const std::int32_t steps = data.schedule.maxit[k];

  for (std::int32_t s = 1; s <= steps; ++s) {
    const bool first_step = s == 1;
    data.t = data.t + h;
    AdvanceSampleSchedule(data.schedule, k);

    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.predicted_delta = m.delta + h * m.omega;
      m.predicted_omega = m.omega + h * m.alfa;
    }
    SolveMachinePowers(data, &MachineState::predicted_delta, SolutionPhase::kPredictor,
                       first_step, averaging);
    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.predicted_alfa = (m.pacel - data.damping[i] * m.predicted_omega) / data.inertia[i];
    }

    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.delta = m.delta + (m.predicted_omega + m.omega) * hh;
      m.omega = m.omega + (m.alfa + m.predicted_alfa) * hh;
    }
    SolveMachinePowers(data, &MachineState::delta, SolutionPhase::kEndOfStep, first_step,
                       averaging);
    for (int i = 1; i <= ng; ++i) {
      MachineState& m = data.machine[i];
      m.alfa = (m.pacel - data.damping[i] * m.omega) / data.inertia[i];
    }

    TestSampleSchedule(data, units, k, formats);
    if (units.observer != nullptr) units.observer->AfterStep(data, k, s);
  }
}

}  // namespace kirvo
