// The search for the critical fault duration over the whole-step durations
// of a case (trial_durations.h), given a way to run one trial.
//
// A trial is stable when the largest rotor-angle separation stays finite
// and below the threshold over the whole simulated time.  Stability need
// not be monotone in the fault duration (a longer fault can swing the
// machines less), so the search says what it has checked:
//
//   bisection  the shortest and the longest duration first; when the first
//              is stable and the last unstable, halving the bracket (in
//              the list of durations) until its two ends are neighbours or
//              no farther apart than the tolerance.  Monotone: not checked.
//   scan       every duration of the range.  The critical duration is the
//              one before the first unstable one (every shorter fault was
//              seen stable); the stable intervals and whether stability is
//              monotone (stable up to some duration, unstable beyond) are
//              reported.
//
// Either way the bracket is checked at the end: both ends ran, the low end
// is stable, the high end unstable and longer.
#ifndef KIRVO_STUDY_CLEARING_SEARCH_H_
#define KIRVO_STUDY_CLEARING_SEARCH_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "study/trial_durations.h"

namespace kirvo {

struct ClearingTrial {
  TrialDuration duration;
  bool stable = false;
  double largest_separation = 0.0;  // degrees
  double time_of_largest = 0.0;     // simulated time, seconds
  std::string leading_machine;      // the machine ahead at the largest separation
  std::string lagging_machine;      // the machine behind
  // A trial whose machine state became non-finite is unstable whatever its
  // separation before: the machine and the time of that step.
  bool non_finite = false;
  std::string non_finite_machine;
  double non_finite_time = 0.0;
};

enum class ClearingVerdict {
  kBracketed,         // a stable and an unstable duration bracket the answer
  kUnstableAtOnce,    // unstable already at the shortest duration of the range
  kStableThroughout,  // stable over every duration of the range
};

struct StableInterval {
  double first = 0.0;  // durations, seconds
  double last = 0.0;
};

struct ClearingSearchResult {
  std::string fault_bus;
  double fault_time = 0.0;
  double step = 0.0;        // of the fault period
  double tolerance = 0.0;   // as asked
  double resolution = 0.0;  // the tolerance, never finer than the step
  double threshold_degrees = 0.0;
  double range_low = 0.0;   // the shortest and longest durations tried for
  double range_high = 0.0;
  bool narrowed = false;
  std::string narrowing;
  bool scanned = false;
  ClearingVerdict verdict = ClearingVerdict::kBracketed;
  std::optional<ClearingTrial> stable;    // the last stable duration
  std::optional<ClearingTrial> unstable;  // the first unstable duration
  std::optional<bool> monotone;           // known only after a scan
  std::vector<StableInterval> stable_intervals;  // after a scan
  std::vector<ClearingTrial> trials;      // in the order they ran
};

struct SearchSettings {
  double tolerance = 0.001;        // seconds; finer than the step means the step
  double threshold_degrees = 180;  // largest separation allowed
  bool scan = false;
};

using TrialRun = std::function<ClearingTrial(const TrialDuration&)>;

// Runs the search over range.durations (not empty).  Fills everything but
// fault_bus, which the caller knows.  Throws std::logic_error when the
// bracket check fails (a trial that did not run as planned).
ClearingSearchResult SearchFaultDuration(const DurationRange& range,
                                         const SearchSettings& settings, const TrialRun& run);

// The shortest and longest durations of a range, seconds.
inline double RangeWidth(const DurationRange& range) {
  return range.durations.back().duration - range.durations.front().duration;
}

}  // namespace kirvo

#endif  // KIRVO_STUDY_CLEARING_SEARCH_H_
