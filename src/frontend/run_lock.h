// The lock that keeps two runs in one folder apart.  Every run writes the
// folder's trace KIRVOPAX.DBG, and two runs of one case write the same
// report and result files; two runs at once would mix their lines.  A run
// therefore holds an exclusive lock (flock) on its open trace from the
// moment it is opened, before any other output is opened, until the run
// ends and the descriptor is closed.  A second run waits for it up to
// kLockWaitSeconds and then refuses, having written nothing.
#ifndef KIRVO_FRONTEND_RUN_LOCK_H_
#define KIRVO_FRONTEND_RUN_LOCK_H_

#include <string>

namespace kirvo {

inline constexpr double kLockWaitSeconds = 3.0;

// Takes the lock on the open file fd (described by description for the
// failure); throws IoFailure ("Cannot lock file") when another run still
// holds it after the wait.  A file system without locks is not an error.
void LockRunFiles(int fd, const std::string& description);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_RUN_LOCK_H_
