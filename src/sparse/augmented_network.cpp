#include "sparse/augmented_network.h"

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
  AugmentedNetwork network{
      .layout = LayOutAdmittance(model, part), .transposed = {}, .load = {}, .values = {}};
  const SparsePattern& p = network.layout.pattern;
  network.transposed.resize(static_cast<std::size_t>(p.slot_count()));
  for (int c = 0; c < p.n; ++c) {
    for (int s = p.column_start[c]; s < p.column_start[c + 1]; ++s) {
      network.transposed[s] = SlotOf(p, c, p.row_index[s]);
    }
  }
  for (int node = 0; node < part.node_count(); ++node) {
    const NetworkBus& bus = model.buses[part.node_bus[node]];
    const double v2 = std::norm(flow.v[node]);
    network.load.push_back(Complex(bus.pd, -bus.qd) / model.base_mva / v2);
  }
  network.values.assign(static_cast<std::size_t>(p.slot_count()), Complex(0.0));
  return network;
}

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
  const SparsePattern& p = network.layout.pattern;
  for (int node = 0; node < part.node_count(); ++node) {
    if (state.solid_fault[node] == 0) continue;
    for (int s = p.column_start[node]; s < p.column_start[node + 1]; ++s) {
      a[s] = 0.0;
      a[network.transposed[s]] = 0.0;
    }
    a[diagonal[node]] = 1.0;
  }
}

}  // namespace kirvo
