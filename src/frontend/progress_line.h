// The one progress line of the program: a line of standard error rewritten
// in place (" periodo 2 de 5, t = 0.412 s", " contingencia 7 de 131"), only
// when standard error is a terminal, so that nothing of it reaches a file
// or a pipe.  Show and Clear may be called from several threads.
#ifndef KIRVO_FRONTEND_PROGRESS_LINE_H_
#define KIRVO_FRONTEND_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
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
  std::size_t widest_ = 0;  // of the texts shown, for Clear
  std::mutex mutex_;
};

// Counts the things of a long task done on the progress line (above):
// " contingencia 7 de 131, 12.5 por s, quedan 10 s", the rate and the time
// left from the things done so far.  The first and the last are always
// shown, the others at most ten times a second.  Done may be called from
// several threads.
class CountProgress {
 public:
  CountProgress(std::string noun, std::size_t total);
  void Done();
  void Clear() { line_.Clear(); }

 private:
  ProgressLine line_;
  std::string noun_;
  std::size_t total_;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point next_;
};

// The text of CountProgress after done of total in seconds.
std::string CountText(const std::string& noun, std::size_t done, std::size_t total,
                      double seconds);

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
