#include "recordio/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

std::string ReadWholeFile(const std::string& path, std::size_t max_bytes, FileIdentity* identity,
                          std::string description) {
  const std::string where = Described(path, std::move(description));
  const int fd = OpenCaseForReading(path, where, identity);
  std::string text;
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
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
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

void FileReplacement::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes)) Fail(errno);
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
