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

#include <string>

namespace kirvo {

// Which file a descriptor holds open.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool known = false;
};

// Opens path for reading only; description names it in failures.  A folder
// is refused ("it is a directory"), and so is anything else that is not a
// regular file.  When identity is given, the file's identity goes there.
int OpenCaseForReading(const std::string& path, const std::string& description,
                       FileIdentity* identity = nullptr);

// Opens path for writing, creating it when missing and never emptying it.
// A FIFO or a socket is refused, and so is the file case_file names.
// reason heads the failures ("Cannot open file" unless given).
int OpenOutputForWriting(const std::string& path, const std::string& description,
                         const FileIdentity* case_file = nullptr,
                         const char* reason = "Cannot open file");

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FILE_OPEN_H_
