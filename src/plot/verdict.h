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

#include <string>
#include <vector>

#include "plot/result_series.h"
#include "study/run_result.h"

namespace kirvo {

// The verdict of the angle samples (a run read back from its files: never
// non-finite, the gaps left out).  times: the sample times to report (the
// exact ones when known); one per sample of angles.
RunVerdict JudgeAngles(const ResultSeries& angles, const std::vector<double>& times,
                       double threshold);

// "ESTABLE" or "PIERDE SINCRONISMO".
const char* VerdictWord(const RunVerdict& verdict);

// One Spanish sentence for the page: the verdict, the largest separation,
// and for an unstable run when and between which machines the threshold
// was passed; machines: the names of the verdict's machines.
std::string VerdictSentence(const RunVerdict& verdict, const std::vector<std::string>& machines);

// The mark of the instant the threshold was first reached, for the angle
// charts: "180 grados: G34-G39 0.836 s" (the machine ahead first); empty
// when it was not reached.
std::string ThresholdLabel(const RunVerdict& verdict, const std::vector<std::string>& machines);

}  // namespace kirvo

#endif  // KIRVO_PLOT_VERDICT_H_
