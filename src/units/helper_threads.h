// Threads that a run starts to help it (the sample writers, the disk
// writeback) leave SIGINT and SIGTERM to the run's own threads: a signal
// then always reaches a thread that stops the run at a record boundary, and
// always breaks off a read of the console.  A helper thread is started
// while an InterruptsHeldBack is alive, and inherits that signal mask.
#ifndef KIRVO_UNITS_HELPER_THREADS_H_
#define KIRVO_UNITS_HELPER_THREADS_H_

#include <pthread.h>
#include <signal.h>

namespace kirvo {

class InterruptsHeldBack {
 public:
  InterruptsHeldBack() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous_);
  }
  ~InterruptsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kirvo

#endif  // KIRVO_UNITS_HELPER_THREADS_H_
