#include "study/trial_durations.h"

#include <cmath>
#include <map>

#include "events/event_section.h"

namespace kirvo {
namespace {

// The largest time an F8.4 field holds.
constexpr std::int64_t kLargestWrittenTicks = 9999999;

std::int64_t Ticks(double time) { return std::llround(time * kTicksPerSecond); }

// The steps a period of this quotient runs: none below one step.
std::int32_t PeriodSteps(double axit) {
  return axit >= 1.0 && StepCountFits(axit) ? StepCount(axit) : 0;
}

// What one shift makes of the schedule.
struct ShiftCheck {
  bool usable = true;
  int refused_period = 0;   // the first period whose step count would not fit
  bool keeps_steps = true;  // every moved period but the last keeps its steps
  std::int32_t fault_steps = 0;
};

class ShiftChecker {
 public:
  ShiftChecker(const PeriodSchedule& s, int f) : s_(s), f_(f) {
    for (int k = f + 1; k <= s.nestados; ++k) {
      written_steps_[k] = PeriodSteps(PeriodQuotient(s, k));
    }
  }

  ShiftCheck Check(std::int64_t shift) const {
    ShiftCheck c;
    const double tf = s_.tinicio[f_];
    const double fault_axit = (MovedEventTime(s_, f_ + 1, shift) - tf) / s_.paso[f_];
    if (!StepCountFits(fault_axit)) {
      c.usable = false;
      c.refused_period = f_;
      return c;
    }
    c.fault_steps = PeriodSteps(fault_axit);
    const int n = s_.nestados;
    for (int k = f_ + 1; k <= n; ++k) {
      const double start = MovedEventTime(s_, k, shift);
      const double end = k < n ? MovedEventTime(s_, k + 1, shift) : s_.tinicio[n + 1];
      const double axit = (end - start) / s_.paso[k];
      if (!StepCountFits(axit)) {
        c.usable = false;
        c.refused_period = k;
        return c;
      }
      if (k < n && PeriodSteps(axit) != written_steps_[k]) c.keeps_steps = false;
    }
    return c;
  }

 private:
  const PeriodSchedule& s_;
  int f_;
  std::int32_t written_steps_[kMaxEventRecords + 1] = {};
};

std::string LimitReason(const char* side, int period) {
  return std::string("con una falla mas ") + side + " el periodo " + std::to_string(period) +
         " superaria el limite de 32767 pasos";
}

}  // namespace

double MovedEventTime(const PeriodSchedule& schedule, int k, std::int64_t shift) {
  return static_cast<double>(Ticks(schedule.tinicio[k]) + shift) / kTicksPerSecond;
}

DurationRange TrialDurations(const PeriodSchedule& s, int f) {
  DurationRange range;
  range.fault_period = f;
  range.fault_time = s.tinicio[f];
  range.step = s.paso[f];
  const int n = s.nestados;
  const double end = s.tinicio[n + 1];
  const std::int64_t clearing = Ticks(s.tinicio[f + 1]);

  // From clearing as the fault starts ...
  std::int64_t first = Ticks(s.tinicio[f]);
  if (static_cast<double>(first) / kTicksPerSecond < s.tinicio[f]) ++first;
  const std::int64_t low_shift = first - clearing;
  // ... to the last shift that keeps every moved event before the end and
  // within its field.
  std::int64_t latest = clearing;
  for (int k = f + 1; k <= n; ++k) latest = std::max(latest, Ticks(s.tinicio[k]));
  auto before_end = [&](std::int64_t shift) {
    return static_cast<double>(latest + shift) / kTicksPerSecond < end &&
           latest + shift <= kLargestWrittenTicks;
  };
  if (!before_end(low_shift)) return range;  // nothing can move: no duration
  std::int64_t high_shift = std::min<std::int64_t>(
      kLargestWrittenTicks - latest, static_cast<std::int64_t>(std::ceil((end - static_cast<double>(latest) / kTicksPerSecond) * kTicksPerSecond)));
  while (high_shift > low_shift && !before_end(high_shift)) --high_shift;
  while (before_end(high_shift + 1)) ++high_shift;

  const ShiftChecker checker(s, f);
  struct Choice {
    std::int64_t shift;
    bool keeps_steps;
  };
  std::map<std::int32_t, Choice> chosen;
  std::int64_t first_usable = 0, last_usable = 0;
  bool any = false;
  for (std::int64_t shift = low_shift; shift <= high_shift; ++shift) {
    const ShiftCheck c = checker.Check(shift);
    if (!c.usable) {
      // Past the fault period's own limit every longer fault is refused too.
      if (c.refused_period == f) break;
      continue;
    }
    if (!any) first_usable = shift;
    any = true;
    last_usable = shift;
    auto [it, inserted] = chosen.try_emplace(c.fault_steps, Choice{shift, c.keeps_steps});
    if (!inserted && !it->second.keeps_steps && c.keeps_steps) it->second = {shift, true};
  }
  std::vector<std::string> reasons;
  if (!any || first_usable > low_shift) {
    reasons.push_back(LimitReason("corta", checker.Check(low_shift).refused_period));
  }
  if (any && last_usable < high_shift) {
    reasons.push_back(LimitReason("larga", checker.Check(last_usable + 1).refused_period));
  }
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    range.narrowing += (i > 0 ? "; " : "") + reasons[i];
  }
  range.narrowed = !reasons.empty();
  for (const auto& [steps, choice] : chosen) {
    TrialDuration d;
    d.steps = steps;
    d.duration = steps * s.paso[f];
    d.shift = choice.shift;
    d.clearing_time = MovedEventTime(s, f + 1, choice.shift);
    range.durations.push_back(d);
  }
  return range;
}

}  // namespace kirvo
