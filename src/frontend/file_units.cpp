#include "frontend/file_units.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "frontend/run_signals.h"
#include "frontend/writeback.h"
#include "recordio/file_open.h"
#include "recordio/io_failure.h"
#include "recordio/record_length.h"

namespace kirvo {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string DescribeFile(const std::string& role, const std::string& path) {
  return role + " '" + path + "'";
}

[[noreturn]] void FailErrno(const std::string& description, const char* what) {
  int error = errno;
  throw IoFailure(description, 0, what, std::strerror(error));
}

// The file system's flags of the file open as fd (chattr's: no dump,
// compression, ...), or -1 where it keeps none.
long InodeFlags(int fd) {
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? static_cast<long>(static_cast<unsigned>(flags))
                                                   : -1L;
}

// Old content from which a new file is worth its few system calls, and the
// room the file system must keep beyond the old content meanwhile.
constexpr off_t kNewFileFrom = off_t{4} << 20;
constexpr unsigned long long kRoomKept = 1ull << 30;

}  // namespace

DescriptorWriter::DescriptorWriter(int fd, std::string description)
    : fd_(fd), description_(std::move(description)), buffer_(new char[kCapacity]) {}

void DescriptorWriter::AppendPastTheEnd(std::string_view bytes) {
  if (failure_) throw *failure_;
  Flush();
  if (bytes.size() > kCapacity) {
    WriteOut(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void DescriptorWriter::Flush() {
  if (failure_) throw *failure_;
  const std::size_t size = used_;
  const std::size_t skipped = already_written_;
  used_ = 0;  // after a failure the bytes are dropped, never written twice
  already_written_ = 0;
  written_ += skipped;
  WriteOut(buffer_.get() + skipped, size - skipped);
}

void DescriptorWriter::WriteOut(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      failure_.emplace(description_, 0, "Write failed", std::strerror(error));
      throw *failure_;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += size;
  if (writeback_ && written_ - written_back_ >= kWritebackRange) {
    StartWriteback(fd_, static_cast<off_t>(written_back_),
                   static_cast<off_t>(written_ - written_back_));
    written_back_ = written_;
  }
}

DescriptorReader::DescriptorReader(int fd, std::string description)
    : fd_(fd),
      description_(std::move(description)),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      capacity_(kBufferSize) {}

// Reads more bytes into buffer_[end_..]; returns false at end of input.
bool DescriptorReader::ReadMore() {
  if (begin_ > 0) {
    std::size_t kept = end_ - begin_;
    if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  if (capacity_ - end_ < kBufferSize / 2) {
    const std::size_t capacity = capacity_ * 2 + kBufferSize;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (end_ > 0) std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) {
      StopIfInterrupted();  // a read of the console broken off by SIGINT or SIGTERM
      continue;
    }
    FailErrno(description_, "Read failed");
  }
}

bool DescriptorReader::TakeRecord(std::string& record) {
  std::size_t scanned = 0;  // bytes after begin_ known to hold no line feed
  for (;;) {
    std::size_t from = begin_ + scanned;
    const void* lf =
        from < end_ ? std::memchr(buffer_.get() + from, '\n', end_ - from) : nullptr;
    if (lf != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get());
      std::size_t length = stop - begin_;
      if (length > 0 && buffer_[begin_ + length - 1] == '\r') --length;
      if (length > kMaxRecordLength) FailRecordTooLong(description_, records_ + 1);
      ++records_;
      record.assign(buffer_.get() + begin_, length);
      begin_ = stop + 1;
      return true;
    }
    scanned = end_ - begin_;
    // One more byte may be the carriage return before the line feed.
    if (scanned > kMaxRecordLength + 1) FailRecordTooLong(description_, records_ + 1);
    if (at_end_ || !ReadMore()) {
      at_end_ = true;
      if (begin_ == end_) return false;
      if (end_ - begin_ > kMaxRecordLength) FailRecordTooLong(description_, records_ + 1);
      ++records_;
      record.assign(buffer_.get() + begin_, end_ - begin_);  // a last line without its LF
      begin_ = end_;
      return true;
    }
  }
}

OutputFileUnit::OutputFileUnit(std::string role, std::string path,
                               const FileIdentity* case_file, Replacement replacement)
    : description_(DescribeFile(role, path)),
      path_(path),
      replacement_(replacement),
      fd_(OpenOutputForWriting(path, description_, case_file, "Cannot open file",
                               OutputAccess::kReadWhenAllowed)),
      writer_(fd_, description_) {}

OutputFileUnit::~OutputFileUnit() {
  try {
    writer_.Flush();
  } catch (const IoFailure&) {
    // The front end flushes every unit explicitly and reports failures;
    // here, on an unwinding path, the bytes are lost either way.
  }
  ForgetWriteback(fd_);
  ::close(fd_);
}

void OutputFileUnit::Put(std::string_view text, bool ends_record) {
  if (!replaced_) {
    const bool kept = ReplaceOldContent(text, ends_record);
    replaced_ = true;
    if (kept) {
      writer_.AppendAlreadyWritten(text);
      writer_.AppendAlreadyWritten("\r\n");
      return;
    }
  }
  writer_.Append(text);
  if (ends_record) writer_.Append("\r\n");
}

// The first record of this run replaces the file's old content.  Only a
// regular file can be emptied; a device (a terminal, /dev/full) cannot.
// A file that already begins with this record is cut after it: it then
// holds what it would hold once the record were written, and ext4 neither
// waits for last run's bytes to leave for the disk nor, at the close,
// forces this run's bytes out, as it does for a file emptied to length 0.
// True when the file was cut so: it holds the first record already.
bool OutputFileUnit::ReplaceOldContent(std::string_view first_record, bool ends_record) {
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (ReplaceByNewFile(st)) return false;
  const std::size_t length = first_record.size() + 2;
  if (ends_record && length <= DescriptorWriter::kCapacity &&
      static_cast<unsigned long long>(st.st_size) >= length && OldContentBegins(first_record)) {
    const off_t cut = static_cast<off_t>(length);
    if (::ftruncate(fd_, cut) != 0) FailErrno(description_, "Cannot replace the file's content");
    if (::lseek(fd_, cut, SEEK_SET) != cut) {
      FailErrno(description_, "Cannot replace the file's content");
    }
    return true;
  }
  if (::ftruncate(fd_, 0) != 0) FailErrno(description_, "Cannot replace the file's content");
  writer_.StartWritebackAsWritten();
  return false;
}

// Replaces the old file by a new empty one under its name, when nothing
// tells them apart (Replacement); false, with nothing changed, otherwise.
// The new file is made beside it and renamed over it in one step: the name
// always leads to either the old content or this run's records.  The old
// descriptor is closed on the writeback thread, which frees the old pages.
bool OutputFileUnit::ReplaceByNewFile(const struct stat& old) {
  if (replacement_ != Replacement::kNewFileWhenLarge || old.st_size < kNewFileFrom ||
      old.st_nlink != 1 || old.st_uid != ::geteuid()) {
    return false;
  }
  struct stat named;
  if (::lstat(path_.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      named.st_dev != old.st_dev || named.st_ino != old.st_ino) {
    return false;
  }
  if (::flistxattr(fd_, nullptr, 0) != 0) return false;  // attributes, or no way to know
  struct statvfs room;
  if (::fstatvfs(fd_, &room) != 0 ||
      static_cast<unsigned long long>(room.f_bavail) * room.f_frsize <
          static_cast<unsigned long long>(old.st_size) + kRoomKept) {
    return false;
  }
  // Open nowhere else: a write lease is granted only then.  A break of it
  // in the moment it is held is told with SIGURG, which is ignored.
  if (::fcntl(fd_, F_SETSIG, SIGURG) != 0 || ::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
    return false;
  }
  ::fcntl(fd_, F_SETLEASE, F_UNLCK);

  const std::string temporary = path_ + ".kirvo-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat made;
  if (::fstat(fd, &made) != 0 || made.st_gid != old.st_gid ||
      InodeFlags(fd) != InodeFlags(fd_) || ::fchmod(fd, old.st_mode & 07777) != 0 ||
      ::rename(temporary.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return false;
  }
  CloseInBackground(fd_);
  fd_ = fd;
  writer_.ChangeDescriptor(fd);
  return true;
}

// Whether the file's first bytes are first_record and its CR LF; false for
// a file opened for writing only.
bool OutputFileUnit::OldContentBegins(std::string_view first_record) const {
  const int mode = ::fcntl(fd_, F_GETFL);
  if (mode < 0 || (mode & O_ACCMODE) != O_RDWR) return false;
  const std::size_t length = first_record.size() + 2;
  char old[4096];  // read in pieces, so that nothing is allocated
  for (std::size_t done = 0; done < length;) {
    const std::size_t want = std::min(sizeof old, length - done);
    const ssize_t n = ::pread(fd_, old, want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i, ++done) {
      const char expected = done < first_record.size() ? first_record[done]
                            : done == first_record.size() ? '\r'
                                                          : '\n';
      if (old[i] != expected) return false;
    }
  }
  return true;
}

void OutputFileUnit::Flush() { writer_.Flush(); }

InputFileUnit::InputFileUnit(std::string role, std::string path)
    : description_(DescribeFile(role, path)),
      fd_(OpenCaseForReading(path, description_, &identity_)),
      reader_(fd_, description_) {}

InputFileUnit::~InputFileUnit() { ::close(fd_); }

std::string ReadCaseText(const std::string& path) {
  InputFileUnit unit("case file", path);
  std::string text, record;
  while (unit.GetRecord(record)) {
    if (text.size() + record.size() + 1 > kMaxCaseTextLength) {
      throw IoFailure(unit.Describe(), unit.records_read(),
                      "Case file longer than " + std::to_string(kMaxCaseTextLength) +
                          " characters");
    }
    text += record;
    text += '\n';
  }
  return text;
}

bool InputFileUnit::Get(std::string& record) {
  StopIfInterrupted();  // between two records
  return reader_.TakeRecord(record);
}

ConsoleUnit::ConsoleUnit(int output_fd)
    : out_(output_fd,
           output_fd == STDERR_FILENO ? "console (standard error)" : "console (standard output)"),
      in_(STDIN_FILENO, "console (standard input)") {}

void ConsoleUnit::Flush() { out_.Flush(); }

void ConsoleUnit::Put(std::string_view text, bool ends_record) {
  out_.Append(text);
  if (ends_record) out_.Append("\r\n");
  out_.Flush();
}

bool ConsoleUnit::Get(std::string& record) {
  out_.Flush();
  return in_.TakeRecord(record);
}

}  // namespace kirvo
