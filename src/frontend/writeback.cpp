/*
 * Passes byte ranges and descriptors to one helper thread through a ring of 64 requests. The first
 * request starts the thread; it then takes requests in order and makes its system calls with the
 * mutex released, so callers can queue more meanwhile. One condition variable serves both ways:
 * new work or shutdown wakes the thread, and the end of a request wakes a caller waiting in
 * Forget.
 */
#include "frontend/writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "units/helper_threads.h"

namespace kirvo {
namespace {

class WritebackThread {
 public:
  ~WritebackThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Queues the range; false when it could not be (no thread, a full queue).
  bool Request(int fd, off_t from, off_t length, bool close_after = false) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!started_) {
        // Set before the attempt, so a failed start is not tried again: later calls stop at the
        // joinable test.
        started_ = true;
        try {
          const InterruptsHeldBack held_back;
          thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
          return false;  // no thread: the close does the writeback, as without this
        }
      }
      if (!thread_.joinable() || count_ == kQueue) return false;
      queue_[(first_ + count_) % kQueue] = {fd, from, length, close_after};
      ++count_;
    }
    changed_.notify_all();
    return true;
  }

  void Forget(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Drop the queued requests for fd, keeping the others in order.
    std::size_t kept = 0;
    for (std::size_t n = 0; n < count_; ++n) {
      const Range r = queue_[(first_ + n) % kQueue];
      // kept never passes n, so a slot is overwritten only after it has been read.
      if (r.fd != fd) queue_[(first_ + kept++) % kQueue] = r;
    }
    count_ = kept;
    changed_.wait(lock, [&] { return running_fd_ != fd; });
  }

 private:
  struct Range {
    int fd;
    off_t from;
    off_t length;
    bool close_after;  // a file given up: closed, and nothing written back
  };
  static constexpr std::size_t kQueue = 64;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return count_ > 0 || stopping_; });
      // With stopping_ set, the requests still queued are run first, so descriptors waiting to be
      // closed are closed before the destructor's join returns.
      if (count_ == 0) return;
      const Range r = queue_[first_];
      first_ = (first_ + 1) % kQueue;
      --count_;
      // Set under the lock that took the request out, so Forget finds fd either in the queue or
      // here.
      running_fd_ = r.fd;
      lock.unlock();
      if (r.close_after) {
        ::close(r.fd);
      } else {
        (void)::sync_file_range(r.fd, r.from, r.length, SYNC_FILE_RANGE_WRITE);
      }
      lock.lock();
      running_fd_ = -1;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Range, kQueue> queue_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  int running_fd_ = -1;
  bool started_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

WritebackThread& TheWritebackThread() {
  static WritebackThread thread;
  return thread;
}

}  // namespace

void StartWriteback(int fd, off_t from, off_t length) {
  TheWritebackThread().Request(fd, from, length);
}

void ForgetWriteback(int fd) { TheWritebackThread().Forget(fd); }

void CloseInBackground(int fd) {
  if (!TheWritebackThread().Request(fd, 0, 0, /*close_after=*/true)) ::close(fd);
}

}  // namespace kirvo
