// The record units of a real run: files in the working directory and the
// console.
//
// Files are opened through recordio/file_open.h: never blocking, a case file
// only when it is a regular file, an output never when it is a FIFO, a
// socket or the case file itself.
// OutputFileUnit opens (creating a missing file) without emptying it; the
// first record written replaces the old content, so a file this run writes
// nothing to keeps what it held.  When the old content begins with that
// very record (the same case run again), the file is cut just after it
// instead of emptied: from then on it holds this run's first record, and
// only this run's records follow.  Output is buffered; every failed write or
// flush throws IoFailure (a full disk is never a silent success).
// InputFileUnit opens for reading only: a missing case file is an error and
// is never created.  ConsoleUnit reads standard input and writes standard
// output, flushing before every read so that a prompt is seen.  A read of
// the case file or of the console stops the run, before the record, once
// SIGINT or SIGTERM has arrived (driver/run_signals.h); writes never stop
// it, so that the samples of one step reach all five result files.
#ifndef KIRVO_FRONTEND_FILE_UNITS_H_
#define KIRVO_FRONTEND_FILE_UNITS_H_

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recordio/file_open.h"
#include "recordio/unit.h"

namespace kirvo {

// Unbuffered-descriptor plumbing shared by the units below: a fixed buffer
// in front of write(2).  Appending is a copy into the buffer; the buffer is
// written out when the next bytes do not fit, and bytes longer than the
// buffer go straight to the descriptor.  A failed write is kept: every later
// write or flush throws the same failure, so that the front end, flushing
// every file at the end, names each file that could not be written.
class DescriptorWriter {
 public:
  static constexpr std::size_t kCapacity = 1 << 16;

  DescriptorWriter(int fd, std::string description);
  // Appends bytes to the buffer, writing it out when full; throws IoFailure
  // when a write fails.
  void Append(std::string_view bytes) {
    if (bytes.size() > kCapacity - used_) {
      AppendPastTheEnd(bytes);
      return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // Appends bytes that the file already holds, in its place: they count
  // in the buffer like any other (the buffer is written out at the same
  // moments) but are never written again.  Only before anything else.
  void AppendAlreadyWritten(std::string_view bytes) {
    Append(bytes);
    already_written_ += bytes.size();
  }
  // Writes the buffer out; throws IoFailure on failure.
  void Flush();
  // From now on, writes to fd instead (nothing written yet).
  void ChangeDescriptor(int fd) { fd_ = fd; }
  // From now on, asks for the disk writeback of every few megabytes
  // written (driver/writeback.h); only for a regular file.
  void StartWritebackAsWritten() { writeback_ = true; }

 private:
  static constexpr unsigned long long kWritebackRange = 4ull << 20;

  void AppendPastTheEnd(std::string_view bytes);
  void WriteOut(const char* bytes, std::size_t size);

  int fd_;
  std::string description_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t already_written_ = 0;  // leading bytes of the buffer the file holds
  bool writeback_ = false;
  unsigned long long written_ = 0;       // bytes written to the descriptor
  unsigned long long written_back_ = 0;  // of which the writeback was asked for
  std::optional<IoFailure> failure_;  // the first failed write
};

// The reading side: a growing buffer behind read(2), cut into records at
// each line feed (a carriage return just before it dropped); a last line
// without its line feed is a record too.  Throws IoFailure when a read
// fails or a record is longer than kMaxRecordLength (recordio/record_length.h);
// the buffer therefore never holds much more than one such record.
class DescriptorReader {
 public:
  DescriptorReader(int fd, std::string description);
  // The next record; false at the end of the input.
  bool TakeRecord(std::string& record);

 private:
  bool ReadMore();

  int fd_;
  std::string description_;
  // Bytes 0 .. capacity_ - 1; only those before end_ were ever read into, so
  // the rest is left as allocated (never cleared: the pages of a large
  // buffer are only touched as input arrives).
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  long records_ = 0;  // records taken so far
  bool at_end_ = false;
};

// How an output's old content may be replaced.  kInPlace always empties the
// file itself (for a file that must stay the same file: the run lock is
// held on it).  kNewFileWhenLarge lets a large old file be replaced by a new
// empty one under its name, when nothing can tell the two apart: a plain
// regular file of this user, with one name, no extended attributes, the
// file-system flags a new file gets, open nowhere else, in a folder with room; the old one's pages and blocks are
// then freed on a helper thread instead of at the first record.
enum class Replacement { kInPlace, kNewFileWhenLarge };

class OutputFileUnit : public RecordUnit {
 public:
  // role: "report file", "debug file", ...; path: the file name as opened;
  // case_file: the case being read, which this unit refuses to open.
  OutputFileUnit(std::string role, std::string path, const FileIdentity* case_file = nullptr,
                 Replacement replacement = Replacement::kInPlace);
  ~OutputFileUnit() override;
  OutputFileUnit(const OutputFileUnit&) = delete;
  OutputFileUnit& operator=(const OutputFileUnit&) = delete;

  std::string Describe() const override { return description_; }
  void Flush() override;
  int descriptor() const { return fd_; }

 protected:
  void Put(std::string_view text, bool ends_record) override;

 private:
  bool ReplaceOldContent(std::string_view first_record, bool ends_record);
  bool ReplaceByNewFile(const struct stat& old);
  bool OldContentBegins(std::string_view first_record) const;

  std::string description_;
  std::string path_;
  Replacement replacement_;
  int fd_;
  bool replaced_ = false;  // the old content has been removed
  DescriptorWriter writer_;
};

class InputFileUnit : public RecordUnit {
 public:
  InputFileUnit(std::string role, std::string path);
  ~InputFileUnit() override;
  InputFileUnit(const InputFileUnit&) = delete;
  InputFileUnit& operator=(const InputFileUnit&) = delete;

  std::string Describe() const override { return description_; }
  // The file held open, for the outputs to refuse it.
  const FileIdentity& identity() const { return identity_; }

 protected:
  bool Get(std::string& record) override;

 private:
  std::string description_;
  FileIdentity identity_;
  int fd_;
  DescriptorReader reader_;
};

// Standard input and output.  Output is flushed at every record end, when
// a record is left open, and before every read.  A batch run writes its
// console lines to standard error instead (output_fd), so that standard
// output carries its summary alone.
class ConsoleUnit : public RecordUnit {
 public:
  explicit ConsoleUnit(int output_fd = 1);
  std::string Describe() const override { return "console (standard input/output)"; }
  void Flush() override;

 protected:
  void Put(std::string_view text, bool ends_record) override;
  bool Get(std::string& record) override;

 private:
  DescriptorWriter out_;
  DescriptorReader in_;
};

// The whole text of a case file, its records joined by line feeds, for the
// front ends that run many trials of one case (cct, screen, modes).  The
// text is kept for the whole command, with an index of its lines, so it is
// bounded: a case file of more than kMaxCaseTextLength characters is an
// IoFailure naming the file and the record that passes the bound (the
// study reads a few hundred records, each under a hundred characters).
inline constexpr std::size_t kMaxCaseTextLength = std::size_t{2} << 20;
std::string ReadCaseText(const std::string& path);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_FILE_UNITS_H_
