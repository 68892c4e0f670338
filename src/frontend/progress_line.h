// The one progress line of the program: a line of standard error rewritten
// in place (" periodo 2 de 5, t = 0.412 s", " contingencia 7 de 131"), only
// when standard error is a terminal, so that nothing of it reaches a file
// or a pipe.  Show and Clear may be called from several threads.
#ifndef KIRVO_FRONTEND_PROGRESS_LINE_H_
#define KIRVO_FRONTEND_PROGRESS_LINE_H_

#include <chrono>
#include <mutex>
#include <string_view>

#include "units/study_units.h"

namespace kirvo {

class ProgressLine {
 public:
  ProgressLine();  // shown when standard error is a terminal
  bool enabled() const { return enabled_; }
  // "\r TEXT ": the line as it is now.
  void Show(std::string_view text);
  // Blanks the line, once something was shown.
  void Clear();

 private:
  bool enabled_;
  bool shown_ = false;
  std::mutex mutex_;
};

// Shows " periodo k de n, t = x.xxx s" on the progress line
// (above) about four times a second once the run has
// lasted a second; Finish() clears the line.
class StepProgress : public StepObserver {
 public:
  StepProgress();
  void AfterStep(const RunView& run, int period, int step) override;
  void Finish() { line_.Clear(); }

 private:
  ProgressLine line_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
  long calls_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_PROGRESS_LINE_H_
