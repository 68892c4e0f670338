// The machines of a case at the state to linearise about, obtained by
// running the study itself on memory units (its report, result files and
// trace going nowhere), so that the reduced matrices, internal voltages,
// inertias and angles are exactly the values the study uses.
//
//   prefault:          the network sections and the prefault phase (complete
//                      matrix, Kron reduction, generated powers): the
//                      prefault reduced matrix at the initial rotor angles.
//   start of a period: the whole study, watched step by step; the network is
//                      the period's reduced matrix (taken at its first step),
//                      the angles those the study reaches at the end of the
//                      last step before the period (the initial angles when
//                      no step comes before it).  A period with fewer than
//                      one step is never integrated and has no state.
#ifndef KIRVO_MODES_STUDY_STATE_H_
#define KIRVO_MODES_STUDY_STATE_H_

#include <string>
#include <vector>

#include "modes/machine_network.h"
#include "units/study_units.h"

namespace kirvo {

struct PeriodStart {
  int period = 0;         // 1-based, as the report numbers the periods
  std::string event;      // the period's event word, trailing blanks dropped
  double start_time = 0.0;  // the start time of the period's event record, s
  MachineNetwork machines;
};

// case_text is the whole case file, case_file_name its name as the report
// shows it.  Throws IoFailure when the case cannot be read, and
// StudyStopped (kRefused, its reason in Spanish) when the study refuses or
// aborts the case.
MachineNetwork PrefaultMachines(const std::string& case_text, const std::string& case_file_name);

// Every integrated period's start, in order, from one run of the study.  A
// run that aborts gives the periods that started before the abort; one that
// aborts before any throws.  every, when given, sees every step of the run
// (a command's interrupt check; what it throws ends the run and goes on).
std::vector<PeriodStart> StatesAtPeriodStarts(const std::string& case_text,
                                              const std::string& case_file_name,
                                              StepObserver* every = nullptr);

// The start of one period; also refuses (StudyStopped) when the case has no
// such period or the period is not integrated.
PeriodStart StateAtPeriodStart(const std::string& case_text, const std::string& case_file_name,
                               int period, StepObserver* every = nullptr);

}  // namespace kirvo

#endif  // KIRVO_MODES_STUDY_STATE_H_
