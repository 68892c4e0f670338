/*
 * Rewrites a status line on standard error in place and limits how often that happens.
 * StepProgress and CountProgress each keep a next_ time on the steady clock and pass text to their
 * ProgressLine only when it is due. Nothing is drawn unless standard error was a terminal at
 * construction.
 */
#include "frontend/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "casedata/run_view.h"

namespace kirvo {

ProgressLine::ProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(std::string_view text) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(stderr, "\r %.*s ", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  shown_ = true;
  widest_ = std::max(widest_, text.size() + 2);
}

void ProgressLine::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  // widest_ includes the blank on each side of the text, and at least 60 columns are overwritten.
  // The second carriage return leaves the cursor at the start for whatever is printed next.
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(std::max<std::size_t>(widest_, 60)), "");
  std::fflush(stderr);
  shown_ = false;
}

StepProgress::StepProgress() : start_(std::chrono::steady_clock::now()) {
  next_ = start_ + std::chrono::seconds(1);
}

void StepProgress::AfterStep(const RunView& run, int period, int /*step*/) {
  // The clock is read only every 256 steps: a step costs well under a
  // microsecond and the progress line must not slow the run.
  if (!line_.enabled() || (++calls_ & 255) != 0) return;
  auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  char text[96];
  std::snprintf(text, sizeof text, "periodo %d de %d, t = %.3f s", period,
                run.periods, run.time());
  line_.Show(text);
}

std::string CountText(const std::string& noun, std::size_t done, std::size_t total,
                      double seconds) {
  std::string text = noun + " " + std::to_string(done) + " de " + std::to_string(total);
  // Past this test rate is above zero, so the division for the time left is defined.
  if (done == 0 || !(seconds > 0.0)) return text;
  const double rate = static_cast<double>(done) / seconds;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, rate < 10.0 ? ", %.2f por s" : ", %.1f por s", rate);
  text += buffer;
  if (done >= total) return text;
  // With 7 of 131 done in 0.56 s the rate is 12.5, and 124 / 12.5 = 9.92 rounds to 10 s.
  const long left = std::lround(static_cast<double>(total - done) / rate);
  if (left < 60) {
    std::snprintf(buffer, sizeof buffer, ", quedan %ld s", left);
  } else if (left < 3600) {
    std::snprintf(buffer, sizeof buffer, ", quedan %ld min %02ld s", left / 60, left % 60);
  } else {
    // Seconds are dropped here: 3725 s gives 1 h 02 min.
    std::snprintf(buffer, sizeof buffer, ", quedan %ld h %02ld min", left / 3600, left / 60 % 60);
  }
  return text + buffer;
}

CountProgress::CountProgress(std::string noun, std::size_t total)
    : noun_(std::move(noun)), total_(total), start_(std::chrono::steady_clock::now()),
      next_(start_) {}

void CountProgress::Done() {
  if (!line_.enabled()) return;
  // Counting and drawing share one lock, so the counts appear in rising order whichever thread
  // finishes first.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t done = ++done_;
  const auto now = std::chrono::steady_clock::now();
  if (done != 1 && done != total_ && now < next_) return;
  next_ = now + std::chrono::milliseconds(100);
  line_.Show(CountText(noun_, done, total_, std::chrono::duration<double>(now - start_).count()));
}

}  // namespace kirvo
