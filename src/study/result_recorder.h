// The result of a run kept in memory as the run goes (study/run_result.h):
// a step observer that records, at every step that writes the result-file
// rows, the same instant and the same five values per machine as those rows,
// before any rounding: the step's instant from its count (the time the run's clock
// would give but for the summed clock's rounding), DELTA in degrees (DELTA 180 / pi,
// the study's single-precision pi), OMEGA, ALFA, PELEC (single precision,
// widened) and PACEL.  The files print each with three decimals (F6.3 and
// F9.3); the recorded values are the numbers those fields were edited from.
//
// The steps that write are told by the sample schedule
// (simulation/sample_schedule.h), so the record holds one sample per row of
// the files whether the units keep their rows, write them from other threads
// or discard them.  The verdict is the separation watch's, judged at every
// step (study/swing_watch.h); the periods are the schedule's, placed where
// the run's own clock put them.
//
// Memory is set once, at the first step, when the machine count and the
// schedule are known: room for every row the schedule writes.  Nothing is
// allocated per step.  A run that stops early keeps what it recorded; its
// periods after the stop are placed where the clock stopped.
#ifndef KIRVO_STUDY_RESULT_RECORDER_H_
#define KIRVO_STUDY_RESULT_RECORDER_H_

#include <vector>

#include "casedata/run_view.h"
#include "study/run_result.h"
#include "study/swing_watch.h"
#include "units/study_units.h"

namespace kirvo {

class ResultRecorder : public StepObserver {
 public:
  explicit ResultRecorder(double threshold_degrees = kDefaultThresholdDegrees)
      : watch_(threshold_degrees) {}
  void AfterStep(const RunView& run, int period, int step) override;

  // The result of the run seen through run (Study::view()), once it has
  // ended or stopped: the samples recorded, the case's names and periods,
  // the verdict.  Moves the samples out; the recorder is then spent.
  RunResult TakeResult(const RunView& run);

 private:
  void Start(const RunView& run);

  SeparationWatch watch_;
  bool started_ = false;
  RunResult result_;
  SampleClock clock_;  // the steps' instants (study/swing_watch.h: SetClockOf)
  // The clock after the last step of each period (indexed from 1), and
  // whether the period took one.
  std::vector<double> period_end_;
  std::vector<bool> period_stepped_;
};

}  // namespace kirvo

#endif  // KIRVO_STUDY_RESULT_RECORDER_H_
