// Opening the files of a run without ever blocking and without ever writing
// over the case being read.
//
// A case file must be a regular file: a FIFO would block at open() or at
// the first read, a device (/dev/zero) never ends.  An output may be a
// regular file or a device (/dev/null, /dev/full, a terminal), never a FIFO
// or a socket (a FIFO nobody reads blocks at open() forever), and never the
// file the case is read from, whatever names lead to it (same device and
// inode: a link, a symbolic link, a name that the system folds).  Files are
// opened with O_NONBLOCK, checked on the open descriptor, and then put back
// to blocking mode.  Every refusal and every failed open throws IoFailure
// ("Cannot open file") naming the file.
#ifndef KIRVO_RECORDIO_FILE_OPEN_H_
#define KIRVO_RECORDIO_FILE_OPEN_H_

#include <span>
#include <string>

namespace kirvo {

// Which file a descriptor holds open, and what it is to the command that
// reads it ("the case file"), for the refusal of an output that is this
// file: "it is the case file being read".
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool known = false;
  const char* role = "the case file";
};

// Opens path for reading only; description names it in failures.  A folder
// is refused ("it is a directory"), and so is anything else that is not a
// regular file.  When identity is given, the file's identity goes there.
int OpenCaseForReading(const std::string& path, const std::string& description,
                       FileIdentity* identity = nullptr);

// The identity of the file path names (a symbolic link followed), with its
// role; not known when there is no such file.
FileIdentity IdentityOfFile(const std::string& path, const char* role);

// Whether an output is also opened for reading where its permissions allow
// (kReadWhenAllowed: read-write, else write-only, which then gives the
// failure); the run's own outputs read back last run's content.
enum class OutputAccess { kWriteOnly, kReadWhenAllowed };

// Opens path for writing, creating it when missing and never emptying it.
// A FIFO or a socket is refused, and so is every file that inputs names
// (the files the command reads).  reason heads the failures ("Cannot open
// file" unless given).
int OpenOutputForWriting(const std::string& path, const std::string& description,
                         std::span<const FileIdentity> inputs,
                         const char* reason = "Cannot open file",
                         OutputAccess access = OutputAccess::kWriteOnly);

// The same with at most one file read, the case file.
inline int OpenOutputForWriting(const std::string& path, const std::string& description,
                                const FileIdentity* case_file = nullptr,
                                const char* reason = "Cannot open file",
                                OutputAccess access = OutputAccess::kWriteOnly) {
  return OpenOutputForWriting(
      path, description,
      case_file ? std::span<const FileIdentity>(case_file, 1) : std::span<const FileIdentity>(),
      reason, access);
}

// Why path cannot be an output, as the failures above say it ("it is a
// FIFO", "it is the case file being read"); empty when it can, or when
// there is no such file yet.  For a command that writes its output
// elsewhere and renames it into place.
std::string OutputFileFault(const std::string& path, std::span<const FileIdentity> inputs);

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FILE_OPEN_H_
