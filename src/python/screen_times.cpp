#include "python/screen_times.h"

#include <cmath>
#include <cstdint>

#include "casedata/event_word_table.h"
#include "casedata/step_count.h"
#include "frontend/clearing_report.h"
#include "frontend/search_options.h"
#include "study/trial_durations.h"

namespace kirvo::python {

namespace {

// A time for an F8.4 field.
double CaseTime(const char* argument, double value, bool positive) {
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

ScreenTimes ChooseScreenTimes(const CaseOutline& outline, const GivenTimes& given,
                              std::vector<std::string>& notes) {
  std::optional<double> fault_time, end, step;
  if (given.fault_time) fault_time = CaseTime("fault_time", *given.fault_time, false);
  if (given.end) end = CaseTime("end", *given.end, true);
  if (given.step) step = CaseTime("step", *given.step, true);
  const EventTimes s(outline.description.events);
  ScreenTimes t;
  t.start = s.start(1);
  int fault = 0;
  for (int k = 1; k <= s.periods() && fault == 0; ++k) {
    if (EventCodeOf(outline.description.events[k - 1].word) == "F3") fault = k;
  }
  if (!fault_time && fault == 0) {
    throw UsageError("el caso no tiene ninguna falla trifasica (F3): indique fault_time");
  }
  t.fault_time = fault_time ? *fault_time : s.start(fault);
  t.step = step ? *step : s.step(fault == 0 ? 1 : fault);
  t.end = end ? *end : s.start(s.periods() + 1);
  if (!(t.fault_time >= t.start)) {
    throw UsageError("la falla (" + ShowNumber(t.fault_time) +
                     " s) no puede ser anterior al primer evento del caso (" +
                     ShowNumber(t.start) + " s)");
  }
  if (!(t.end > t.fault_time)) {
    throw UsageError("el fin de la simulacion (" + ShowNumber(t.end) +
                     " s) debe ser posterior a la falla (" + ShowNumber(t.fault_time) + " s)");
  }
  if (!(t.step > 0.0)) throw UsageError("el paso del caso no es positivo: indique step");
  auto fits = [&](double from, double to) { return StepCountFits(StepQuotient(from, to, t.step)); };
  auto tick = [](double seconds) { return std::llround(seconds * kTicksPerSecond); };
  const std::int64_t span = static_cast<std::int64_t>(32767.0 * t.step * kTicksPerSecond);
  if (!fits(t.start, t.fault_time)) {
    std::int64_t start = tick(t.fault_time) - span;
    while (!fits(static_cast<double>(start) / kTicksPerSecond, t.fault_time)) ++start;
    t.start = static_cast<double>(start) / kTicksPerSecond;
    notes.push_back("la configuracion normal empieza a los " + ShowNumber(t.start) +
                    " s para que su periodo no supere 32767 pasos");
  }
  if (!fits(t.fault_time, t.end)) {
    std::int64_t end_tick = tick(t.fault_time) + span;
    while (!fits(t.fault_time, static_cast<double>(end_tick) / kTicksPerSecond)) --end_tick;
    t.end = static_cast<double>(end_tick) / kTicksPerSecond;
    notes.push_back("la simulacion termina a los " + ShowNumber(t.end) +
                    " s para que el periodo posterior a la falla no supere 32767 pasos");
  }
  return t;
}

double ContingencyRangeWidth(const ScreenTimes& t) {
  auto event = [](double start, double step, const char* word) {
    CaseEvent e;
    e.start = start;
    e.step = step;
    e.word = word;
    return e;
  };
  const std::vector<CaseEvent> events = {event(t.start, t.step, "CN"),
                                         event(t.fault_time, t.step, "F3"),
                                         event(t.fault_time, t.step, "EF"), event(t.end, 0.0, "FS")};
  const DurationRange range = TrialDurations(EventTimes(events), 2);
  return range.durations.empty() ? 0.0 : RangeWidth(range);
}

}  // namespace kirvo::python
