/*
 * Finds, sample by sample, the widest angle between two machines and puts the result into Spanish
 * text. JudgeAngles stores machine indices, not names; the text functions look them up in the list
 * they are given, which must therefore follow the machine order of the angle series. A run without
 * a usable sample is marked as not judged, and its indices mean nothing.
 */
#include "plot/verdict.h"

#include <cmath>
#include <cstdio>

namespace kirvo {

RunVerdict JudgeAngles(const ResultSeries& angles, const std::vector<double>& times,
                       double threshold) {
  RunVerdict verdict;
  verdict.threshold = threshold;
  for (std::size_t i = 0; i < angles.times.size(); ++i) {
    // machine_count() stands for "none yet". Ties keep the lower index; with angles 10, NaN and
    // -35 the pair is 0 and 2 and the separation 45.
    std::size_t ahead = angles.machine_count(), behind = angles.machine_count();
    for (std::size_t m = 0; m < angles.machine_count(); ++m) {
      const double v = angles.values[m][i];
      if (std::isnan(v)) continue;
      if (ahead == angles.machine_count() || v > angles.values[ahead][i]) ahead = m;
      if (behind == angles.machine_count() || v < angles.values[behind][i]) behind = m;
    }
    if (ahead == angles.machine_count()) continue;
    const double separation = angles.values[ahead][i] - angles.values[behind][i];
    const double t = i < times.size() ? times[i] : angles.times[i];
    // Strictly greater, so the earliest of equal maxima is kept; the judged test lets the first
    // usable sample in whatever largest starts as.
    if (!verdict.judged || separation > verdict.largest) {
      verdict.largest = separation;
      verdict.time_of_largest = t;
      verdict.largest_ahead = ahead;
      verdict.largest_behind = behind;
    }
    verdict.judged = true;
    // Only the first crossing is recorded, and a separation equal to the threshold counts as
    // reached.
    if (!verdict.reached && separation >= threshold) {
      verdict.reached = true;
      verdict.time_reached = t;
      verdict.reached_ahead = ahead;
      verdict.reached_behind = behind;
    }
  }
  verdict.stable = !verdict.reached;
  return verdict;
}

const char* VerdictWord(const RunVerdict& verdict) {
  return verdict.stable ? "ESTABLE" : "PIERDE SINCRONISMO";
}

std::string VerdictSentence(const RunVerdict& verdict, const std::vector<std::string>& names) {
  // stable is also true when nothing was judged, so this test must come first.
  if (!verdict.judged) return "Sin veredicto: los angulos no tienen muestras.";
  char text[512];
  if (verdict.stable) {
    std::snprintf(text, sizeof text,
                  "ESTABLE: la separacion angular maxima es %.3f grados (entre %s y %s en "
                  "t = %.3f s), por debajo del umbral de %.1f grados.",
                  verdict.largest, names[verdict.largest_ahead].c_str(),
                  names[verdict.largest_behind].c_str(), verdict.time_of_largest,
                  verdict.threshold);
  } else {
    std::snprintf(text, sizeof text,
                  "PIERDE SINCRONISMO: la separacion angular alcanza el umbral de %.1f grados en "
                  "t = %.3f s entre %s y %s; la maxima es %.3f grados (entre %s y %s en "
                  "t = %.3f s).",
                  verdict.threshold, verdict.time_reached, names[verdict.reached_ahead].c_str(),
                  names[verdict.reached_behind].c_str(), verdict.largest,
                  names[verdict.largest_ahead].c_str(), names[verdict.largest_behind].c_str(),
                  verdict.time_of_largest);
  }
  return text;
}

std::string ThresholdLabel(const RunVerdict& verdict, const std::vector<std::string>& names) {
  if (!verdict.reached) return {};
  char text[256];
  std::snprintf(text, sizeof text, "%.10g grados: %s-%s %.3f s", verdict.threshold, names[verdict.reached_ahead].c_str(),
                names[verdict.reached_behind].c_str(), verdict.time_reached);
  return text;
}

}  // namespace kirvo
