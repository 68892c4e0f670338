/*
 * Lets Python's signal handlers run during long work done without the GIL, by polling from the
 * calling thread. A raised handler leaves its exception pending there and is reported as
 * PythonSignalPending, which Translated turns back into it.
 */
#include "python/signal_watch.h"

#include <pybind11/pybind11.h>

#include <exception>
#include <future>
#include <thread>

#include "python/python_errors.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

// True when a signal handler raised; its exception stays pending in this
// thread for Translated() to raise.
bool HandlerRaised() {
  py::gil_scoped_acquire gil;
  return PyErr_CheckSignals() != 0;
}

}  // namespace

bool OnMainThread() {
  py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

SignalWatch::SignalWatch()
    : main_thread_(OnMainThread()),
      next_check_(std::chrono::steady_clock::now() + kCheckInterval) {}

void SignalWatch::AfterStep(const RunView&, int, int) {
  if (!main_thread_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_check_) return;
  // Counted from now, so a long step is followed by one check and not by a burst of overdue ones.
  next_check_ = now + kCheckInterval;
  if (HandlerRaised()) throw PythonSignalPending{};
}

void RunWatchingSignals(const std::function<void()>& work, std::atomic<bool>* stop) {
  const bool main_thread = OnMainThread();
  bool raised = false;
  std::exception_ptr failure;
  {
    py::gil_scoped_release released;
    if (!main_thread) {
      work();
      return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread helper([&] {
      try {
        work();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    while (finished.wait_for(kCheckInterval) != std::future_status::ready) {
      // Once a handler has raised, no more are run, as its exception is still pending; the loop
      // just waits for the work to end.
      if (!raised && HandlerRaised()) {
        raised = true;
        if (stop != nullptr) stop->store(true);
      }
    }
    helper.join();
    try {
      finished.get();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The signal wins over a failure of the work, and both are thrown with the GIL held again.
  if (raised) throw PythonSignalPending{};
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kirvo::python
