/*
 * Checks each time given from Python against the case file's field, snaps it to a whole tick and
 * passes the set on to the shared choice of times.
 */
#include "python/screen_times.h"

#include <cmath>
#include <cstdint>

#include "casedata/refusal_text.h"
#include "study/trial_durations.h"
#include "units/study_units.h"

namespace kirvo::python {

namespace {

// A time for an F8.4 field.
double CaseTime(const char* argument, double value, bool positive) {
  // Rounding noise is allowed for: the tick count may miss a whole number by 1e-6, or by that
  // fraction of itself above one tick. The value returned is the whole tick's.
  const double ticks = value * kTicksPerSecond;
  if (!std::isfinite(value) || (positive && !(value > 0.0)) ||
      std::fabs(ticks - std::round(ticks)) > 1e-6 * std::max(1.0, std::fabs(ticks)) ||
      value < 0.0 || value > 999.9999) {
    throw UsageError(std::string(argument) + " necesita un tiempo de 0 a 999.9999 s con a lo "
                     "sumo cuatro decimales, no '" + ShowNumber(value) + "'");
  }
  return std::round(ticks) / kTicksPerSecond;
}

}  // namespace

ScreenTimes ChooseTimes(const CaseOutline& outline, const GivenTimes& given,
                        std::vector<std::string>& notes) {
  GivenTimes checked;
  // A fault may start at 0, but an end or a step of 0 is refused.
  if (given.fault_time) checked.fault_time = CaseTime("fault_time", *given.fault_time, false);
  if (given.end) checked.end = CaseTime("end", *given.end, true);
  if (given.step) checked.step = CaseTime("step", *given.step, true);
  return ChooseScreenTimes(outline, checked, {"fault_time", "step"}, notes);
}

}  // namespace kirvo::python
