/*
 * Chooses round axis limits and ticks for a range of data, and prints tick labels to match.
 * NiceScale settles the step first, as a digit and a power of ten, and derives the limits, the
 * ticks and the number of decimals from it. TickLabel needs that same scale, since it uses both
 * its step and its decimals.
 */
#include "plot/axis_scale.h"

#include <cmath>
#include <cstdio>

namespace kirvo {

// Example: 0 to 100 with 6 target steps gives raw = 16.67, e = 1 and power = 10. The candidate 1
// is too small and 2 fits, so the step is 20 and the ticks run 0, 20, .. 100. The target is a
// guide: here five steps result.
AxisScale NiceScale(double min, double max, int target_steps) {
  // Written as a negation so that a NaN on either side, which makes every comparison false, also
  // selects the default range.
  if (!(min <= max) || !std::isfinite(min) || !std::isfinite(max)) {
    min = 0.0;
    max = 1.0;
  }
  // The width is judged relative to max, so values that differ only by rounding count as one. A
  // constant 50 gets a pad of 2.5 and becomes 47.5 .. 52.5; without the pad raw could be 0, and
  // its logarithm has no finite value.
  if (max - min <= 1e-12 * std::fabs(max)) {
    double pad = min == 0.0 ? 1.0 : 0.05 * std::fabs(min);
    min -= pad;
    max += pad;
  }
  // Guards the division below against a zero or negative target.
  if (target_steps < 1) target_steps = 1;
  double raw = (max - min) / target_steps;
  int e = static_cast<int>(std::floor(std::log10(raw)));
  // The power of ten, formed by one division or multiplication so that
  // 10^-1 is the double nearest 0.1.
  double power = e >= 0 ? std::pow(10.0, e) : 1.0 / std::pow(10.0, -e);
  double nice = 10.0;
  // Takes the smallest candidate that is large enough. The factor just above 1 keeps a raw step
  // that rounding has pushed slightly over a candidate from jumping to the next one.
  for (double candidate : {1.0, 2.0, 5.0}) {
    if (raw <= candidate * power * (1.0 + 1e-12)) {
      nice = candidate;
      break;
    }
  }
  // None of the three was enough, so the step moves to 1 of the next decade: raw = 7 has e = 0, 5
  // is too small, and the step becomes 10.
  if (nice == 10.0) {
    nice = 1.0;
    ++e;
    power = e >= 0 ? std::pow(10.0, e) : 1.0 / std::pow(10.0, -e);
  }
  AxisScale scale;
  // For a negative e the digit is divided by a whole power of ten, so that 2 / 10 gives the double
  // nearest 0.2; multiplying by an already rounded 0.1 could miss it.
  scale.step = e >= 0 ? nice * power : nice / std::pow(10.0, -e);
  // Because the digit is a whole number, -e decimals show the step exactly: 0.05 has e = -2 and
  // needs two.
  scale.decimals = e >= 0 ? 0 : -e;
  // first and last are whole numbers of steps held as doubles, so the limits and ticks below are
  // single products of an integer and the step.
  double first = std::floor(min / scale.step);
  double last = std::ceil(max / scale.step);
  while (first * scale.step > min) first -= 1.0;
  while (last * scale.step < max) last += 1.0;
  scale.low = first * scale.step;
  scale.high = last * scale.step;
  for (double k = first; k <= last; k += 1.0) scale.ticks.push_back(k * scale.step);
  return scale;
}

std::string TickLabel(const AxisScale& scale, double value) {
  // Half a step of tolerance keeps -0.000... from printing with a sign.
  if (std::fabs(value) < 0.5 * scale.step) value = 0.0;
  char buffer[64];
  // With a step of 0.05 the scale has two decimals and 0.25 prints as "0.25"; with a step of 20 it
  // has none and 120 prints as "120".
  std::snprintf(buffer, sizeof buffer, "%.*f", scale.decimals, value);
  return buffer;
}

}  // namespace kirvo
