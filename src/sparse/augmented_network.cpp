/*
 * Builds the admittance matrix of a switched network in two stages. LayOutAugmentedNetwork runs
 * once per energized part and fixes what switching cannot change: the slot pattern, the transposed
 * slots, the load admittances and the branch lists by node. AssembleNetwork then refills the
 * values for each NetworkState, searching those branch lists for dead islands and turning dead or
 * solidly faulted nodes into identity rows. The branch and node vectors of the state follow the
 * order of the part, and machine_online that of the machines vector.
 */
#include "sparse/augmented_network.h"

#include <algorithm>
#include <span>

namespace kirvo {

using Complex = std::complex<double>;

NetworkState NetworkState::Prefault(const EnergizedPart& part, std::size_t machines) {
  const std::size_t n = part.node_bus.size();
  return NetworkState{.branch_closed = std::vector<char>(part.branches.size(), 1),
                      .machine_online = std::vector<char>(machines, 1),
                      .fault_shunt = std::vector<Complex>(n, Complex(0.0)),
                      .solid_fault = std::vector<char>(n, 0)};
}

AugmentedNetwork LayOutAugmentedNetwork(const NetworkModel& model, const EnergizedPart& part,
                                        const LoadFlowSolution& flow) {
  AugmentedNetwork network{.layout = LayOutAdmittance(model, part),
                           .transposed = {},
                           .load = {},
                           .values = {},
                           .incident_start = {},
                           .incident = {},
                           .dead = {},
                           .queue = {}};
  // Slot s holds entry (row_index[s], c), so its partner is entry (c, row_index[s]). This relies
  // on the pattern being symmetric, with a slot for each partner.
  const SparsePattern& p = network.layout.pattern;
  network.transposed.resize(static_cast<std::size_t>(p.slot_count()));
  for (int c = 0; c < p.n; ++c) {
    for (int s = p.column_start[c]; s < p.column_start[c + 1]; ++s) {
      network.transposed[s] = SlotOf(p, c, p.row_index[s]);
    }
  }
  // With base_mva 100, a load of 50 + j20 at |V| = 1 becomes 0.5 - j0.2. The prefault voltage must
  // not be zero, since its square divides.
  for (int node = 0; node < part.node_count(); ++node) {
    const NetworkBus& bus = model.buses[part.node_bus[node]];
    const double v2 = std::norm(flow.v[node]);
    network.load.push_back(Complex(bus.pd, -bus.qd) / model.base_mva / v2);
  }
  network.values.assign(static_cast<std::size_t>(p.slot_count()), Complex(0.0));
  const int n = part.node_count();
  // Counts go one place up so that the running sum turns them into starts: nodes with 2, 1 and 1
  // branches give 0, 2, 3, 4.
  network.incident_start.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    ++network.incident_start[part.branch_from[k] + 1];
    ++network.incident_start[part.branch_to[k] + 1];
  }
  for (int node = 0; node < n; ++node) {
    network.incident_start[node + 1] += network.incident_start[node];
  }
  network.incident.resize(static_cast<std::size_t>(network.incident_start[n]));
  // A moving copy of the starts, so that filling the lists leaves incident_start intact.
  std::vector<int> next(network.incident_start.begin(), network.incident_start.end() - 1);
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    network.incident[next[part.branch_from[k]]++] = static_cast<int>(k);
    network.incident[next[part.branch_to[k]]++] = static_cast<int>(k);
  }
  network.dead.assign(static_cast<std::size_t>(n), 0);
  // One place per node is enough: a node is queued only when its dead mark is cleared, which
  // happens once per search.
  network.queue.resize(static_cast<std::size_t>(n));
  return network;
}

namespace {

// dead := 1 at every node that no path of closed branches joins to an
// online machine (breadth first from the machines' nodes).
void FindDeadIslands(const EnergizedPart& part, const std::vector<ClassicalMachine>& machines,
                     const NetworkState& state, AugmentedNetwork& network) {
  std::fill(network.dead.begin(), network.dead.end(), 1);
  std::size_t head = 0, tail = 0;
  for (std::size_t m = 0; m < machines.size(); ++m) {
    const int node = machines[m].node;
    if (state.machine_online[m] != 0 && network.dead[node] != 0) {
      network.dead[node] = 0;
      network.queue[tail++] = node;
    }
  }
  while (head < tail) {
    const int node = network.queue[head++];
    for (int s = network.incident_start[node]; s < network.incident_start[node + 1]; ++s) {
      const int k = network.incident[s];
      if (state.branch_closed[k] == 0) continue;
      const int other = part.branch_from[k] == node ? part.branch_to[k] : part.branch_from[k];
      if (network.dead[other] != 0) {
        network.dead[other] = 0;
        network.queue[tail++] = other;
      }
    }
  }
}

}  // namespace

void AssembleNetwork(const NetworkModel& model, const EnergizedPart& part,
                     const std::vector<ClassicalMachine>& machines, const NetworkState& state,
                     AugmentedNetwork& network) {
  std::span<Complex> a(network.values);
  StampBusAdmittance(model, part, network.layout, state.branch_closed, a);
  const std::vector<int>& diagonal = network.layout.diagonal;
  for (int node = 0; node < part.node_count(); ++node) {
    a[diagonal[node]] += network.load[node] + state.fault_shunt[node];
  }
  for (std::size_t m = 0; m < machines.size(); ++m) {
    if (state.machine_online[m] != 0) a[diagonal[machines[m].node]] += machines[m].y;
  }
  FindDeadIslands(part, machines, state, network);
  const SparsePattern& p = network.layout.pattern;
  // This follows every diagonal addition, as a load or machine admittance added later would spoil
  // the 1. Clearing column slots and their transposes empties the row too, including the diagonal,
  // which is therefore set last.
  for (int node = 0; node < part.node_count(); ++node) {
    if (state.solid_fault[node] == 0 && network.dead[node] == 0) continue;
    for (int s = p.column_start[node]; s < p.column_start[node + 1]; ++s) {
      a[s] = 0.0;
      a[network.transposed[s]] = 0.0;
    }
    a[diagonal[node]] = 1.0;
  }
}

}  // namespace kirvo
