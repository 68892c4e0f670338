#include "study/swing_watch.h"

#include <unistd.h>

#include <cstdio>

namespace kirvo {

void SeparationWatch::AfterStep(const CaseData& data, int period, int /*step*/) {
  ++steps_;
  last_period_ = period;
  int high = 1;
  int low = 1;
  for (int i = 2; i <= data.ng; ++i) {
    if (data.machine[i].delta > data.machine[high].delta) high = i;
    if (data.machine[i].delta < data.machine[low].delta) low = i;
  }
  double separation = (data.machine[high].delta - data.machine[low].delta) * 180.0 / kPi;
  if (steps_ == 1 || separation > largest_) {
    largest_ = separation;
    leading_ = high;
    lagging_ = low;
    time_ = data.t;
  }
}

ProgressLine::ProgressLine()
    : enabled_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {
  next_ = start_ + std::chrono::seconds(1);
}

void ProgressLine::AfterStep(const CaseData& data, int period, int /*step*/) {
  // The clock is read only every 256 steps: a step costs well under a
  // microsecond and the progress line must not slow the run.
  if (!enabled_ || (++calls_ & 255) != 0) return;
  auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  std::fprintf(stderr, "\r periodo %d de %d, t = %.3f s ", period, data.schedule.nestados, data.t);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::Finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%60s\r", "");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace kirvo
