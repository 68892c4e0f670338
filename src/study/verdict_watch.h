// The verdict of a running study: whether the machines keep synchronism.
//
// At each step the separation is max_i DELTA(i) - min_j DELTA(j) over the
// machines, in degrees (DELTA * 180 / pi with the study's single-precision
// pi), as SeparationWatch forms it.  The study keeps synchronism
// ("ESTABLE") while every separation stays below the threshold (180 degrees
// unless the front end says otherwise); the first step whose separation
// reaches it loses synchronism ("PIERDE SINCRONISMO"), and the watch keeps
// that step's time and its two machines (the one ahead first).
#ifndef KIRVO_STUDY_VERDICT_WATCH_H_
#define KIRVO_STUDY_VERDICT_WATCH_H_

#include "casedata/case_data.h"
#include "study/study_units.h"

namespace kirvo {

inline constexpr double kDefaultSeparationThreshold = 180.0;  // degrees

class VerdictWatch : public StepObserver {
 public:
  explicit VerdictWatch(double threshold = kDefaultSeparationThreshold)
      : threshold_(threshold) {}
  void AfterStep(const CaseData& data, int period, int step) override;

  double threshold() const { return threshold_; }
  bool stable() const { return !passed_; }
  double time_passed() const { return time_; }     // when not stable
  int ahead_machine() const { return ahead_; }     // 1-based, when not stable
  int behind_machine() const { return behind_; }

 private:
  double threshold_;
  bool passed_ = false;
  double time_ = 0.0;
  int ahead_ = 1;
  int behind_ = 1;
};

// "ESTABLE" or "PIERDE SINCRONISMO".
const char* VerdictWord(bool stable);

}  // namespace kirvo

#endif  // KIRVO_STUDY_VERDICT_WATCH_H_
