// The one progress line of the program: a line of standard error rewritten
// in place (" periodo 2 de 5, t = 0.412 s", " contingencia 7 de 131"), only
// when standard error is a terminal, so that nothing of it reaches a file
// or a pipe.  Show and Clear may be called from several threads.
#ifndef KIRVO_STUDY_PROGRESS_LINE_H_
#define KIRVO_STUDY_PROGRESS_LINE_H_

#include <mutex>
#include <string_view>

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

}  // namespace kirvo

#endif  // KIRVO_STUDY_PROGRESS_LINE_H_
