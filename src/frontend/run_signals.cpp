/*
 * Turns SIGINT and SIGTERM into a recorded number that the run polls at its own stopping points.
 * The handler only stores it in g_signal; the exception is thrown later, from ordinary code that
 * reads it through InterruptSignal. The remaining functions word the message and pick the exit
 * status.
 */
#include "frontend/run_signals.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "casedata/run_view.h"

namespace kirvo {
namespace {

// Read by the threads of a screening too.
std::atomic<int> g_signal{0};
// A signal handler may use an atomic only if it is lock-free; a hidden lock could already be held
// by the interrupted thread.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordSignal(int signal) {
  int none = 0;
  // Succeeds only while g_signal is 0, so the first signal is kept: SIGINT followed by SIGTERM
  // still ends with 130.
  g_signal.compare_exchange_strong(none, signal);
}

}  // namespace

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() { return g_signal.load(); }

ExitStatus InterruptedStatus(int signal) {
  return signal == SIGTERM ? kExitTerminated : kExitInterrupted;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "una senal";
  }
}

void InterruptWatch::AfterStep(const RunView& run, int, int) {
  any_step_ = true;
  // Stored before the check, which may throw, so that PrintInterruption can report the step just
  // taken.
  time_ = run.time();
  StopIfInterrupted();
}

void PrintInterruption(int signal, const InterruptWatch& watch) {
  if (watch.any_step()) {
    std::fprintf(stderr, "kirvo: corrida interrumpida por %s en el tiempo simulado t = %.4f s\n",
                 SignalName(signal), watch.time());
  } else {
    std::fprintf(stderr, "kirvo: corrida interrumpida por %s antes de comenzar la simulacion\n",
                 SignalName(signal));
  }
  std::fflush(stderr);
}

void PrintInterruption(std::string_view command, int signal) {
  std::fprintf(stderr, "kirvo %.*s: interrumpido por %s\n", static_cast<int>(command.size()),
               command.data(), SignalName(signal));
  std::fflush(stderr);
}

}  // namespace kirvo
