/*
 * Opens case files and outputs without blocking, judges what was opened by fstat on the
 * descriptor, and restores blocking mode once it passes. Identities taken from the inputs are
 * handed to the output functions, which compare device and inode, so inputs have to be identified
 * before outputs are opened. A failure after a successful open closes the descriptor before it
 * throws, so the caller owns a descriptor only when one is returned.
 */
#include "recordio/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recordio/io_failure.h"

namespace kirvo {
namespace {

constexpr const char* kCannotOpen = "Cannot open file";

[[noreturn]] void FailOpen(const std::string& description, std::string why,
                           const char* reason = kCannotOpen) {
  throw IoFailure(description, 0, reason, std::move(why));
}

[[noreturn]] void FailErrno(const std::string& description, const char* reason = kCannotOpen) {
  // Saved first, since later library calls may overwrite errno. Callers must come here straight
  // from the call that failed.
  const int error = errno;
  FailOpen(description, std::strerror(error), reason);
}

// Takes over fd and closes it before throwing. A reason drawn from errno must be built by the
// caller beforehand, because close may change errno.
[[noreturn]] void FailClosing(int fd, const std::string& description, std::string why,
                              const char* reason = kCannotOpen) {
  ::close(fd);
  FailOpen(description, std::move(why), reason);
}

bool SameFile(const struct stat& st, const FileIdentity& identity) {
  // An identity that is not known matches nothing, so its zero device and inode are never
  // compared.
  return identity.known && static_cast<unsigned long long>(st.st_dev) == identity.device &&
         static_cast<unsigned long long>(st.st_ino) == identity.inode;
}

// Why an output cannot be this file; empty when it can.
std::string OutputFault(const struct stat& st, std::span<const FileIdentity> inputs) {
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
  if (S_ISSOCK(st.st_mode)) return "it is a socket";
  for (const FileIdentity& input : inputs) {
    if (SameFile(st, input)) return std::string("it is ") + input.role + " being read";
  }
  return {};
}

// Back to blocking reads and writes once the file is known to be usable.
void ClearNonBlocking(int fd, const std::string& description, const char* reason = kCannotOpen) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
  // O_NONBLOCK is taken out.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    FailClosing(fd, description, std::strerror(error), reason);
  }
}

}  // namespace

int OpenCaseForReading(const std::string& path, const std::string& description,
                       FileIdentity* identity) {
  // c_str() ends at the first NUL for open, so a name such as "a", NUL, "b" would open the file
  // "a" instead.
  if (path.find('\0') != std::string::npos) FailOpen(description, "the name holds a NUL byte");
  // With O_NONBLOCK, opening a FIFO that has no writer returns at once, and the check of the file
  // type below can then refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FailErrno(description);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    FailClosing(fd, description, std::strerror(error));
  }
  // A directory can be opened read-only, so open does not report it. It is tested before the
  // general case to give the more exact message.
  if (S_ISDIR(st.st_mode)) FailClosing(fd, description, "it is a directory");
  if (!S_ISREG(st.st_mode)) FailClosing(fd, description, "it is not a regular file");
  ClearNonBlocking(fd, description);
  if (identity != nullptr) {
    identity->device = static_cast<unsigned long long>(st.st_dev);
    identity->inode = static_cast<unsigned long long>(st.st_ino);
    identity->known = true;
  }
  return fd;
}

FileIdentity IdentityOfFile(const std::string& path, const char* role) {
  FileIdentity identity;
  identity.role = role;
  struct stat st;
  // When stat fails, known stays false and the identity matches no output.
  if (::stat(path.c_str(), &st) == 0) {
    identity.device = static_cast<unsigned long long>(st.st_dev);
    identity.inode = static_cast<unsigned long long>(st.st_ino);
    identity.known = true;
  }
  return identity;
}

std::string OutputFileFault(const std::string& path, std::span<const FileIdentity> inputs) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return OutputFault(st, inputs);
}

int OpenOutputForWriting(const std::string& path, const std::string& description,
                         std::span<const FileIdentity> inputs, const char* reason,
                         OutputAccess access) {
  if (path.find('\0') != std::string::npos) FailOpen(description, "the name holds a NUL byte", reason);
  // Checked before the open, which would block on a FIFO or fail on a
  // socket with a confusing reason, and again on the open descriptor.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    const std::string fault = OutputFault(st, inputs);
    if (!fault.empty()) FailOpen(description, fault, reason);
  }
  constexpr int kFlags = O_CREAT | O_NONBLOCK | O_CLOEXEC;
  // If read-write access fails for whatever reason, the write-only open decides, and its errno is
  // the one reported.
  int fd = access == OutputAccess::kReadWhenAllowed ? ::open(path.c_str(), O_RDWR | kFlags, 0666)
                                                    : -1;
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | kFlags, 0666);
  if (fd < 0) FailErrno(description, reason);
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    FailClosing(fd, description, std::strerror(error), reason);
  }
  // The path may have come to name another file since the stat above; this test is on the file
  // that will really be written.
  const std::string fault = OutputFault(st, inputs);
  if (!fault.empty()) FailClosing(fd, description, fault, reason);
  ClearNonBlocking(fd, description, reason);
  return fd;
}

}  // namespace kirvo
