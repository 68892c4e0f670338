#include "sparse/sparse_study.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>

#include "sparse/augmented_network.h"
#include "sparse/bus_admittance.h"
#include "sparse/klu_factor.h"
#include "sparse/sparse_error.h"

namespace kirvo {

namespace {

using Complex = std::complex<double>;

// An event with what it names found in the energized part.
struct PlacedEvent {
  double time = 0.0;
  NetworkEventKind kind = NetworkEventKind::kFault;
  int node = -1;     // faults
  int branch = -1;   // index into part.branches
  int machine = -1;  // index into the machines
  Complex shunt;     // 1 / (R + j X) of an impedance fault
  bool solid = false;
};

[[noreturn]] void RefuseEvent(const NetworkModel& model, std::size_t k, const std::string& what) {
  throw SparseError(SparseErrorKind::kInvalidStudy,
                    model.name + ": event " + std::to_string(k + 1) + " " + what);
}

PlacedEvent PlaceEvent(const NetworkModel& model, const EnergizedPart& part,
                       const std::vector<ClassicalMachine>& machines, const NetworkEvent& e,
                       std::size_t k) {
  PlacedEvent placed;
  placed.time = e.time;
  placed.kind = e.kind;
  if (!std::isfinite(e.time)) RefuseEvent(model, k, "has no finite time");
  switch (e.kind) {
    case NetworkEventKind::kFault:
    case NetworkEventKind::kClearFault: {
      const int bus = FindBus(model, e.bus);
      placed.node = bus < 0 ? -1 : part.bus_node[bus];
      if (placed.node < 0) {
        RefuseEvent(model, k, "names bus " + std::to_string(e.bus) + ", which is not energized");
      }
      placed.solid = e.r == 0.0 && e.x == 0.0;
      if (!placed.solid) placed.shunt = 1.0 / Complex(e.r, e.x);
      break;
    }
    case NetworkEventKind::kOpenBranch:
    case NetworkEventKind::kCloseBranch: {
      const auto found = std::find(part.branches.begin(), part.branches.end(), e.branch);
      if (found == part.branches.end()) {
        RefuseEvent(
            model, k,
            "names branch " + std::to_string(e.branch + 1) + ", which is not an energized branch");
      }
      placed.branch = static_cast<int>(found - part.branches.begin());
      break;
    }
    case NetworkEventKind::kTripGenerator: {
      const auto found = std::find_if(machines.begin(), machines.end(),
                                      [&](const auto& m) { return m.generator == e.generator; });
      if (found == machines.end()) {
        RefuseEvent(
            model, k,
            "names generator " + std::to_string(e.generator + 1) + ", which has no machine");
      }
      placed.machine = static_cast<int>(found - machines.begin());
      break;
    }
  }
  return placed;
}

// The events before the end, by time (equal times in their given order).
std::vector<PlacedEvent> PlaceEvents(const NetworkModel& model, const EnergizedPart& part,
                                     const std::vector<ClassicalMachine>& machines,
                                     const SparseStudyOptions& options) {
  std::vector<PlacedEvent> placed;
  for (std::size_t k = 0; k < options.events.size(); ++k) {
    const PlacedEvent e = PlaceEvent(model, part, machines, options.events[k], k);
    if (e.time < options.end) placed.push_back(e);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const PlacedEvent& a, const PlacedEvent& b) { return a.time < b.time; });
  return placed;
}

// A stretch of the run between two instants, and the events acting at its start.
struct Piece {
  double start = 0.0, end = 0.0;
  int steps = 0;
  std::size_t first_event = 0, end_event = 0;
};

std::vector<Piece> PlanPieces(const std::vector<PlacedEvent>& events, double step, double end) {
  std::vector<Piece> pieces;
  std::size_t k = 0;
  double start = 0.0;
  while (start < end) {
    Piece piece{.start = start, .end = end, .steps = 0, .first_event = k, .end_event = k};
    while (k < events.size() && events[k].time <= start) ++k;
    piece.end_event = k;
    if (k < events.size()) piece.end = events[k].time;
    const double steps = std::ceil((piece.end - piece.start) / step - 1e-6);
    piece.steps = std::max(1, static_cast<int>(steps));
    pieces.push_back(piece);
    start = piece.end;
  }
  return pieces;
}

// Everything a run works on, sized once.
struct Engine {
  const NetworkModel& model;
  const EnergizedPart& part;
  std::vector<ClassicalMachine> machines;
  AugmentedNetwork network;
  NetworkState state;
  KluFactor factor;
  bool all_voltages;               // V at every node, else at the machines' nodes only
                                   // (the factor's restriction says which)
  std::vector<Complex> injection;  // J, then V
  std::vector<Complex> emf;        // E' of each machine at the angles of the last solution
  std::vector<double> delta, omega, alfa, pe, pm;
  std::vector<double> predicted_delta, predicted_omega;
};

// Pe of every machine at the angles given, on the current factors.
void SolvePowers(Engine& g, const std::vector<double>& angle) {
  std::fill(g.injection.begin(), g.injection.end(), Complex(0.0));
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    if (g.state.machine_online[m] == 0) continue;
    const ClassicalMachine& machine = g.machines[m];
    g.emf[m] = std::polar(machine.e, angle[m]);
    g.injection[machine.node] += g.emf[m] * machine.y;
  }
  for (std::size_t n = 0; n < g.injection.size(); ++n) {
    if (g.state.solid_fault[n] != 0) g.injection[n] = 0.0;
  }
  g.factor.SolvePart(g.injection);
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    const ClassicalMachine& machine = g.machines[m];
    if (g.state.machine_online[m] == 0) {
      g.pe[m] = 0.0;
      continue;
    }
    const Complex current = (g.emf[m] - g.injection[machine.node]) * machine.y;
    g.pe[m] = (g.emf[m] * std::conj(current)).real();
  }
}

double Acceleration(const Engine& g, std::size_t m, double speed) {
  return (g.pm[m] - g.pe[m] - g.machines[m].d * speed) / g.machines[m].m;
}

void TakeStep(Engine& g, double h) {
  const std::size_t count = g.machines.size();
  for (std::size_t m = 0; m < count; ++m) {
    g.predicted_delta[m] = g.delta[m] + h * g.omega[m];
    g.predicted_omega[m] = g.omega[m] + h * g.alfa[m];
  }
  SolvePowers(g, g.predicted_delta);
  for (std::size_t m = 0; m < count; ++m) {
    const double predicted_alfa = Acceleration(g, m, g.predicted_omega[m]);
    g.delta[m] = g.delta[m] + (g.predicted_omega[m] + g.omega[m]) * (0.5 * h);
    g.omega[m] = g.omega[m] + (g.alfa[m] + predicted_alfa) * (0.5 * h);
  }
  SolvePowers(g, g.delta);
  for (std::size_t m = 0; m < count; ++m) g.alfa[m] = Acceleration(g, m, g.omega[m]);
}

void ApplyEvent(Engine& g, const PlacedEvent& e) {
  switch (e.kind) {
    case NetworkEventKind::kFault:
      g.state.solid_fault[e.node] = e.solid ? 1 : 0;
      g.state.fault_shunt[e.node] = e.solid ? Complex(0.0) : e.shunt;
      break;
    case NetworkEventKind::kClearFault:
      g.state.solid_fault[e.node] = 0;
      g.state.fault_shunt[e.node] = 0.0;
      break;
    case NetworkEventKind::kOpenBranch:
      g.state.branch_closed[e.branch] = 0;
      break;
    case NetworkEventKind::kCloseBranch:
      g.state.branch_closed[e.branch] = 1;
      break;
    case NetworkEventKind::kTripGenerator:
      g.state.machine_online[e.machine] = 0;
      g.pm[e.machine] = 0.0;
      break;
  }
}

// The events of one instant, the new factors and the powers after them.
void ChangeNetwork(Engine& g, const std::vector<PlacedEvent>& events, const Piece& piece) {
  for (std::size_t k = piece.first_event; k < piece.end_event; ++k) ApplyEvent(g, events[k]);
  AssembleNetwork(g.model, g.part, g.machines, g.state, g.network);
  g.factor.Refactor(g.network.values);
  SolvePowers(g, g.delta);
  for (std::size_t m = 0; m < g.machines.size(); ++m) g.alfa[m] = Acceleration(g, m, g.omega[m]);
}

// False when the sink declines the sample.
bool Record(const Engine& g, double t, long steps, const SparseStudyOptions& options,
            SparseRunResult& r) {
  if (options.sink != nullptr) {
    const SparseSample sample{.time = t,
                              .steps = steps,
                              .delta = g.delta,
                              .omega = g.omega,
                              .pe = g.pe,
                              .pm = g.pm,
                              .voltage = g.all_voltages ? std::span<const Complex>(g.injection)
                                                        : std::span<const Complex>()};
    return options.sink->Sample(sample);
  }
  r.time.push_back(t);
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    r.angle[m].push_back(g.delta[m] * (180.0 / std::numbers::pi));
    r.speed[m].push_back(g.omega[m]);
    r.electrical[m].push_back(g.pe[m]);
    r.mechanical[m].push_back(g.pm[m]);
  }
  return true;
}

// Room for every sample of the run, before its first step.
void ReserveResult(const Engine& g, const std::vector<Piece>& pieces,
                   const SparseStudyOptions& options, SparseRunResult& r) {
  for (const ClassicalMachine& m : g.machines) r.generator.push_back(m.generator);
  if (options.sink != nullptr) return;
  std::size_t samples = 1;
  for (const Piece& piece : pieces) samples += static_cast<std::size_t>(piece.steps);
  r.time.reserve(samples);
  for (auto* quantity : {&r.angle, &r.speed, &r.electrical, &r.mechanical}) {
    quantity->resize(g.machines.size());
    for (std::vector<double>& curve : *quantity) curve.reserve(samples);
  }
}

// The prefault network factored and solved: Pm := Pe at delta0.
void StartAtRest(Engine& g) {
  AssembleNetwork(g.model, g.part, g.machines, g.state, g.network);
  g.factor.Factor(g.network.values);
  for (std::size_t m = 0; m < g.machines.size(); ++m) g.delta[m] = g.machines[m].delta0;
  SolvePowers(g, g.delta);
  g.pm = g.pe;
}

// False when the sink stopped the run.
bool Integrate(Engine& g, const std::vector<PlacedEvent>& events, const std::vector<Piece>& pieces,
               const SparseStudyOptions& options, SparseRunResult& r) {
  long steps = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    if (piece.end_event > piece.first_event) ChangeNetwork(g, events, piece);
    if (!Record(g, piece.start, steps, options, r)) return false;
    const double h = (piece.end - piece.start) / piece.steps;
    for (int s = 1; s <= piece.steps; ++s) {
      TakeStep(g, h);
      ++steps;
      if (s < piece.steps && !Record(g, piece.start + s * h, steps, options, r)) return false;
    }
  }
  return Record(g, pieces.back().end, steps, options, r);
}

void CheckOptions(const NetworkModel& model, const SparseStudyOptions& options) {
  const auto positive = [&](const char* what, double value) {
    if (!(value > 0.0) || !std::isfinite(value)) {
      throw SparseError(
          SparseErrorKind::kInvalidStudy,
          model.name + ": the " + what + " " + std::to_string(value) + " is not a positive number");
    }
  };
  positive("step", options.step);
  positive("end time", options.end);
  positive("frequency", options.frequency);
}

}  // namespace

SparseRunResult RunSparseStudy(const NetworkModel& model,
                               const std::vector<MachineConstants>& constants,
                               const SparseStudyOptions& options) {
  CheckOptions(model, options);
  const EnergizedPart part = SelectEnergizedPart(model);
  SparseRunResult r;
  r.flow = SolveLoadFlow(model, part, BuildBusAdmittance(model, part), options.load_flow);
  std::vector<ClassicalMachine> machines =
      PrepareMachines(model, part, r.flow, constants, options.frequency);
  AugmentedNetwork network = LayOutAugmentedNetwork(model, part, r.flow);
  KluFactor factor(network.layout.pattern);
  // Driven at the machines' nodes; wanted there, or everywhere.  Either way
  // the machines' nodes get the same operations in the same order, so a
  // sink's wish for bus voltages changes no bit of the machines' curves.
  const bool all_voltages = options.sink != nullptr && options.sink->WantsBusVoltages();
  std::vector<int> sources;
  for (const ClassicalMachine& m : machines) sources.push_back(m.node);
  std::vector<int> wanted = sources;
  if (all_voltages) {
    wanted.resize(part.node_bus.size());
    std::iota(wanted.begin(), wanted.end(), 0);
  }
  factor.Restrict(std::move(sources), std::move(wanted));
  const std::size_t count = machines.size();
  Engine g{.model = model,
           .part = part,
           .machines = std::move(machines),
           .network = std::move(network),
           .state = NetworkState::Prefault(part, count),
           .factor = std::move(factor),
           .all_voltages = all_voltages,
           .injection = std::vector<Complex>(part.node_bus.size()),
           .emf = std::vector<Complex>(count),
           .delta = std::vector<double>(count),
           .omega = std::vector<double>(count, 0.0),
           .alfa = std::vector<double>(count, 0.0),
           .pe = std::vector<double>(count),
           .pm = std::vector<double>(count),
           .predicted_delta = std::vector<double>(count),
           .predicted_omega = std::vector<double>(count)};
  const std::vector<PlacedEvent> events = PlaceEvents(model, part, g.machines, options);
  const std::vector<Piece> pieces = PlanPieces(events, options.step, options.end);
  ReserveResult(g, pieces, options, r);
  StartAtRest(g);
  r.stopped = !Integrate(g, events, pieces, options, r);
  r.full_factors = g.factor.full_factors();
  r.refactors = g.factor.refactors();
  return r;
}

}  // namespace kirvo
