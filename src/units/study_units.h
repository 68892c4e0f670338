// The units of one study run, by role, and the two ways the core ends a run
// early besides an input/output failure.
//
// StudyUnits holds non-owning pointers; the front end owns the units (files
// for a normal run, memory or null units for tests and trial runs).
#ifndef KIRVO_UNITS_STUDY_UNITS_H_
#define KIRVO_UNITS_STUDY_UNITS_H_

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "recordio/unit.h"
#include "units/result_layout.h"

namespace kirvo {

struct RunView;

// Sees the machine state after every integration step (batch summaries,
// the clearing-time search), through the run's view (casedata/run_view.h),
// the same view at every step of a run.  Called once per step, after the
// step's samples have been written; it must not change the case.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void AfterStep(const RunView& run, int period, int step) = 0;
};

struct StudyUnits {
  RecordUnit* console = nullptr;
  RecordUnit* case_file = nullptr;
  RecordUnit* debug = nullptr;
  RecordUnit* report = nullptr;
  std::array<RecordUnit*, 5> results{};  // _d, _w, _a, _E, _P
  // False in batch and trial runs: pauses neither prompt nor read.
  bool interactive = true;
  StepObserver* observer = nullptr;  // optional

  RecordUnit& result(ResultFile which) const { return *results[static_cast<int>(which)]; }
};

// The units of a trial run: the case text read from memory, everything
// written discarded.  Used where a study runs only for its machine state
// (the clearing-time search, fuzzing).  Not copyable: units points into it.
struct TrialUnits {
  MemoryUnit case_file;
  NullUnit console, debug, report;
  std::array<NullUnit, 5> result_units;
  StudyUnits units;

  TrialUnits(std::string case_description, std::string case_text,
             StepObserver* observer = nullptr)
      : case_file(std::move(case_description), std::move(case_text)) {
    units.console = &console;
    units.case_file = &case_file;
    units.debug = &debug;
    units.report = &report;
    for (int i = 0; i < 5; ++i) units.results[i] = &result_units[i];
    units.interactive = false;
    units.observer = observer;
  }
  TrialUnits(const TrialUnits&) = delete;
  TrialUnits& operator=(const TrialUnits&) = delete;
};

// The one refusal of the program: the run stops because the case is
// refused or one of the program's aborts was taken (unrecognised event,
// CORRIDA ABORTADA), or a command refuses what it was asked (the
// clearing-time search of a case without a fault).  The study's own
// messages have already been written where they belong; the front end maps
// it to the refusal status and, where it runs without the study's console,
// shows the reason.
struct StudyStopped {
  enum class Kind { kRefused, kAborted };
  Kind kind;
  std::string reason;  // a short summary in Spanish
};

// The usage error of the front ends: a command line that the command
// cannot run (an unknown option, a missing or bad value, a value the case
// does not have, a bus of --bus).  The message, in Spanish, names the
// option or the word.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The pause of the dialogue: an empty line and the prompt on the console,
// then one console record read with (A1).  Nothing in a non-interactive run.
void PauseForKey(const StudyUnits& units);

// Writes " *** CASO RECHAZADO: " followed by detail to the console, then to
// the report, and stops the run with StudyStopped{kRefused}.
[[noreturn]] void RefuseCase(const StudyUnits& units, std::string_view detail);

// Stops the run after an abort whose messages are already written.
[[noreturn]] void AbortRun(std::string reason);

}  // namespace kirvo

#endif  // KIRVO_UNITS_STUDY_UNITS_H_
