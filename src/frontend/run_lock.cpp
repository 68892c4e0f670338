/*
 * Turns a lock not obtained within the wait into an IoFailure; StopIfInterrupted is passed along
 * so that a signal can end the wait early.
 */
#include "frontend/run_lock.h"

#include "frontend/run_signals.h"
#include "recordio/file_lock.h"
#include "recordio/io_failure.h"

namespace kirvo {

void LockRunFiles(int fd, const std::string& description) {
  if (LockExclusively(fd, kLockWaitSeconds, StopIfInterrupted)) return;
  throw IoFailure(description, 0, "Cannot lock file",
                  "another run in this folder is using it (waited " +
                      std::to_string(static_cast<int>(kLockWaitSeconds)) + " seconds)");
}

}  // namespace kirvo
