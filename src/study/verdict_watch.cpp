/*
 * Judges each step by the widest angle gap between two machines and latches the first gap that
 * reaches the threshold.
 */
#include "study/verdict_watch.h"

namespace kirvo {

void VerdictWatch::AfterStep(const CaseData& data, int /*period*/, int /*step*/) {
  if (passed_) return;
  // Strict comparisons from machine 1 upward let the lowest index win a tie.
  int high = 1;
  int low = 1;
  for (int i = 2; i <= data.ng; ++i) {
    if (data.machine[i].delta > data.machine[high].delta) high = i;
    if (data.machine[i].delta < data.machine[low].delta) low = i;
  }
  const double separation = (data.machine[high].delta - data.machine[low].delta) * 180.0 / kPi;
  if (separation >= threshold_) {
    passed_ = true;
    time_ = data.t;
    ahead_ = high;
    behind_ = low;
  }
}

const char* VerdictWord(bool stable) { return stable ? "ESTABLE" : "PIERDE SINCRONISMO"; }

}  // namespace kirvo
