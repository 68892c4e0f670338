#include "study/trial_durations.h"

#include <cmath>
#include <map>

#include "casedata/step_count.h"
#include "recordio/step_time.h"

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
  ShiftChecker(const EventTimes& s, int f) : s_(s), f_(f), written_steps_(s.periods() + 1, 0) {
    for (int k = f + 1; k <= s.periods(); ++k) {
      written_steps_[k] = PeriodSteps(StepQuotient(s.start(k), s.start(k + 1), s.step(k)));
    }
  }

  ShiftCheck Check(std::int64_t shift) const {
    ShiftCheck c;
    const double tf = s_.start(f_);
    const double fault_axit = StepQuotient(tf, MovedEventTime(s_, f_ + 1, shift), s_.step(f_));
    if (!StepCountFits(fault_axit)) {
      c.usable = false;
      c.refused_period = f_;
      return c;
    }
    c.fault_steps = PeriodSteps(fault_axit);
    const int n = s_.periods();
    for (int k = f_ + 1; k <= n; ++k) {
      const double start = MovedEventTime(s_, k, shift);
      const double end = k < n ? MovedEventTime(s_, k + 1, shift) : s_.start(n + 1);
      const double axit = StepQuotient(start, end, s_.step(k));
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
  const EventTimes& s_;
  int f_;
  std::vector<std::int32_t> written_steps_;  // by period, from 1
};

std::string LimitReason(const char* side, int period) {
  return std::string("con una falla mas ") + side + " el periodo " + std::to_string(period) +
         " superaria el limite de 32767 pasos";
}

}  // namespace

double MovedEventTime(const EventTimes& times, int k, std::int64_t shift) {
  return static_cast<double>(Ticks(times.start(k)) + shift) / kTicksPerSecond;
}

DurationRange TrialDurations(const EventTimes& s, int f) {
  DurationRange range;
  range.fault_period = f;
  range.fault_time = s.start(f);
  range.step = s.step(f);
  const int n = s.periods();
  const double end = s.start(n + 1);
  const std::int64_t clearing = Ticks(s.start(f + 1));

  // From clearing as the fault starts ...
  std::int64_t first = Ticks(s.start(f));
  if (static_cast<double>(first) / kTicksPerSecond < s.start(f)) ++first;
  const std::int64_t low_shift = first - clearing;
  // ... to the last shift that keeps every moved event before the end and
  // within its field.
  std::int64_t latest = clearing;
  for (int k = f + 1; k <= n; ++k) latest = std::max(latest, Ticks(s.start(k)));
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
    d.duration = StepTime(0.0, s.step(f), steps);  // steps x h, as its decimals read
    d.shift = choice.shift;
    d.clearing_time = MovedEventTime(s, f + 1, choice.shift);
    range.durations.push_back(d);
  }
  return range;
}

}  // namespace kirvo
