// Ctrl-C during a long call.  The study runs with the GIL released, so
// Python's own handler only records the signal; these give the interpreter
// a moment, every kCheckInterval, to run its handlers (PyErr_CheckSignals,
// with the GIL taken for that moment only).  When a handler raises (a
// KeyboardInterrupt), the work stops and Translated() raises it.
//
//   SignalWatch           a step observer for a single run: the run stops
//                         after the step at which the handler raised.
//   RunWatchingSignals    for work that has no step observer to offer (the
//                         clearing-time search, the screening): the work
//                         runs on a helper thread while the calling thread
//                         watches; on a signal it sets the stop flag, which
//                         the screening reads between two contingencies,
//                         waits for the work to end and raises.
//
// Python runs signal handlers on its main thread only: called from another
// thread, neither ever takes the GIL.
#ifndef KIRVO_PYTHON_SIGNAL_WATCH_H_
#define KIRVO_PYTHON_SIGNAL_WATCH_H_

#include <atomic>
#include <chrono>
#include <functional>

#include "units/study_units.h"

namespace kirvo::python {

inline constexpr std::chrono::milliseconds kCheckInterval{100};

// Whether the calling thread is Python's main thread (GIL held).
bool OnMainThread();

class SignalWatch : public StepObserver {
 public:
  // Constructed with the GIL held; AfterStep runs with it released.
  SignalWatch();
  void AfterStep(const RunView& run, int period, int step) override;

 private:
  bool main_thread_;
  std::chrono::steady_clock::time_point next_check_;
};

// Runs work (which must not touch Python) with the GIL released; rethrows
// what it threw, or PythonSignalPending after a handler raised.  stop may
// be null.
void RunWatchingSignals(const std::function<void()>& work, std::atomic<bool>* stop);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SIGNAL_WATCH_H_
