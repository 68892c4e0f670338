// Signals during a run.
//
// SIGPIPE is ignored by the whole program: a write to a closed pipe then
// fails with EPIPE and is reported like any other failed write, instead of
// killing the program with its files half written.
//
// The study front ends catch SIGINT and SIGTERM: the handler only records
// the signal, and the run stops at the next record boundary (before a
// record of the case file is read, after an integration step and its
// samples, at a read of the console that the signal broke off, while
// waiting for the folder's lock) by throwing RunInterrupted.  The front end then flushes every
// file, says on standard error that the run was interrupted and at what
// simulated time, and exits with 128 + the signal's number (130, 143).
//
// The commands without a simulated time (cct, screen, modes, import, plot,
// export) run under RunStoppable: they stop between two runs of a search,
// at the next step of a run, or between two stages of their work, remove
// the temporary file of an output not yet in place (it unwinds), keep the
// outputs already written, and say "kirvo CMD: interrumpido por SIGINT".
#ifndef KIRVO_FRONTEND_RUN_SIGNALS_H_
#define KIRVO_FRONTEND_RUN_SIGNALS_H_

#include <string_view>
#include <utility>

#include "cli/exit_status.h"
#include "units/study_units.h"

namespace kirvo {

struct RunInterrupted {
  int signal;  // SIGINT or SIGTERM
};

// For main, before anything is written.
void IgnoreBrokenPipes();

// Installs the handlers of SIGINT and SIGTERM (no SA_RESTART, so that a
// blocked read of the console returns).
void CatchInterrupts();

// The first SIGINT or SIGTERM received since CatchInterrupts, or 0.
int InterruptSignal();

// Throws RunInterrupted when a signal has been received.
inline void StopIfInterrupted() {
  if (const int signal = InterruptSignal(); signal != 0) throw RunInterrupted{signal};
}

// "SIGINT", "SIGTERM".
const char* SignalName(int signal);

// 130 for SIGINT, 143 for SIGTERM.
ExitStatus InterruptedStatus(int signal);

// Stops a run after the integration step in which a signal arrived; it
// keeps nothing, so that the threads of a screening share one.
class InterruptCheck : public StepObserver {
 public:
  void AfterStep(const RunView&, int, int) override { StopIfInterrupted(); }
};

// Stops the run after the integration step in which a signal arrived, and
// remembers the simulated time of the last step taken.
class InterruptWatch : public StepObserver {
 public:
  void AfterStep(const RunView& run, int period, int step) override;
  bool any_step() const { return any_step_; }
  double time() const { return time_; }

 private:
  bool any_step_ = false;
  double time_ = 0.0;
};

// The line on standard error: "kirvo: corrida interrumpida por SIGINT en
// el tiempo simulado t = 0.2500 s" (or "... antes de comenzar la
// simulacion" when no step was taken).
void PrintInterruption(int signal, const InterruptWatch& watch);

// The line of a command: "kirvo screen: interrumpido por SIGINT".
void PrintInterruption(std::string_view command, int signal);

// Catches SIGINT and SIGTERM and runs the body of a command under
// RunToExitStatus; a stop, or a signal that came after the last check,
// ends it with its line and 130 or 143.
template <typename Body>
ExitStatus RunStoppable(std::string_view command, Body&& body) {
  CatchInterrupts();
  try {
    const ExitStatus status = RunToExitStatus(command, std::forward<Body>(body));
    StopIfInterrupted();
    return status;
  } catch (const RunInterrupted& stop) {
    PrintInterruption(command, stop.signal);
    return InterruptedStatus(stop.signal);
  }
}

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_RUN_SIGNALS_H_
