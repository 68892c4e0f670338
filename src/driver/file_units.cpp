#include "driver/file_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recordio/io_failure.h"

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

// Reads more bytes into buffer[end..]; returns false at end of input.
bool ReadMore(int fd, const std::string& description, std::vector<char>& buffer,
              std::size_t& begin, std::size_t& end) {
  if (begin > 0) {
    std::size_t kept = end - begin;
    if (kept > 0) std::memmove(buffer.data(), buffer.data() + begin, kept);
    begin = 0;
    end = kept;
  }
  if (buffer.size() - end < kBufferSize / 2) buffer.resize(buffer.size() * 2 + kBufferSize);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - end);
    if (n > 0) {
      end += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    FailErrno(description, "Read failed");
  }
}

// Takes one record out of buffer[begin..end) (LF-terminated, CR before LF
// dropped); reads more as needed.  Returns false when nothing is left.
bool TakeRecord(int fd, const std::string& description, std::vector<char>& buffer,
                std::size_t& begin, std::size_t& end, bool& at_end, std::string& record) {
  std::size_t scanned = 0;  // bytes after begin known to hold no line feed
  for (;;) {
    std::size_t from = begin + scanned;
    const void* lf = from < end ? std::memchr(buffer.data() + from, '\n', end - from) : nullptr;
    if (lf != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
      std::size_t length = stop - begin;
      if (length > 0 && buffer[begin + length - 1] == '\r') --length;
      record.assign(buffer.data() + begin, length);
      begin = stop + 1;
      return true;
    }
    scanned = end - begin;
    if (at_end || !ReadMore(fd, description, buffer, begin, end)) {
      at_end = true;
      if (begin == end) return false;
      record.assign(buffer.data() + begin, end - begin);  // a last line without its LF
      begin = end;
      return true;
    }
  }
}

}  // namespace

DescriptorWriter::DescriptorWriter(int fd, std::string description)
    : fd_(fd), description_(std::move(description)), buffer_(new char[kCapacity]) {}

void DescriptorWriter::AppendPastTheEnd(std::string_view bytes) {
  Flush();
  if (bytes.size() > kCapacity) {
    WriteOut(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void DescriptorWriter::Flush() {
  const std::size_t size = used_;
  used_ = 0;  // after a failure the bytes are dropped, never written twice
  WriteOut(buffer_.get(), size);
}

void DescriptorWriter::WriteOut(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno(description_, "Write failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

OutputFileUnit::OutputFileUnit(std::string role, std::string path)
    : description_(DescribeFile(role, path)) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) FailErrno(description_, "Cannot open file");
  writer_ = new DescriptorWriter(fd_, description_);
}

OutputFileUnit::~OutputFileUnit() {
  try {
    if (writer_ != nullptr) writer_->Flush();
  } catch (const IoFailure&) {
    // The front end flushes every unit explicitly and reports failures;
    // here, on an unwinding path, the bytes are lost either way.
  }
  delete writer_;
  if (fd_ >= 0) ::close(fd_);
}

void OutputFileUnit::Put(std::string_view text, bool ends_record) {
  if (!replaced_) {
    // The first record of this run replaces the file's old content.  Only a
    // regular file can be emptied; a device (a terminal, /dev/full) cannot.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) {
      FailErrno(description_, "Cannot replace the file's content");
    }
    replaced_ = true;
  }
  writer_->Append(text);
  if (ends_record) writer_->Append("\r\n");
}

void OutputFileUnit::Flush() { writer_->Flush(); }

InputFileUnit::InputFileUnit(std::string role, std::string path)
    : description_(DescribeFile(role, path)) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) FailErrno(description_, "Cannot open file");
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw IoFailure(description_, 0, "Cannot open file", "it is a directory");
  }
  buffer_.resize(kBufferSize);
}

InputFileUnit::~InputFileUnit() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFileUnit::Get(std::string& record) {
  return TakeRecord(fd_, description_, buffer_, begin_, end_, at_end_, record);
}

ConsoleUnit::ConsoleUnit() : out_(STDOUT_FILENO, "console (standard output)") {
  in_.resize(4096);
}

void ConsoleUnit::Flush() { out_.Flush(); }

void ConsoleUnit::Put(std::string_view text, bool ends_record) {
  out_.Append(text);
  if (ends_record) out_.Append("\r\n");
  out_.Flush();
}

bool ConsoleUnit::Get(std::string& record) {
  out_.Flush();
  return TakeRecord(STDIN_FILENO, "console (standard input)", in_, begin_, end_, at_end_,
                    record);
}

}  // namespace kirvo
