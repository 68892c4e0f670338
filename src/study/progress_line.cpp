/*
 * Rewrites one line of standard error in place from column one; shown_ tells Clear whether there
 * is text to blank, and the mutex keeps calls from several threads whole.
 */
#include "study/progress_line.h"

#include <unistd.h>

#include <cstdio>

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

}  // namespace kirvo
