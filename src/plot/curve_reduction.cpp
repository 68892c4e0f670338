/*
 * Walks ascending samples one column at a time, finds the range start .. end - 1 that falls in it,
 * and picks what to keep of every curve there. ColumnExtremes marks indices in a flag array and
 * collects them at the end; ThinForColumns appends times and values directly, column after column,
 * and may place a value on a neighbouring time. Both index every curve up to times.size() without
 * a check, so a shorter curve must not be passed.
 */
#include "plot/curve_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kirvo {

std::vector<std::size_t> ColumnExtremes(const std::vector<double>& times,
                                        const std::vector<std::vector<double>>& curves,
                                        double low, double high, int columns) {
  const std::size_t n = times.size();
  std::vector<std::size_t> kept;
  // With 1000 columns, 4000 samples are returned whole and 4001 are thinned. The negated
  // comparison also catches a NaN limit, and an empty span never reaches the division by width.
  if (columns < 1 || n <= 4 * static_cast<std::size_t>(columns) || !(high > low)) {
    kept.resize(n);
    for (std::size_t i = 0; i < n; ++i) kept[i] = i;
    return kept;
  }
  std::vector<char> keep(n, 0);
  const double width = (high - low) / columns;
  auto column_of = [&](double t) {
    double c = std::floor((t - low) / width);
    // A sample at high computes to column `columns`, one too many: over 0 .. 10 in 5 columns, t =
    // 10 gives 5 and is clamped to 4.
    return static_cast<long>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
  };
  std::size_t start = 0;
  while (start < n) {
    const long column = column_of(times[start]);
    std::size_t end = start + 1;
    while (end < n && column_of(times[end]) == column) ++end;
    // Samples start .. end - 1 fall in this column.
    keep[start] = 1;
    keep[end - 1] = 1;
    for (const std::vector<double>& curve : curves) {
      std::size_t lowest = n, highest = n;
      for (std::size_t i = start; i < end; ++i) {
        const double v = curve[i];
        if (std::isnan(v)) {
          // Only the first NaN of a run is marked. Its neighbours may lie in the column before or
          // after, which is why flags are set over the whole run instead of appending indices
          // here.
          if (i == 0 || !std::isnan(curve[i - 1])) {
            keep[i] = 1;
            if (i > 0) keep[i - 1] = 1;
          }
          if (i + 1 < n && !std::isnan(curve[i + 1])) keep[i + 1] = 1;
          continue;
        }
        // n stands for "none yet". Strict comparisons keep the earliest of equal values.
        if (lowest == n || v < curve[lowest]) lowest = i;
        if (highest == n || v > curve[highest]) highest = i;
      }
      if (lowest != n) keep[lowest] = 1;
      if (highest != n) keep[highest] = 1;
    }
    start = end;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) kept.push_back(i);
  }
  return kept;
}

ThinnedCurves ThinForColumns(const std::vector<double>& times,
                             const std::vector<std::vector<double>>& curves, double low,
                             double high, int columns) {
  ThinnedCurves out;
  out.values.assign(curves.size(), {});
  const std::size_t n = times.size();
  auto take = [&](std::size_t i) {
    out.times.push_back(times[i]);
    for (std::size_t m = 0; m < curves.size(); ++m) out.values[m].push_back(curves[m][i]);
  };
  if (columns < 1 || n <= 4 * static_cast<std::size_t>(columns) || !(high > low)) {
    for (std::size_t i = 0; i < n; ++i) take(i);
    return out;
  }
  const double width = (high - low) / columns;
  auto column_of = [&](double t) {
    double c = std::floor((t - low) / width);
    return static_cast<long>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
  };
  struct Extremes {
    std::size_t lowest, highest;
    bool gap;
  };
  std::vector<Extremes> extremes(curves.size());
  std::vector<std::size_t> kept;
  std::size_t start = 0;
  while (start < n) {
    const long column = column_of(times[start]);
    std::size_t end = start + 1;
    while (end < n && column_of(times[end]) == column) ++end;
    // May hold repeats, and is out of order until the sort and unique below.
    kept.assign({start, end - 1});
    bool any_gap = false;
    for (std::size_t m = 0; m < curves.size(); ++m) {
      Extremes& e = extremes[m];
      e = {n, n, false};
      const std::vector<double>& curve = curves[m];
      for (std::size_t i = start; i < end; ++i) {
        const double v = curve[i];
        if (std::isnan(v)) {
          e.gap = true;
          continue;
        }
        if (e.lowest == n || v < curve[e.lowest]) e.lowest = i;
        if (e.highest == n || v > curve[e.highest]) e.highest = i;
      }
      any_gap = any_gap || e.gap;
      if (e.lowest != n) kept.push_back(e.lowest);
      if (e.highest != n) kept.push_back(e.highest);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    // The slots below could blur where a short gap lies, so up to 8 samples are copied as they
    // are.
    if (any_gap && end - start <= 8) {
      for (std::size_t i = start; i < end; ++i) take(i);
    } else if (!any_gap && kept.size() <= 4) {
      for (std::size_t i : kept) take(i);
    } else {
      const std::size_t span = end - 1 - start;
      // Reached only with at least five samples, so the four slots differ and times stay
      // ascending. For samples 100 .. 109 the span is 9 and the slots are 100, 103, 106 and 109.
      const std::size_t slot[4] = {start, start + span / 3, start + 2 * span / 3, end - 1};
      for (std::size_t s : slot) out.times.push_back(times[s]);
      for (std::size_t m = 0; m < curves.size(); ++m) {
        const Extremes& e = extremes[m];
        const std::vector<double>& curve = curves[m];
        std::vector<double>& y = out.values[m];
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The NaN replaces the curve's first value even if that value is finite; its extremes
        // still follow.
        y.push_back(e.gap ? nan : curve[start]);
        if (e.lowest == n) {
          y.push_back(nan);
          y.push_back(nan);
        } else {
          y.push_back(curve[std::min(e.lowest, e.highest)]);
          y.push_back(curve[std::max(e.lowest, e.highest)]);
        }
        y.push_back(curve[end - 1]);
      }
    }
    start = end;
  }
  return out;
}

}  // namespace kirvo
