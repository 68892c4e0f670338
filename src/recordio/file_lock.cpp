/*
 * Polls a non-blocking flock until it is granted or a deadline passes, timed on the steady clock
 * so that changes to the system time do not alter the wait.
 */
#include "recordio/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kirvo {

bool LockExclusively(int fd, double seconds, const std::function<void()>& between) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) {
      if (between) between();
      continue;
    }
    // Only a lock held by another process is waited for.
    if (errno != EWOULDBLOCK) return true;
    if (between) between();
    // Tested after the attempt, so a wait of zero seconds still tries once.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace kirvo
