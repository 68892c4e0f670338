// Early disk writeback of the large output files.
//
// A file emptied and written again is, on ext4, written back at its close:
// the file system allocates and submits every block still held in memory
// before close returns, which for a run's hundreds of megabytes is a large
// part of the run.  Starting the writeback of each range soon after it is
// written, on a thread of its own, leaves next to nothing for the close.
// Writeback moves bytes from memory to the disk only: what a file holds, as
// any reader sees it, is the same at every moment; the ranges are only a
// request (sync_file_range, SYNC_FILE_RANGE_WRITE) and a refused one is
// simply dropped.
#ifndef KIRVO_FRONTEND_WRITEBACK_H_
#define KIRVO_FRONTEND_WRITEBACK_H_

#include <sys/types.h>

namespace kirvo {

// Asks for the writeback of bytes [from, from + length) of the regular file
// open as fd.  Never blocks on the disk; when the requests pile up, one is
// dropped.
void StartWriteback(int fd, off_t from, off_t length);

// Waits until no request for fd is queued or running; call before closing
// fd, whose number may be reused.
void ForgetWriteback(int fd);

// Closes fd on the same thread, after the requests queued before it (at
// once when there is no such thread).  For the last descriptor of a large
// file already replaced by a new one under its name: the file system frees
// its pages and blocks at that close, which then costs the run nothing.
void CloseInBackground(int fd);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_WRITEBACK_H_
