// The verdict of a run from its rotor angles: the largest separation
// between two machines against a threshold (180 degrees by default).
//
// At each sample the separation is max_m DELTA(m) - min_m DELTA(m) over the
// machines whose angle is known, in degrees.  The run keeps synchronism
// ("ESTABLE") when the largest separation stays below the threshold; else
// it loses it ("PIERDE SINCRONISMO") and the verdict names the first sample
// whose separation reaches the threshold and the two machines at that
// sample (the one ahead first).
#ifndef KIRVO_PLOT_VERDICT_H_
#define KIRVO_PLOT_VERDICT_H_

#include <cstddef>
#include <string>

#include "plot/result_series.h"
#include "study/swing_watch.h"  // kDefaultThresholdDegrees, the batch run's and cct's too

namespace kirvo {

struct AngleVerdict {
  bool any_sample = false;
  bool stable = true;
  double threshold = kDefaultThresholdDegrees;
  double largest = 0.0;             // degrees
  double time_of_largest = 0.0;     // seconds, as the sample's time
  std::size_t largest_ahead = 0;    // 0-based machines at the largest separation
  std::size_t largest_behind = 0;
  double time_passed = 0.0;         // unstable only: first sample at or past the threshold
  std::size_t passed_ahead = 0;
  std::size_t passed_behind = 0;
};

// times: the sample times to report (the exact ones when known); one per
// sample of angles.
AngleVerdict JudgeAngles(const ResultSeries& angles, const std::vector<double>& times,
                         double threshold);

// "ESTABLE" or "PIERDE SINCRONISMO".
const char* VerdictWord(const AngleVerdict& verdict);

// One Spanish sentence for the page: the verdict, the largest separation,
// and for an unstable run when and between which machines the threshold
// was passed.
std::string VerdictSentence(const AngleVerdict& verdict, const ResultSeries& angles);

}  // namespace kirvo

#endif  // KIRVO_PLOT_VERDICT_H_
