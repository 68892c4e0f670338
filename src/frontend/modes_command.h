// `kirvo modes CASE [--state N] [--json]`: the electromechanical modes of a
// case's classical model, linearised about its prefault equilibrium or the
// state at the start of period N (electromechanical_modes.h,
// study_state.h), as a Spanish table or as JSON:
//
//   {"modes": [{"eigenvalue": [re, im], "frequency_hz": f,
//               "damping_ratio": z or null, "zero_mode": true/false,
//               "participation": {"NAME": factor, ...}}, ...]}
//
// the participation keys in decreasing order of factor; a name that two
// machines share is followed by " (k)", k the machine's number.
#ifndef KIRVO_FRONTEND_MODES_COMMAND_H_
#define KIRVO_FRONTEND_MODES_COMMAND_H_

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"

namespace kirvo {

// The usage text of the modes command.
extern const char* const kModesUsage;

// argv[1] is "modes".
ExitStatus RunModes(int argc, char** argv);

// The modes as the command's Spanish table, for the state given (period
// 0: the prefault equilibrium) of the named case or network file.
void PrintModeTable(const std::vector<ElectromechanicalMode>& modes, const PeriodStart& state,
                    const std::string& case_file);

// The JSON text of the modes, one line, ending with a line feed.
std::string ModesJson(const std::vector<ElectromechanicalMode>& modes,
                      const std::vector<std::string>& names);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_MODES_COMMAND_H_
