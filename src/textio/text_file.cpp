#include "textio/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recordio/file_lock.h"
#include "recordio/file_open.h"
#include "recordio/io_failure.h"

namespace kirvo {

bool FileExists(const std::string& file_name) {
  // Without opening it: a FIFO would block the open.
  return ::access(file_name.c_str(), R_OK) == 0;
}

void WriteWholeFile(const std::string& file_name, std::string_view text,
                    std::span<const FileIdentity> inputs) {
  const std::string where = FileLabel(file_name);
  const int fd = OpenOutputForWriting(file_name, where, inputs, "Cannot write file");
  auto fail = [&](int error) {
    ::close(fd);
    throw IoFailure::AtLine(where, 0, "Cannot write file", std::strerror(error));
  };
  // Another kirvo writing the same file (two screens of one case) holds it
  // until it is done; the two never mix their lines.
  if (!LockExclusively(fd, kWriteLockSeconds)) {
    ::close(fd);
    throw IoFailure::AtLine(where, 0, "Cannot write file",
                            "another command in this folder is writing it (waited " +
                                std::to_string(static_cast<int>(kWriteLockSeconds)) +
                                " seconds)");
  }
  // The old content goes; a device cannot be emptied.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) fail(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    throw IoFailure::AtLine(where, 0, "Cannot write file", std::strerror(errno));
  }
}

}  // namespace kirvo
