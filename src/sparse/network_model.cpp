/*
 * Looks up and edits elements of a network model and chooses the part of it that a study solves.
 * SelectEnergizedPart checks the bus numbers, marks the elements that count, joins buses over the
 * live branches, keeps the connected parts that have a generator, renumbers their buses as nodes
 * and finally assigns bus kinds and slacks. Model indices and node indices are different
 * numberings, tied together by node_bus and bus_node. ConvertToNegativeLoad changes the model
 * itself, so it has to run before the selection that should see its effect.
 */
#include "sparse/network_model.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

#include "sparse/sparse_error.h"

namespace kirvo {

// Scans from the front, so a repeated number gives its first bus; SelectEnergizedPart is what
// refuses repeats.
int FindBus(const NetworkModel& model, long number) {
  for (std::size_t i = 0; i < model.buses.size(); ++i) {
    if (model.buses[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

int FindBranch(const NetworkModel& model, long from, long to) {
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    const NetworkBranch& b = model.branches[k];
    if ((b.from == from && b.to == to) || (b.from == to && b.to == from)) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

// Without an ID of its own, the branch counts itself and the earlier branches between the same two
// buses. With branches 1-2, 2-1, 1-3, 1-2, index 3 yields "3". An index out of range throws
// std::out_of_range from at().
std::string CircuitId(const NetworkModel& model, int k) {
  const NetworkBranch& b = model.branches.at(static_cast<std::size_t>(k));
  if (!b.id.empty()) return b.id;
  int place = 0;
  for (int j = 0; j <= k; ++j) {
    const NetworkBranch& o = model.branches[static_cast<std::size_t>(j)];
    if ((o.from == b.from && o.to == b.to) || (o.from == b.to && o.to == b.from)) ++place;
  }
  return std::to_string(place);
}

std::string GeneratorId(const NetworkModel& model, int g) {
  const NetworkGenerator& gen = model.generators.at(static_cast<std::size_t>(g));
  if (!gen.id.empty()) return gen.id;
  int place = 0;
  for (int j = 0; j <= g; ++j) {
    if (model.generators[static_cast<std::size_t>(j)].bus == gen.bus) ++place;
  }
  return std::to_string(place);
}

// A generator of 50 MW on a bus with 20 MW of load leaves pd = -30. A second call on the same
// generator finds it out of service, changes nothing and returns zeros. Any nonzero load left on
// the bus, negative included, still needs another in-service generator in its connected part, or
// KeptRoots refuses it.
ConverterLoad ConvertToNegativeLoad(NetworkModel& model, int generator) {
  NetworkGenerator& g = model.generators.at(static_cast<std::size_t>(generator));
  if (!g.in_service) return {};
  // The bus is found before anything is written, so a throw leaves the model unchanged.
  const int bus = FindBus(model, g.bus);
  if (bus < 0) {
    throw SparseError(SparseErrorKind::kInvalidNetwork,
                      model.name + ": generador en la barra " + std::to_string(g.bus) +
                          ", que no esta en el caso");
  }
  model.buses[bus].pd -= g.pg;
  model.buses[bus].qd -= g.qg;
  g.in_service = false;
  return {.p = g.pg, .q = g.qg};
}

namespace {

[[noreturn]] void Refuse(const NetworkModel& model, const std::string& what) {
  throw SparseError(SparseErrorKind::kInvalidNetwork, model.name + ": " + what);
}

// The model bus of each bus number, every bus named once.
std::unordered_map<long, int> BusIndex(const NetworkModel& model) {
  std::unordered_map<long, int> index;
  for (std::size_t i = 0; i < model.buses.size(); ++i) {
    // emplace does not overwrite and reports false when the number is already there, which is how
    // a duplicate shows.
    if (!index.emplace(model.buses[i].number, static_cast<int>(i)).second) {
      Refuse(model, "la barra " + std::to_string(model.buses[i].number) + " esta numerada dos veces");
    }
  }
  return index;
}

int BusOf(const NetworkModel& model, const std::unordered_map<long, int>& index, long number,
          const std::string& element) {
  const auto found = index.find(number);
  if (found == index.end()) {
    Refuse(model, element + " nombra la barra " + std::to_string(number) + ", que no existe");
  }
  return found->second;
}

bool Live(const NetworkBus& bus) { return bus.type != BusType::kIsolated; }

// Union-find over model buses: the root of each bus's connected part.
struct Parts {
  std::vector<int> parent;
  explicit Parts(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  // Each step points i at its grandparent, which shortens the path for later lookups. Root
  // therefore writes to parent, and callers need a Parts that is not const.
  int Root(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  // The smaller index becomes the root, so that roots do not depend on the
  // order of the joins.
  void Join(int a, int b) {
    // Only roots may be relinked; giving an inner bus a new parent would cut it off from its part.
    // After Join(3, 5) and Join(1, 5) the root of all three is 1.
    a = Root(a);
    b = Root(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// Per model bus: the model branches and generators that count.
struct LiveElements {
  std::vector<int> branch_from, branch_to;  // model buses, -1 for a branch that does not count
  std::vector<int> generator_bus;           // model bus, -1 for a generator that does not count
};

// Each vector gets one entry per model branch or generator, counted or not, so the model's index
// works on them directly. Bus numbers are resolved before the status is looked at, so even an
// out-of-service element must name an existing bus.
LiveElements FindLiveElements(const NetworkModel& model,
                              const std::unordered_map<long, int>& index) {
  LiveElements live;
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    const NetworkBranch& b = model.branches[k];
    const std::string name = "la rama " + std::to_string(k + 1);
    const int f = BusOf(model, index, b.from, name);
    const int t = BusOf(model, index, b.to, name);
    const bool counts = b.in_service && Live(model.buses[f]) && Live(model.buses[t]);
    live.branch_from.push_back(counts ? f : -1);
    live.branch_to.push_back(counts ? t : -1);
  }
  for (std::size_t g = 0; g < model.generators.size(); ++g) {
    const NetworkGenerator& gen = model.generators[g];
    const int bus = BusOf(model, index, gen.bus, "el generador " + std::to_string(g + 1));
    live.generator_bus.push_back(gen.in_service && Live(model.buses[bus]) ? bus : -1);
  }
  return live;
}

// Which parts (by root) have a generator; refuses a part with load and none.
std::vector<bool> KeptRoots(const NetworkModel& model, Parts& parts, const LiveElements& live) {
  const std::size_t n = model.buses.size();
  std::vector<bool> has_generator(n, false);
  for (int bus : live.generator_bus) {
    if (bus >= 0) has_generator[parts.Root(bus)] = true;
  }
  std::vector<bool> loaded(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const NetworkBus& bus = model.buses[i];
    // Active and reactive load are tested separately, not summed over the part, so loads of
    // opposite sign cannot cancel out.
    if (Live(bus) && (bus.pd != 0.0 || bus.qd != 0.0)) {
      loaded[parts.Root(static_cast<int>(i))] = true;
    }
  }
  for (std::size_t root = 0; root < n; ++root) {
    // A part with neither load nor generator falls through here and keeps its false flag, which
    // later drops it. The scan below runs at most once, since Refuse throws.
    if (!loaded[root] || has_generator[root]) continue;
    std::string buses;
    for (std::size_t i = 0; i < n; ++i) {
      if (Live(model.buses[i]) && parts.Root(static_cast<int>(i)) == static_cast<int>(root)) {
        buses += (buses.empty() ? "" : ", ") + std::to_string(model.buses[i].number);
      }
    }
    Refuse(model, "las barras " + buses + " tienen carga y ningun generador en servicio las alimenta");
  }
  return has_generator;
}

// Bus kinds of the kept nodes and the slack of each part.
void ChooseBusKinds(const NetworkModel& model, Parts& parts, const LiveElements& live,
                    EnergizedPart& e) {
  std::vector<bool> generated(model.buses.size(), false);
  for (int bus : live.generator_bus) {
    if (bus >= 0) generated[bus] = true;
  }
  for (int node = 0; node < e.node_count(); ++node) {
    const int bus = e.node_bus[node];
    // Both conditions are needed: a PV or reference bus without a live generator becomes PQ, and
    // so does a generator bus typed PQ.
    const bool holds = generated[bus] && model.buses[bus].type != BusType::kPQ;
    e.kind[node] = holds ? BusType::kPV : BusType::kPQ;
  }
  // The first reference bus of each part, else its first PV bus.
  std::unordered_map<int, int> slack_of_root;
  // The pass order sets the priority, because emplace keeps the first node entered for a root.
  // With nodes 0 PV, 1 reference and 2 reference in one part, node 1 becomes the slack and node 2
  // stays PV.
  for (const BusType wanted : {BusType::kReference, BusType::kPV}) {
    for (int node = 0; node < e.node_count(); ++node) {
      const int bus = e.node_bus[node];
      if (e.kind[node] == BusType::kPV && model.buses[bus].type == wanted) {
        slack_of_root.emplace(parts.Root(bus), node);
      }
    }
  }
  for (int node = 0; node < e.node_count(); ++node) {
    const int root = parts.Root(e.node_bus[node]);
    const auto slack = slack_of_root.find(root);
    // This happens when the part's generators all stand on buses typed PQ: the part was kept for
    // having generation, but nothing fixes its voltage.
    if (slack == slack_of_root.end()) {
      Refuse(model, "la parte de la red con la barra " +
                        std::to_string(model.buses[e.node_bus[node]].number) +
                        " no tiene generador en una barra de referencia o PV que sostenga su "
                        "tension");
    }
    if (slack->second == node) {
      e.kind[node] = BusType::kReference;
      e.slacks.push_back(node);
    }
  }
}

}  // namespace

EnergizedPart SelectEnergizedPart(const NetworkModel& model) {
  const std::unordered_map<long, int> index = BusIndex(model);
  const LiveElements live = FindLiveElements(model, index);
  Parts parts(model.buses.size());
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    if (live.branch_from[k] >= 0) parts.Join(live.branch_from[k], live.branch_to[k]);
  }
  const std::vector<bool> kept_root = KeptRoots(model, parts, live);

  EnergizedPart e;
  e.bus_node.assign(model.buses.size(), -1);
  for (std::size_t i = 0; i < model.buses.size(); ++i) {
    // node_count() is the size of node_bus, so the node number must be taken before the push below
    // it. Nodes thus come out consecutive and in the case's bus order.
    if (Live(model.buses[i]) && kept_root[parts.Root(static_cast<int>(i))]) {
      e.bus_node[i] = e.node_count();
      e.node_bus.push_back(static_cast<int>(i));
    }
  }
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    // Testing one end is enough: a live branch joined both its ends into one part, and they are
    // kept or dropped together.
    if (live.branch_from[k] >= 0 && e.bus_node[live.branch_from[k]] >= 0) {
      e.branches.push_back(static_cast<int>(k));
      e.branch_from.push_back(e.bus_node[live.branch_from[k]]);
      e.branch_to.push_back(e.bus_node[live.branch_to[k]]);
    }
  }
  for (std::size_t g = 0; g < model.generators.size(); ++g) {
    if (live.generator_bus[g] >= 0 && e.bus_node[live.generator_bus[g]] >= 0) {
      e.generators.push_back(static_cast<int>(g));
      e.generator_node.push_back(e.bus_node[live.generator_bus[g]]);
    }
  }
  // ChooseBusKinds writes kind by node index and needs node_bus complete, so it comes last and
  // kind is sized first.
  e.kind.assign(e.node_bus.size(), BusType::kPQ);
  ChooseBusKinds(model, parts, live, e);
  return e;
}

}  // namespace kirvo
