// The machines of a case at the state to linearise about, obtained by
// running the study itself on memory units (its report, result files and
// trace going nowhere), so that the reduced matrices, internal voltages,
// inertias and angles are exactly the values the study uses.
//
//   prefault:         the network sections and the prefault phase (complete
//                     matrix, Kron reduction, generated powers): the
//                     prefault reduced matrix at the initial rotor angles.
//   start of period N: the whole study, watched step by step; the network is
//                     period N's reduced matrix, the angles those the study
//                     reaches at the end of the last step before period N
//                     (the initial angles when no step comes before it).
#ifndef KIRVO_MODES_STUDY_STATE_H_
#define KIRVO_MODES_STUDY_STATE_H_

#include <string>

#include "modes/machine_network.h"

namespace kirvo {

// case_text is the whole case file, case_file_name its name as the report
// shows it.  Throws IoFailure when the case cannot be read, and
// std::invalid_argument (message in Spanish) when the study refuses or
// aborts the case.
MachineNetwork PrefaultMachines(const std::string& case_text, const std::string& case_file_name);

// Also throws std::invalid_argument when the case has no period N or
// period N is not integrated (fewer than one step).
MachineNetwork MachinesAtPeriodStart(const std::string& case_text,
                                     const std::string& case_file_name, int period);

}  // namespace kirvo

#endif  // KIRVO_MODES_STUDY_STATE_H_
