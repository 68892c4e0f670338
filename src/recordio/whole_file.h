// Files read or written whole by the front ends (plot, export, screen,
// import), with one policy for each direction.
//
// ReadWholeFile opens a file as the study opens its case file (a regular
// file only, never blocking: recordio/file_open.h) and reads it into a
// string.  Its size bound is counted as the bytes arrive, whatever the file
// claims to hold: the caller names it (the importer's inputs 16 MiB; the
// result files none, the study's capacities bound them).
//
// The size bound and the line bound are counted as the bytes arrive; a
// line (its line feed not counted) longer than max_line is a failure at its
// line, whatever the rest of the file holds.
//
// LineReader reads a file opened the same way one line at a time, through
// a buffer of its own, so that the memory it takes is the longest line it
// allows, not the file: a line longer than its bound is a failure at that
// line ("Line longer than N characters"), and so is the size bound.
//
// FileReplacement writes a file whole or not at all: into a temporary file
// of its own beside it (mkstemp, never a file that is already there),
// renamed over the old one once every byte is written and the file closed,
// so that the name leads to the old content or the new one, never part of
// it, and a failure leaves no temporary file.  A device (/dev/null) is
// written directly.  The file is refused when it is a FIFO, a socket or one
// of the files the command reads; an old file that another command is
// replacing (holding it locked) is waited for kWriteLockSeconds, then
// refused and left as it is.
//
// Every failure is an IoFailure naming the file by its description,
// "file 'NAME'" unless given: "Cannot open file", "Cannot read file",
// kFileTooLarge, "Cannot write file".
#ifndef KIRVO_RECORDIO_WHOLE_FILE_H_
#define KIRVO_RECORDIO_WHOLE_FILE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "recordio/file_open.h"

namespace kirvo {

inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);
// The reason of a file past its bound; the value gives the bound.
inline constexpr const char* kFileTooLarge = "File larger than the bound";

// The whole content of path; its identity goes to identity when given.
std::string ReadWholeFile(const std::string& path, std::size_t max_bytes = kNoSizeLimit,
                          FileIdentity* identity = nullptr, std::string description = {},
                          std::size_t max_line = kNoSizeLimit);

// The reason of a line past its bound ("Line longer than N characters").
std::string LineTooLong(std::size_t max_line);

class LineReader {
 public:
  LineReader(const std::string& path, std::size_t max_line, std::size_t max_bytes = kNoSizeLimit,
             std::string description = {});
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, without its LF or CR LF; false at the end of the file.
  bool Next(std::string& line);
  // The number of the line Next gave last (1-based).
  long line_number() const { return line_number_; }
  // Whether the line Next gave last ended the file without a line feed.
  bool last_line_cut() const { return cut_; }
  const std::string& description() const { return description_; }

 private:
  bool Fill();

  std::string description_;
  std::size_t max_line_;
  std::size_t max_bytes_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t start_ = 0;   // the first byte of buffer_ not yet given
  std::size_t total_ = 0;   // bytes read from the file
  bool at_end_ = false;
  bool cut_ = false;
  long line_number_ = 0;
};

// How long a file written whole waits for another command that is writing
// it.
inline constexpr double kWriteLockSeconds = 3.0;

class FileReplacement {
 public:
  // Opens the temporary file (or the device) for path; inputs are the files
  // the command reads.
  FileReplacement(std::string path, std::span<const FileIdentity> inputs,
                  std::string description = {});
  // Removes the temporary file unless Commit succeeded.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void Write(std::string_view bytes);
  // Closes the file and renames it into place.
  void Commit();

 private:
  [[noreturn]] void Fail(int error);

  std::string path_;
  std::string description_;
  std::string temporary_;  // empty: path itself (a device) is written
  int fd_ = -1;
  int lock_fd_ = -1;       // the old file, held locked until the end
};

// The replacement of path by text, in one call.
void ReplaceWholeFile(const std::string& path, std::string_view text,
                      std::span<const FileIdentity> inputs = {}, std::string description = {});

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_WHOLE_FILE_H_
