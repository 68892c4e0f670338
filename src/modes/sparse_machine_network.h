// The machines of a network studied by the sparse engine
// (sparse/sparse_study.h), seen as the small-signal analysis sees a case's
// machines (modes/machine_network.h): the prefault network reduced to the
// machines' internal nodes, their EMFs at their prefault angles, M, D and
// Pm, on the system base.
//
// The reduction is made by solutions of the augmented network A (Ybus,
// the loads as admittances at their prefault voltage, each machine's
// y = 1 / (j Xd') to its bus), one per machine, on A's sparse factors:
//
//   V = A^-1 sum over j of y_j E_j e(node j),   I_i = y_i (E_i - V(node i))
//   Yred(i, j) = y_i [i = j] - y_i (A^-1 y_j e(node j))(node i)
//
// so that Pe(i) = Re E_i conj(sum_j Yred(i, j) E_j) is the engine's own Pe
// at rest, and Pm := Pe.  No NG x NG matrix is ever inverted or factored.
#ifndef KIRVO_MODES_SPARSE_MACHINE_NETWORK_H_
#define KIRVO_MODES_SPARSE_MACHINE_NETWORK_H_

#include <string>
#include <vector>

#include "modes/machine_network.h"
#include "sparse/classical_machines.h"
#include "sparse/load_flow.h"
#include "sparse/network_model.h"

namespace kirvo {

// names: one per generator of SelectEnergizedPart(model).generators, as
// are the constants.  Throws SparseError: the network's, the load flow's
// and the machines' refusals, a singular prefault network.
MachineNetwork SparseMachineNetwork(const NetworkModel& model,
                                    const std::vector<MachineConstants>& constants,
                                    const std::vector<std::string>& names, double frequency,
                                    const LoadFlowOptions& load_flow = {});

}  // namespace kirvo

#endif  // KIRVO_MODES_SPARSE_MACHINE_NETWORK_H_
