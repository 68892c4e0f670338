/*
 * Reduces a network to its machines by repeated sparse solves. The load flow fixes the operating
 * point, the machines are derived from it, and the prefault network assembled from both is
 * factored once. Each solve with one machine's source then yields one column of the reduced
 * matrix.
 */
#include "modes/sparse_machine_network.h"

#include <algorithm>
#include <complex>

#include "sparse/augmented_network.h"
#include "sparse/bus_admittance.h"
#include "sparse/klu_factor.h"
#include "sparse/sparse_error.h"

namespace kirvo {

MachineNetwork SparseMachineNetwork(const NetworkModel& model,
                                    const std::vector<MachineConstants>& constants,
                                    const std::vector<std::string>& names, double frequency,
                                    const LoadFlowOptions& load_flow) {
  const EnergizedPart part = SelectEnergizedPart(model);
  const LoadFlowSolution flow =
      SolveLoadFlow(model, part, BuildBusAdmittance(model, part), load_flow);
  const std::vector<ClassicalMachine> machines =
      PrepareMachines(model, part, flow, constants, frequency);
  // Names are matched to machines by position, so a count mismatch is refused before any
  // factoring.
  if (names.size() != machines.size()) {
    throw SparseError(SparseErrorKind::kInvalidStudy,
                      model.name + ": " + std::to_string(names.size()) + " machine names for " +
                          std::to_string(machines.size()) + " machines");
  }
  AugmentedNetwork network = LayOutAugmentedNetwork(model, part, flow);
  AssembleNetwork(model, part, machines, NetworkState::Prefault(part, machines.size()), network);
  KluFactor factor(network.layout.pattern);
  factor.Factor(network.values);

  const int count = static_cast<int>(machines.size());
  MachineNetwork net;
  net.names = names;
  net.ykron.resize(count, count);
  net.e.resize(count);
  net.delta.resize(count);
  net.m.resize(count);
  net.d.resize(count);
  net.f = frequency;
  std::vector<std::complex<double>> v(part.node_bus.size());
  for (int j = 0; j < count; ++j) {
    const ClassicalMachine& mj = machines[j];
    // Solve replaces the right-hand side in v with the node voltages, so the previous column must
    // be cleared before the next source is placed.
    std::fill(v.begin(), v.end(), std::complex<double>(0.0));
    v[mj.node] = mj.y;
    factor.Solve(v);
    for (int i = 0; i < count; ++i) {
      const ClassicalMachine& mi = machines[i];
      // With one machine of y = -j2 on a node whose other admittance is -j2, v is 0.5 and the
      // entry is -j2 + j1 = -j1, the two in series.
      net.ykron(i, j) = (i == j ? mi.y : 0.0) - mi.y * v[mi.node];
    }
    net.e(j) = mj.e;
    net.delta(j) = mj.delta0;
    net.m(j) = mj.m;
    net.d(j) = mj.d;
  }
  // Needs ykron, e and delta complete, hence after the loop; shaft power equal to electrical power
  // makes these angles an equilibrium at rated speed.
  net.pmec = ElectricalPowers(net, net.delta);
  return net;
}

}  // namespace kirvo
