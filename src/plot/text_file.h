// Whole-file reads and writes for the plot front end, and a cursor over the
// lines of a text.
//
// The result files and the case file are small; the plot command reads each
// one whole and walks its lines.  A line ends at LF; a CR just before the LF
// is dropped, as the record units do.  A text that ends with a line end has
// no further empty line.  Failures to open, read or write are IoFailure with
// the file named as "file 'NAME'".
#ifndef KIRVO_PLOT_TEXT_FILE_H_
#define KIRVO_PLOT_TEXT_FILE_H_

#include <string>
#include <string_view>

namespace kirvo {

// "file 'NAME'", or "file 'NAME', line N" when line > 0.
std::string LineLocation(const std::string& file_name, long line);

// True when file_name can be opened for reading.
bool FileExists(const std::string& file_name);

// The whole content of file_name; IoFailure when it cannot be opened or read.
std::string ReadWholeFile(const std::string& file_name);

// Replaces file_name's content with text; IoFailure when it cannot be
// written.
void WriteWholeFile(const std::string& file_name, std::string_view text);

class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // The next line without its line end; false at the end of the text.
  bool Next(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', position_);
    std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) end = text_.size();
    std::size_t stop = end;
    if (stop > position_ && end < text_.size() && text_[stop - 1] == '\r') --stop;
    line = text_.substr(position_, stop - position_);
    position_ = next;
    ++number_;
    return true;
  }

  // The 1-based number of the line last returned by Next.
  long number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  long number_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_PLOT_TEXT_FILE_H_
