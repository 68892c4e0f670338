#include "driver/run_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "driver/run_signals.h"
#include "recordio/io_failure.h"

namespace kirvo {

void LockRunFiles(int fd, const std::string& description) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(kLockWaitSeconds));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) {
      StopIfInterrupted();
      continue;
    }
    // Only a lock held by another run waits; a file that cannot be locked
    // at all (a file system without locks) runs unlocked.
    if (errno != EWOULDBLOCK) return;
    StopIfInterrupted();
    if (Clock::now() >= deadline) {
      throw IoFailure(description, 0, "Cannot lock file",
                      "another run in this folder is using it (waited " +
                          std::to_string(static_cast<int>(kLockWaitSeconds)) + " seconds)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace kirvo
