/*
 * Finds where stability is lost along an ordered list of fault durations, running each trial
 * through the caller's function. SearchFaultDuration copies the range and settings into the
 * result, lets Scan or Bisect fill in the verdict and its end trials, then has CheckBracket test
 * them. Every trial run is also kept in the result's trials.
 */
#include "study/clearing_search.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kirvo {
namespace {

// Two durations closer than this are the same (they are whole steps).
bool WithinResolution(double width, double resolution) {
  // The relative slack lets a width equal to the resolution pass when the subtraction rounds it
  // slightly upward.
  return width <= resolution * (1.0 + 1e-9);
}

void CheckBracket(const ClearingSearchResult& r) {
  auto fail = [](const char* what) {
    throw std::logic_error(std::string("la verificacion del intervalo fallo: ") + what);
  };
  switch (r.verdict) {
    case ClearingVerdict::kBracketed:
      if (!r.stable || !r.unstable) fail("falta una de sus corridas");
      if (!r.stable->stable) fail("el extremo inferior no es estable");
      if (r.unstable->stable) fail("el extremo superior no es inestable");
      // Compares the step counts the trials report, not the list positions searched, so a runner
      // that answers for another duration is caught if the ends come out equal or reversed.
      if (!(r.stable->duration.steps < r.unstable->duration.steps)) {
        fail("el extremo inestable no es mas largo que el estable");
      }
      break;
    case ClearingVerdict::kUnstableAtOnce:
      if (!r.unstable || r.unstable->stable) fail("la falla mas corta no es inestable");
      break;
    case ClearingVerdict::kStableThroughout:
      if (!r.stable || !r.stable->stable) fail("la falla mas larga no es estable");
      break;
  }
}

void Bisect(const DurationRange& range, ClearingSearchResult& r, const TrialRun& run) {
  const std::vector<TrialDuration>& d = range.durations;
  // Returns a copy, since a later push_back may move the elements of r.trials.
  auto trial = [&](std::size_t i) {
    r.trials.push_back(run(d[i]));
    return r.trials.back();
  };
  std::size_t low = 0, high = d.size() - 1;
  ClearingTrial first = trial(low);
  if (!first.stable) {
    r.verdict = ClearingVerdict::kUnstableAtOnce;
    r.unstable = first;
    return;
  }
  r.stable = first;
  // With a single duration there is no upper end to try.
  if (high == low) {
    r.verdict = ClearingVerdict::kStableThroughout;
    return;
  }
  ClearingTrial last = trial(high);
  if (last.stable) {
    r.verdict = ClearingVerdict::kStableThroughout;
    r.stable = last;
    return;
  }
  r.unstable = last;
  // From here d[low] is stable and d[high] unstable, and the verdict keeps its default,
  // kBracketed. A gap above 1 puts mid strictly between them, so each pass shrinks the bracket.
  // With indices 0 to 8, stable up to 5 and resolution of one step, mid goes 4, 6, 5 and ends at
  // low 5, high 6.
  while (high - low > 1 && !WithinResolution(d[high].duration - d[low].duration, r.resolution)) {
    const std::size_t mid = low + (high - low) / 2;
    ClearingTrial t = trial(mid);
    if (t.stable) {
      low = mid;
      r.stable = t;
    } else {
      high = mid;
      r.unstable = t;
    }
  }
}

void Scan(const DurationRange& range, ClearingSearchResult& r, const TrialRun& run) {
  std::optional<std::size_t> first_unstable;
  bool open = false;
  for (std::size_t i = 0; i < range.durations.size(); ++i) {
    r.trials.push_back(run(range.durations[i]));
    const ClearingTrial& t = r.trials.back();
    if (t.stable) {
      // Stable, stable, unstable, stable gives two intervals, the second of one duration, and so
      // is not monotone.
      if (!open) r.stable_intervals.push_back({t.duration.duration, t.duration.duration});
      r.stable_intervals.back().last = t.duration.duration;
      open = true;
    } else {
      if (!first_unstable) first_unstable = i;
      open = false;
    }
  }
  // Monotone: one stable interval from the shortest duration, or none.
  r.monotone = r.stable_intervals.empty() ||
               (r.stable_intervals.size() == 1 && r.trials.front().stable);
  if (!first_unstable) {
    r.verdict = ClearingVerdict::kStableThroughout;
    r.stable = r.trials.back();
  } else if (*first_unstable == 0) {
    r.verdict = ClearingVerdict::kUnstableAtOnce;
    r.unstable = r.trials.front();
  } else {
    r.verdict = ClearingVerdict::kBracketed;
    // The index is at least 1 here, and every trial before it was stable.
    r.stable = r.trials[*first_unstable - 1];
    r.unstable = r.trials[*first_unstable];
  }
}

}  // namespace

ClearingSearchResult SearchFaultDuration(const DurationRange& range,
                                         const SearchSettings& settings, const TrialRun& run) {
  // Both searches and the range ends below need a first and a last element.
  if (range.durations.empty()) throw std::logic_error("no hay duraciones que probar");
  ClearingSearchResult r;
  r.fault_time = range.fault_time;
  r.step = range.step;
  r.tolerance = settings.tolerance;
  r.resolution = std::max(settings.tolerance, range.step);
  r.threshold_degrees = settings.threshold_degrees;
  r.range_low = range.durations.front().duration;
  r.range_high = range.durations.back().duration;
  r.narrowed = range.narrowed;
  r.narrowing = range.narrowing;
  r.scanned = settings.scan;
  if (settings.scan) {
    Scan(range, r, run);
  } else {
    Bisect(range, r, run);
  }
  CheckBracket(r);
  return r;
}

}  // namespace kirvo
