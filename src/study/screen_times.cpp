/*
 * Settles the start, fault, end and step that a screening's contingencies share. ChooseScreenTimes
 * takes each from the case unless given, checks their order, and then shortens the outer periods
 * to the step limit. ContingencyRangeWidth takes such times and measures how far the clearing can
 * move.
 */
#include "study/screen_times.h"

#include <cmath>
#include <cstdint>

#include "casedata/event_word_table.h"
#include "casedata/refusal_text.h"
#include "casedata/step_count.h"
#include "study/clearing_search.h"
#include "study/trial_durations.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// Within 32767 steps: the period before the fault starts later, the one
// after it ends sooner.
void KeepWithinTheStepLimit(ScreenTimes& t, std::vector<std::string>& notes) {
  auto fits = [&](double from, double to) { return StepCountFits(StepQuotient(from, to, t.step)); };
  auto tick = [](double seconds) { return std::llround(seconds * kTicksPerSecond); };
  // In whole ticks, the fraction dropped. With a step of 0.001 s the span is 32.767 s, so a fault
  // at 40 s moves a start of 0 to about 7.233 s.
  const std::int64_t span = static_cast<std::int64_t>(32767.0 * t.step * kTicksPerSecond);
  if (!fits(t.start, t.fault_time)) {
    // Rounding can leave this first guess still too long, so the loop moves it tick by tick
    // towards the fault, which itself never moves.
    std::int64_t start = tick(t.fault_time) - span;
    while (!fits(static_cast<double>(start) / kTicksPerSecond, t.fault_time)) ++start;
    t.start = static_cast<double>(start) / kTicksPerSecond;
    notes.push_back("la configuracion normal empieza a los " + ShowNumber(t.start) +
                    " s para que su periodo no supere 32767 pasos");
  }
  if (!fits(t.fault_time, t.end)) {
    std::int64_t end = tick(t.fault_time) + span;
    while (!fits(t.fault_time, static_cast<double>(end) / kTicksPerSecond)) --end;
    t.end = static_cast<double>(end) / kTicksPerSecond;
    notes.push_back("la simulacion termina a los " + ShowNumber(t.end) +
                    " s para que el periodo posterior a la falla no supere 32767 pasos");
  }
}

}  // namespace

ScreenTimes ChooseScreenTimes(const CaseOutline& outline, const GivenTimes& given,
                              const TimeArguments& arguments, std::vector<std::string>& notes) {
  const EventTimes s(outline.description.events);
  ScreenTimes t;
  t.start = s.start(1);
  // Record number counted from 1, with 0 for no F3 found.
  int fault = 0;
  for (int k = 1; k <= s.periods() && fault == 0; ++k) {
    if (EventCodeOf(outline.description.events[k - 1].word) == "F3") fault = k;
  }
  if (!given.fault_time && fault == 0) {
    throw UsageError("el caso no tiene ninguna falla trifasica (F3): indique " +
                     std::string(arguments.fault_time));
  }
  t.fault_time = given.fault_time ? *given.fault_time : s.start(fault);
  // Without an F3 this point is reached only with a given fault time, and the first period's step
  // serves.
  t.step = given.step ? *given.step : s.step(fault == 0 ? 1 : fault);
  t.end = given.end ? *given.end : s.start(s.periods() + 1);
  // Written negated, as are the next two tests, so that a NaN is refused too. A fault at the very
  // start is allowed.
  if (!(t.fault_time >= t.start)) {
    throw UsageError("la falla (" + ShowNumber(t.fault_time) +
                     " s) no puede ser anterior al primer evento del caso (" +
                     ShowNumber(t.start) + " s)");
  }
  if (!(t.end > t.fault_time)) {
    throw UsageError("el fin de la simulacion (" + ShowNumber(t.end) +
                     " s) debe ser posterior a la falla (" + ShowNumber(t.fault_time) + " s)");
  }
  if (!(t.step > 0.0)) {
    throw UsageError("el paso del caso no es positivo: indique " + std::string(arguments.step));
  }
  // Left until the step is known to be positive, since the span is a multiple of it.
  KeepWithinTheStepLimit(t, notes);
  return t;
}

double ContingencyRangeWidth(const ScreenTimes& t) {
  // A model case: the extinction starts at the fault's own instant, and F3 is record 2, the number
  // passed below. Openings are left out because they move with the extinction.
  const std::vector<CaseEvent> events = {{.start = t.start, .step = t.step, .word = "CN"},
                                         {.start = t.fault_time, .step = t.step, .word = "F3"},
                                         {.start = t.fault_time, .step = t.step, .word = "EF"},
                                         {.start = t.end, .word = "FS"}};
  const DurationRange range = TrialDurations(EventTimes(events), 2);
  return range.durations.empty() ? 0.0 : RangeWidth(range);
}

}  // namespace kirvo
