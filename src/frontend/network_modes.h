// `kirvo modes NETWORK [--machines MAQUINAS.csv|typical] [--dyr F]
// [--raw-version N] [--frequency HZ] [--json]`: the electromechanical modes
// of a MATPOWER or PSS/E network's classical machines at their prefault
// equilibrium, the network reduced to the machines by the sparse engine's
// factors (modes/sparse_machine_network.h), then the modes command's own
// analysis and table or JSON (frontend/modes_command.h).
//
// The network, its machines and the frequency are read as `kirvo run`
// reads them (frontend/network_setup.h), with its messages and statuses.
#ifndef KIRVO_FRONTEND_NETWORK_MODES_H_
#define KIRVO_FRONTEND_NETWORK_MODES_H_

#include "cli/exit_status.h"
#include "frontend/network_setup.h"
#include "modes/machine_network.h"

namespace kirvo {

extern const char* const kNetworkModesUsage;

// Whether the words after "modes" name a network file (.m or .raw).
bool NamesNetworkFile(int argc, char** argv);

// The network of plan reduced to its machines at the prefault
// equilibrium, the modes' starting point; a network the engine refuses
// throws as RefuseNetworkStudy does.
MachineNetwork NetworkMachines(const PlannedNetworkStudy& plan);

// argv[1] is "modes".
ExitStatus RunNetworkModes(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_MODES_H_
