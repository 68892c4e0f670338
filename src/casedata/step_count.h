// The one rule for the number of integration steps of a period, shared by
// the event section's checks, the schedule, the clearing-time trials, the
// screening's event times and the plot's event marks.
//
//   AXIT  = (TINICIO(k+1) - TINICIO(k)) / PASO(k)   (double, unrounded difference)
//   MAXIT = trunc(AXIT) + 1                         (truncation through a 16-bit
//                                                    integer)
//
// so a period's step count is formed only where trunc(AXIT) lies in
// -32768 .. 32767: a period of 0.1 s in steps of 0.01 s has AXIT = 10 and
// MAXIT = 11; 0.2 .. 0.35 s has AXIT = 14.999999999999996 and MAXIT = 15.
#ifndef KIRVO_CASEDATA_STEP_COUNT_H_
#define KIRVO_CASEDATA_STEP_COUNT_H_

#include <cmath>
#include <cstdint>

namespace kirvo {

inline constexpr double kLargestStepQuotient = 32767.0;
inline constexpr double kSmallestStepQuotient = -32768.0;

// AXIT of a period from start to end in steps of step.
inline double StepQuotient(double start, double end, double step) {
  const double duration = end - start;
  return duration / step;
}

// True when AXIT is finite and its truncation lies in -32768 .. 32767.
inline bool StepCountFits(double axit) {
  if (!std::isfinite(axit)) return false;
  const double steps = std::trunc(axit);
  return steps >= kSmallestStepQuotient && steps <= kLargestStepQuotient;
}

// trunc(AXIT) + 1 through the 16-bit truncation; AXIT must fit.
inline std::int32_t StepCount(double axit) {
  const auto steps = static_cast<std::int16_t>(std::trunc(axit));
  return static_cast<std::int32_t>(steps) + 1;
}

// The steps a period integrates: MAXIT where AXIT is at least 1 and fits,
// else none.
inline std::int32_t IntegratedSteps(double axit) {
  return axit >= 1.0 && StepCountFits(axit) ? StepCount(axit) : 0;
}

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_STEP_COUNT_H_
