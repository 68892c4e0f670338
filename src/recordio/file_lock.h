// An exclusive lock on an open file (flock) that is waited for only so
// long: the commands that write shared files take it, so that two of them
// never mix their lines in one file, and a lock that some other process
// keeps forever never hangs them.
#ifndef KIRVO_RECORDIO_FILE_LOCK_H_
#define KIRVO_RECORDIO_FILE_LOCK_H_

#include <functional>

namespace kirvo {

// Takes the lock on fd, trying again every 20 ms for up to seconds, and
// calling between() (which may throw) before each new try.  False when
// another holder kept it for the whole wait.  A file that cannot be locked
// at all (a file system without locks, a device) counts as locked.
bool LockExclusively(int fd, double seconds, const std::function<void()>& between = {});

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FILE_LOCK_H_
