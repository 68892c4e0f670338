// The network a sparse study solves at every step: the buses of the
// energized part with the loads as constant admittances and every
// machine's Norton equivalent at its bus,
//
//   A V = J,   A = Ybus(closed branches) + diag(Yload) + sum over machines at n of y_m
//                  + fault shunts,
//              J(n) = sum over machines m at n of E'_m y_m,   y_m = 1 / (j Xd'_m),
//
//   Yload(n) = (PD - j QD) / baseMVA / |V0(n)|^2   (the load's power at the prefault V0),
//
// so a machine's current is I_m = (E'_m - V(n)) y_m and its electrical
// power Pe_m = Re(E'_m conj(I_m)).  A has the pattern of Ybus (every
// addition is on the diagonal), so every network state writes the same
// slots and KLU's refactorization serves every switching.
//
// A fault at bus n through R + j X adds 1 / (R + j X) at A(n, n).  A solid
// fault (R = X = 0) holds V(n) = 0 exactly: row and column n become those
// of the identity and J(n) = 0, so the bus drops out of the other buses'
// equations without any large number in the matrix.
//
// A dead island: the buses that the closed branches no longer join to any
// online machine (a bus left hanging by an opening, or a tripped machine's
// own island).  Nothing drives them, so their voltage is zero; they are
// held at zero as a solidly faulted bus is, which also keeps a bus left
// with no path to ground (no load, shunt or charging) from making A
// singular.  A closing that joins them to a machine again brings them back.
#ifndef KIRVO_SPARSE_AUGMENTED_NETWORK_H_
#define KIRVO_SPARSE_AUGMENTED_NETWORK_H_

#include <complex>
#include <vector>

#include "sparse/bus_admittance.h"
#include "sparse/classical_machines.h"
#include "sparse/load_flow.h"
#include "sparse/network_model.h"

namespace kirvo {

// What is switched: per energized branch, per machine, per node.
struct NetworkState {
  std::vector<char> branch_closed;
  std::vector<char> machine_online;
  std::vector<std::complex<double>> fault_shunt;  // 1 / (R + j X); 0 without a fault
  std::vector<char> solid_fault;                  // V held at 0

  // Every branch closed, every machine online, no fault.
  static NetworkState Prefault(const EnergizedPart& part, std::size_t machines);
};

struct AugmentedNetwork {
  AdmittanceLayout layout;
  std::vector<int> transposed;               // per slot: the slot of the transposed entry
  std::vector<std::complex<double>> load;    // Yload per node
  std::vector<std::complex<double>> values;  // A, per slot
  // The branches at each node (indices into part.branches), node by node:
  // those of node n at incident[incident_start[n] .. incident_start[n + 1]).
  std::vector<int> incident_start, incident;
  std::vector<char> dead;  // per node, of the last assembled state: 1 in a dead island
  std::vector<int> queue;  // room for the search of the live nodes
};

// The layout and loads of the part at the prefault voltages; values unset.
AugmentedNetwork LayOutAugmentedNetwork(const NetworkModel& model, const EnergizedPart& part,
                                        const LoadFlowSolution& flow);

// values := A of the state, and dead := its dead islands.  Allocates nothing.
void AssembleNetwork(const NetworkModel& model, const EnergizedPart& part,
                     const std::vector<ClassicalMachine>& machines, const NetworkState& state,
                     AugmentedNetwork& network);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_AUGMENTED_NETWORK_H_
