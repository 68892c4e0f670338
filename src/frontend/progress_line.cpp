#include "frontend/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "casedata/run_view.h"

namespace kirvo {

ProgressLine::ProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(std::string_view text) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(stderr, "\r %.*s ", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  std::fprintf(stderr, "\r%60s\r", "");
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

}  // namespace kirvo
