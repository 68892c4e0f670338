#include "recordio/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "recordio/file_lock.h"
#include "recordio/io_failure.h"

namespace kirvo {
namespace {

constexpr const char* kCannotWrite = "Cannot write file";

std::string Described(const std::string& path, std::string description) {
  return description.empty() ? FileLabel(path) : std::move(description);
}

// Writes all of bytes to fd; false (errno set) when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string LineTooLong(std::size_t max_line) {
  return "Line longer than " + std::to_string(max_line) + " characters";
}

namespace {

// The number of the first line of text[from..] longer than max_line when
// the bytes so far are all there is to it; 0 when none.  line counts the
// lines before from; run is the length of the line open at from.
long LongLine(std::string_view text, std::size_t from, std::size_t max_line, long& line,
              std::size_t& run) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      run = 0;
    } else if (++run > max_line) {
      return line + 1;
    }
  }
  return 0;
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::size_t max_bytes, FileIdentity* identity,
                          std::string description, std::size_t max_line) {
  const std::string where = Described(path, std::move(description));
  const int fd = OpenCaseForReading(path, where, identity);
  std::string text;
  long lines = 0;
  std::size_t run = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw IoFailure(where, 0, "Cannot read file", std::strerror(error));
    }
    if (static_cast<std::size_t>(n) > max_bytes - text.size()) {
      ::close(fd);
      throw IoFailure(where, 0, kFileTooLarge, std::to_string(max_bytes) + " bytes");
    }
    const std::size_t from = text.size();
    text.append(buffer, static_cast<std::size_t>(n));
    if (max_line == kNoSizeLimit) continue;
    if (const long line = LongLine(text, from, max_line, lines, run); line != 0) {
      ::close(fd);
      throw IoFailure::AtLine(where, line, LineTooLong(max_line));
    }
  }
  ::close(fd);
  return text;
}

LineReader::LineReader(const std::string& path, std::size_t max_line, std::size_t max_bytes,
                       std::string description)
    : description_(Described(path, std::move(description))),
      max_line_(max_line),
      max_bytes_(max_bytes) {
  fd_ = OpenCaseForReading(path, description_);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Reads more of the file after the bytes not yet given; false at its end.
bool LineReader::Fill() {
  if (at_end_) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  constexpr std::size_t kChunk = 1 << 16;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kChunk);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + kept, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      buffer_.resize(kept);
      throw IoFailure(description_, 0, "Cannot read file", std::strerror(error));
    }
    buffer_.resize(kept + static_cast<std::size_t>(n));
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    total_ += static_cast<std::size_t>(n);
    if (total_ > max_bytes_) {
      throw IoFailure(description_, 0, kFileTooLarge, std::to_string(max_bytes_) + " bytes");
    }
    return true;
  }
}

bool LineReader::Next(std::string& line) {
  std::size_t scanned = start_;
  std::size_t end = std::string::npos;
  for (;;) {
    end = buffer_.find('\n', scanned);
    if (end != std::string::npos) break;
    // A CR may still come before its LF: one more byte than the bound.
    if (buffer_.size() - start_ > max_line_ + 1) {
      throw IoFailure::AtLine(description_, line_number_ + 1, LineTooLong(max_line_));
    }
    scanned = buffer_.size() - start_;
    if (!Fill()) break;
  }
  if (end == std::string::npos && start_ >= buffer_.size()) return false;
  cut_ = end == std::string::npos;
  std::size_t last = cut_ ? buffer_.size() : end;
  if (!cut_ && last > start_ && buffer_[last - 1] == '\r') --last;
  if (last - start_ > max_line_) {
    throw IoFailure::AtLine(description_, line_number_ + 1, LineTooLong(max_line_));
  }
  line.assign(buffer_, start_, last - start_);
  start_ = cut_ ? buffer_.size() : end + 1;
  ++line_number_;
  return true;
}

FileReplacement::FileReplacement(std::string path, std::span<const FileIdentity> inputs,
                                 std::string description)
    : path_(std::move(path)), description_(Described(path_, std::move(description))) {
  if (const std::string fault = OutputFileFault(path_, inputs); !fault.empty()) {
    throw IoFailure(description_, 0, kCannotWrite, fault);
  }
  struct stat st;
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists && S_ISCHR(st.st_mode)) {
    fd_ = OpenOutputForWriting(path_, description_, inputs, kCannotWrite);
    return;
  }
  // Another command replacing the same file (two screens of one case)
  // holds the old one until its new one is in place.
  if (exists && S_ISREG(st.st_mode)) {
    lock_fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lock_fd_ >= 0 && !LockExclusively(lock_fd_, kWriteLockSeconds)) {
      ::close(lock_fd_);
      lock_fd_ = -1;
      throw IoFailure(description_, 0, kCannotWrite,
                      "another command in this folder is writing it (waited " +
                          std::to_string(static_cast<int>(kWriteLockSeconds)) + " seconds)");
    }
  }
  temporary_ = path_ + ".XXXXXX";
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    temporary_.clear();
    Fail(errno);
  }
  // The permissions a new file of the name would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void FileReplacement::Fail(int error) {
  throw IoFailure(description_, 0, kCannotWrite, std::strerror(error != 0 ? error : EIO));
}

namespace {

// A pause after each write to a temporary file, for the tests that stop a
// command while its new file is half made (KIRVO_TEST_WRITE_PAUSE_MS, whole
// milliseconds); none when it is not set.
void PauseForTests() {
  static const long pause_ms = [] {
    const char* text = std::getenv("KIRVO_TEST_WRITE_PAUSE_MS");
    return text == nullptr ? 0L : std::max(0L, std::strtol(text, nullptr, 10));
  }();
  if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
}

}  // namespace

void FileReplacement::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes)) Fail(errno);
  if (!temporary_.empty()) PauseForTests();
}

void FileReplacement::Commit() {
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) Fail(errno);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(errno);
  temporary_.clear();
}

void ReplaceWholeFile(const std::string& path, std::string_view text,
                      std::span<const FileIdentity> inputs, std::string description) {
  FileReplacement replacement(path, inputs, std::move(description));
  replacement.Write(text);
  replacement.Commit();
}

}  // namespace kirvo
