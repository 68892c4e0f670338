/*
 * Simulates the swing of classical machines on a sparse network through faults, branch switching
 * and generator trips. A load flow gives the starting point, and the events cut the run into
 * pieces at whose starts the network changes. Within a piece the factors stay fixed, and each step
 * solves the network twice for the electrical powers that drive the machines' motion. All of this
 * works on one engine held by the stepper, whose state, factors, powers and accelerations must
 * agree before a step is taken. StartAtRest brings them into agreement, and Run then carries them
 * from piece to piece, handing samples to a sink that can stop it.
 */
#include "sparse/sparse_study.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <string>

#include "sparse/augmented_network.h"
#include "sparse/bus_admittance.h"
#include "sparse/klu_factor.h"
#include "sparse/sparse_error.h"

namespace kirvo {

using Complex = std::complex<double>;

// Everything a run works on, sized once.
struct SparseEngine {
  // The network and its machines are held by reference, so the SparseNetwork must outlive the
  // engine.
  const SparseNetwork& net;
  const std::vector<ClassicalMachine>& machines;
  AugmentedNetwork network;
  // The network as the events have left it. ApplyEvent changes it without touching the factors, so
  // FactorState must follow before the next solve.
  NetworkState state;
  NetworkState factored;  // the state the factors hold
  bool has_factors = false;
  KluFactor factor;
  bool all_voltages;               // V at every node, else at the machines' nodes only
                                   // (the factor's restriction says which)
  std::vector<Complex> injection;  // J, then V
  std::vector<Complex> emf;        // E' of each machine at the angles of the last solution
  // One entry per machine, angles in radians. alfa carries over from step to step: a step starts
  // from the acceleration the previous one left.
  std::vector<double> delta, omega, alfa, pe, pm;
  // Scratch of TakeStep, which overwrites both before reading them. PowersAt borrows
  // predicted_omega between steps for that reason.
  std::vector<double> predicted_delta, predicted_omega;
  std::vector<double> scratch;  // PowersAt's angles
  double time = 0.0;
  long steps = 0;
};

namespace {

using Engine = SparseEngine;

// k counts from 0 and the message from 1, so events[0] is reported as event 1.
[[noreturn]] void RefuseEvent(const NetworkModel& model, std::size_t k, const std::string& what) {
  throw SparseError(SparseErrorKind::kInvalidStudy,
                    model.name + ": el evento " + std::to_string(k + 1) + " " + what);
}

// Turns an event given in the case's terms into indices of the energized part: a node, a position
// among its branches or a position among the machines. Whatever is not found there is refused, so
// ApplyEvent can index without checks.
PlacedEvent PlaceEvent(const NetworkModel& model, const EnergizedPart& part,
                       const std::vector<ClassicalMachine>& machines, const NetworkEvent& e,
                       std::size_t k) {
  PlacedEvent placed;
  placed.time = e.time;
  placed.kind = e.kind;
  if (!std::isfinite(e.time)) RefuseEvent(model, k, "no tiene un tiempo finito");
  switch (e.kind) {
    case NetworkEventKind::kFault:
    case NetworkEventKind::kClearFault: {
      const int bus = FindBus(model, e.bus);
      // A bus missing from the case and a bus outside the energized part both end as -1 and share
      // one refusal.
      placed.node = bus < 0 ? -1 : part.bus_node[bus];
      if (placed.node < 0) {
        RefuseEvent(model, k, "nombra la barra " + std::to_string(e.bus) + ", que no esta energizada");
      }
      // A zero impedance has no finite admittance, so it is marked as solid instead of being
      // inverted. With r = 0 and x = 0.1 the shunt is 1/(0.1j) = -10j.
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
            "nombra la rama " + std::to_string(e.branch + 1) + ", que no esta energizada");
      }
      // The position in part.branches, not the case's index: with branches {0, 2, 5} energized,
      // branch 5 is placed as 2.
      placed.branch = static_cast<int>(found - part.branches.begin());
      break;
    }
    case NetworkEventKind::kTripGenerator: {
      const auto found = std::find_if(machines.begin(), machines.end(),
                                      [&](const auto& m) { return m.generator == e.generator; });
      if (found == machines.end()) {
        RefuseEvent(
            model, k,
            "nombra el generador " + std::to_string(e.generator + 1) + ", que no tiene maquina");
      }
      placed.machine = static_cast<int>(found - machines.begin());
      break;
    }
  }
  return placed;
}

// The events before the end, by time (equal times in their given order).
std::vector<PlacedEvent> PlaceEvents(const SparseNetwork& net,
                                     const std::vector<NetworkEvent>& events, double end) {
  std::vector<PlacedEvent> placed;
  for (std::size_t k = 0; k < events.size(); ++k) {
    // Placed before the time is compared, so an event past the end is still checked and can refuse
    // the study.
    const PlacedEvent e = PlaceEvent(*net.model, net.part, net.machines, events[k], k);
    // An event exactly at the end is dropped, since no piece starts there to apply it.
    if (e.time < end) placed.push_back(e);
  }
  // Stability matters when two events touch the same element at one instant: the later one in the
  // list has the last word.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const PlacedEvent& a, const PlacedEvent& b) { return a.time < b.time; });
  return placed;
}

// Cuts 0..end at the event times. Each piece owns the events first_event up to but not including
// end_event, which act at its start. Events at 0.1 and 0.2 with an end of 1 give the pieces 0 to
// 0.1, 0.1 to 0.2 and 0.2 to 1.
std::vector<SparsePiece> PlanPieces(const std::vector<PlacedEvent>& events, double step,
                                    double end) {
  std::vector<SparsePiece> pieces;
  std::size_t k = 0;
  double start = 0.0;
  while (start < end) {
    SparsePiece piece{.start = start, .end = end, .steps = 0, .h = 0.0, .first_event = k,
                      .end_event = k};
    while (k < events.size() && events[k].time <= start) ++k;
    // Events at or before the start, negative times included, are now consumed. The next one lies
    // strictly later, so the piece has a positive length and the loop advances.
    piece.end_event = k;
    if (k < events.size()) piece.end = events[k].time;
    const double length = piece.end - piece.start;
    // The small allowance keeps rounding from adding a step: a ratio that comes out a hair above
    // 10 still gives 10. A length of 0.105 with a step of 0.01 gives 10.5, hence 11 steps of about
    // 0.00955.
    const double steps = std::ceil(length / step - 1e-6);
    // A piece far shorter than the step would round to zero steps. It still gets one, of its own
    // length.
    piece.steps = std::max(1, static_cast<int>(steps));
    // A whole number of steps is taken at the step itself.
    piece.h = std::fabs(length / step - piece.steps) <= 1e-6 ? step : length / piece.steps;
    pieces.push_back(piece);
    start = piece.end;
  }
  return pieces;
}

void CheckPositive(const NetworkModel& model, const char* what, double value) {
  // Written as a negated comparison so that NaN, which fails every ordering, is refused too.
  if (!(value > 0.0) || !std::isfinite(value)) {
    throw SparseError(
        SparseErrorKind::kInvalidStudy,
        model.name + ": " + what + " " + SparseNumber(value) + " no es un numero positivo");
  }
}

// Pe of every machine at the angles given, on the current factors.
void SolvePowers(Engine& g, const std::vector<double>& angle) {
  // Cleared first because the machines add their currents, and several may share a node.
  std::fill(g.injection.begin(), g.injection.end(), Complex(0.0));
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    if (g.state.machine_online[m] == 0) continue;
    const ClassicalMachine& machine = g.machines[m];
    g.emf[m] = std::polar(machine.e, angle[m]);
    g.injection[machine.node] += g.emf[m] * machine.y;
  }
  // A solidly faulted node gets a zero right-hand side, whatever its machines inject.
  for (std::size_t n = 0; n < g.injection.size(); ++n) {
    if (g.state.solid_fault[n] != 0) g.injection[n] = 0.0;
  }
  // Solves in place: from here on the vector holds voltages, valid at the nodes the factor was
  // restricted to.
  g.factor.SolvePart(g.injection);
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    const ClassicalMachine& machine = g.machines[m];
    if (g.state.machine_online[m] == 0) {
      g.pe[m] = 0.0;
      continue;
    }
    // The current out of the machine is driven by the difference between E' and its node's
    // voltage. With E' = 1.1 at 30 degrees, V = 1 at 0 and y = -5j, the power is 1.1 * 5 * sin 30
    // = 2.75.
    const Complex current = (g.emf[m] - g.injection[machine.node]) * machine.y;
    g.pe[m] = (g.emf[m] * std::conj(current)).real();
  }
}

// Uses the Pe of the last solve, so SolvePowers must come first. The speed is a parameter because
// the corrector needs it at the predicted value. With pm = 0.8, pe = 0.5, no damping and a divisor
// of 0.03 the result is 10.
double Acceleration(const Engine& g, std::size_t m, double speed) {
  return (g.pm[m] - g.pe[m] - g.machines[m].d * speed) / g.machines[m].m;
}

// One step of Heun's method: an Euler prediction, then a correction with the mean of the slopes at
// both ends. It needs alfa to match the present angles, speeds and network.
void TakeStep(Engine& g, double h) {
  const std::size_t count = g.machines.size();
  for (std::size_t m = 0; m < count; ++m) {
    g.predicted_delta[m] = g.delta[m] + h * g.omega[m];
    g.predicted_omega[m] = g.omega[m] + h * g.alfa[m];
  }
  SolvePowers(g, g.predicted_delta);
  for (std::size_t m = 0; m < count; ++m) {
    const double predicted_alfa = Acceleration(g, m, g.predicted_omega[m]);
    // The angle goes first because it needs the old speed, which the next line overwrites. From
    // omega = 0 with alfa = 10 and h = 0.01, the predicted speed is 0.1 and the angle gains 0.1 *
    // 0.005 = 0.0005.
    g.delta[m] = g.delta[m] + (g.predicted_omega[m] + g.omega[m]) * (0.5 * h);
    g.omega[m] = g.omega[m] + (g.alfa[m] + predicted_alfa) * (0.5 * h);
  }
  // The second solve makes Pe, the voltages and alfa those of the corrected angles, both for the
  // sample and for the next step.
  SolvePowers(g, g.delta);
  for (std::size_t m = 0; m < count; ++m) g.alfa[m] = Acceleration(g, m, g.omega[m]);
}

void ApplyEvent(Engine& g, const PlacedEvent& e) {
  switch (e.kind) {
    case NetworkEventKind::kFault:
      // Both fields are written, so a new fault at a node replaces the one there instead of adding
      // to it.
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
      // With Pe also zero once offline, the tripped machine's angle goes on being integrated under
      // its damping alone.
      g.pm[e.machine] = 0.0;
      break;
  }
}

// Exact comparison, without tolerance: a false match would leave the run on factors of another
// network.
bool SameState(const NetworkState& a, const NetworkState& b) {
  return a.branch_closed == b.branch_closed && a.machine_online == b.machine_online &&
         a.fault_shunt == b.fault_shunt && a.solid_fault == b.solid_fault;
}

// The factors of the current state: refactored in place, unless they
// already hold it.
void FactorState(Engine& g, bool afresh) {
  // Opening and closing the same branch at one instant leaves the state as it was, and costs no
  // refactoring.
  if (!afresh && g.has_factors && SameState(g.state, g.factored)) return;
  AssembleNetwork(*g.net.model, g.net.part, g.machines, g.state, g.network);
  try {
    // Refactor works on an existing factorization, so a full one has to come first, as StartAtRest
    // provides.
    if (afresh) {
      g.factor.Factor(g.network.values);
    } else {
      g.factor.Refactor(g.network.values);
    }
  } catch (const SparseError& e) {
    // Named by the bus whose column has no pivot, where one is known.
    const int column = g.factor.singular_column();
    // Only a column that belongs to a node can be named by its bus; otherwise the error goes on
    // unchanged.
    if (column < 0 || column >= g.net.part.node_count()) throw;
    const NetworkModel& model = *g.net.model;
    char time[32];
    std::snprintf(time, sizeof time, "%.4f", g.time);
    throw SparseError(SparseErrorKind::kSingularNetwork,
                      model.name + ": la red en t = " + time +
                          " s no tiene solucion: sus ecuaciones en la barra " +
                          std::to_string(model.buses[g.net.part.node_bus[column]].number) +
                          " son singulares (" + e.what() + ")");
  }
  // Recorded only after the factorization has succeeded. assign reuses the storage sized at
  // construction when the lengths agree.
  g.factored.branch_closed.assign(g.state.branch_closed.begin(), g.state.branch_closed.end());
  g.factored.machine_online.assign(g.state.machine_online.begin(), g.state.machine_online.end());
  g.factored.fault_shunt.assign(g.state.fault_shunt.begin(), g.state.fault_shunt.end());
  g.factored.solid_fault.assign(g.state.solid_fault.begin(), g.state.solid_fault.end());
  g.has_factors = true;
}

// The events of one instant, the factors of the new state and the powers
// after them.
void ChangeNetwork(Engine& g, const std::vector<PlacedEvent>& events, const SparsePiece& piece) {
  // All the events of the instant are applied before the one factorization, so the states between
  // them are never solved.
  for (std::size_t k = piece.first_event; k < piece.end_event; ++k) ApplyEvent(g, events[k]);
  FactorState(g, false);
  // Angles and speeds are continuous across the change, while Pe and the acceleration jump. Both
  // are renewed here because the next step starts from them.
  SolvePowers(g, g.delta);
  for (std::size_t m = 0; m < g.machines.size(); ++m) g.alfa[m] = Acceleration(g, m, g.omega[m]);
}

// False when the sink declines the sample.
bool Record(Engine& g, double t, SparseSampleSink* sink) {
  // The clock moves even without a sink, since Run finds its starting piece by it.
  g.time = t;
  if (sink == nullptr) return true;
  // The voltages are a view of the engine's own vector, which the next solve overwrites: a sink
  // that wants them later must copy them. The view is empty when only the machines' nodes are
  // solved.
  const SparseSample sample{.time = t,
                            .steps = g.steps,
                            .delta = g.delta,
                            .omega = g.omega,
                            .pe = g.pe,
                            .pm = g.pm,
                            .voltage = g.all_voltages ? std::span<const Complex>(g.injection)
                                                      : std::span<const Complex>()};
  return sink->Sample(sample);
}

// The samples kept in the result, when the run has no sink of its own.
class ResultSink : public SparseSampleSink {
 public:
  explicit ResultSink(SparseRunResult& r) : r_(r) {}
  bool WantsBusVoltages() const override { return false; }
  bool Sample(const SparseSample& s) override {
    r_.time.push_back(s.time);
    // Indexes one curve per machine, so ReserveResult must have sized the outer vectors before the
    // first sample.
    for (std::size_t m = 0; m < s.delta.size(); ++m) {
      r_.angle[m].push_back(s.delta[m] * (180.0 / std::numbers::pi));
      r_.speed[m].push_back(s.omega[m]);
      r_.electrical[m].push_back(s.pe[m]);
      r_.mechanical[m].push_back(s.pm[m]);
    }
    return true;
  }

 private:
  SparseRunResult& r_;
};

// Room for every sample of the run, before its first step.
void ReserveResult(std::size_t machines, std::size_t samples, SparseRunResult& r) {
  r.time.reserve(samples);
  for (auto* quantity : {&r.angle, &r.speed, &r.electrical, &r.mechanical}) {
    quantity->resize(machines);
    for (std::vector<double>& curve : *quantity) curve.reserve(samples);
  }
}

}  // namespace

SparseNetwork PrepareSparseNetwork(const NetworkModel& model,
                                   const std::vector<MachineConstants>& constants,
                                   double frequency, const LoadFlowOptions& load_flow) {
  CheckPositive(model, "la frecuencia", frequency);
  SparseNetwork net;
  // Only the address is kept, so the model must outlive the SparseNetwork.
  net.model = &model;
  net.frequency = frequency;
  // The order is fixed by the data: the load flow needs the energized part, the machines need the
  // flow, and the layout needs both part and flow.
  net.part = SelectEnergizedPart(model);
  net.flow = SolveLoadFlow(model, net.part, BuildBusAdmittance(model, net.part), load_flow);
  net.machines = PrepareMachines(model, net.part, net.flow, constants, frequency);
  net.network = LayOutAugmentedNetwork(model, net.part, net.flow);
  return net;
}

SparsePlan::SparsePlan(const SparseNetwork& network, const std::vector<NetworkEvent>& events,
                       double step, double end) {
  // Checked before planning, where the step is a divisor and the end bounds the loop.
  CheckPositive(*network.model, "el paso", step);
  CheckPositive(*network.model, "el tiempo final", end);
  events_ = PlaceEvents(network, events, end);
  pieces_ = PlanPieces(events_, step, end);
}

// Each piece records its start and its inner steps, as many samples as it has steps, and the run
// adds one at the end. Pieces of 10 and 5 steps give 16.
std::size_t SparsePlan::samples() const {
  std::size_t samples = 1;
  for (const SparsePiece& piece : pieces_) samples += static_cast<std::size_t>(piece.steps);
  return samples;
}

SparseStepper::SparseStepper(const SparseNetwork& net, bool all_voltages) {
  const std::size_t count = net.machines.size();
  KluFactor factor(net.network.layout.pattern);
  // Driven at the machines' nodes; wanted there, or everywhere.  Either way
  // the machines' nodes get the same operations in the same order, so a
  // sink's wish for bus voltages changes no bit of the machines' curves.
  std::vector<int> sources;
  for (const ClassicalMachine& m : net.machines) sources.push_back(m.node);
  std::vector<int> wanted = sources;
  if (all_voltages) {
    wanted.resize(net.part.node_bus.size());
    std::iota(wanted.begin(), wanted.end(), 0);
  }
  factor.Restrict(std::move(sources), std::move(wanted));
  // The augmented network is copied, so each stepper assembles values of its own, while the
  // prepared network is only referred to.
  g_.reset(new SparseEngine{.net = net,
                            .machines = net.machines,
                            .network = net.network,
                            .state = NetworkState::Prefault(net.part, count),
                            .factored = NetworkState::Prefault(net.part, count),
                            .has_factors = false,
                            .factor = std::move(factor),
                            .all_voltages = all_voltages,
                            .injection = std::vector<Complex>(net.part.node_bus.size()),
                            .emf = std::vector<Complex>(count),
                            .delta = std::vector<double>(count),
                            .omega = std::vector<double>(count, 0.0),
                            .alfa = std::vector<double>(count, 0.0),
                            .pe = std::vector<double>(count),
                            .pm = std::vector<double>(count),
                            .predicted_delta = std::vector<double>(count),
                            .predicted_omega = std::vector<double>(count),
                            .scratch = std::vector<double>(count)});
}

SparseStepper::~SparseStepper() = default;

void SparseStepper::StartAtRest() {
  Engine& g = *g_;
  const NetworkState prefault = NetworkState::Prefault(g.net.part, g.machines.size());
  g.state.branch_closed.assign(prefault.branch_closed.begin(), prefault.branch_closed.end());
  g.state.machine_online.assign(prefault.machine_online.begin(), prefault.machine_online.end());
  g.state.fault_shunt.assign(prefault.fault_shunt.begin(), prefault.fault_shunt.end());
  g.state.solid_fault.assign(prefault.solid_fault.begin(), prefault.solid_fault.end());
  FactorState(g, true);
  for (std::size_t m = 0; m < g.machines.size(); ++m) {
    g.delta[m] = g.machines[m].delta0;
    g.omega[m] = 0.0;
    g.alfa[m] = 0.0;
  }
  SolvePowers(g, g.delta);
  // Taking the mechanical power from the solved Pe balances each machine exactly at its initial
  // angle, which makes the zero speeds and accelerations set above consistent.
  g.pm = g.pe;
  g.time = 0.0;
  g.steps = 0;
}

// Factors the present state in full even when the factors already match it. Pe and the
// accelerations are not solved again.
void SparseStepper::FactorAfresh() { FactorState(*g_, true); }

// Starts at the piece whose start equals the clock exactly, so a run can resume from a restored
// instant. With starts 0, 0.1 and 0.2, a clock of 0.1 skips the first piece. The exact test works
// because recording a piece's start copies that same value into the clock.
bool SparseStepper::Run(const SparsePlan& plan, SparseSampleSink* sink) {
  Engine& g = *g_;
  const std::vector<SparsePiece>& pieces = plan.pieces();
  std::size_t first = 0;
  while (first < pieces.size() && pieces[first].start != g.time) ++first;
  if (first == pieces.size()) {
    throw std::logic_error("sparse run: no piece of the plan starts at " + std::to_string(g.time));
  }
  for (std::size_t p = first; p < pieces.size(); ++p) {
    const SparsePiece& piece = pieces[p];
    // A first piece without events keeps the powers and accelerations already in the engine, such
    // as those from StartAtRest.
    if (piece.end_event > piece.first_event) ChangeNetwork(g, plan.events(), piece);
    if (!Record(g, piece.start, sink)) return false;
    for (int s = 1; s <= piece.steps; ++s) {
      TakeStep(g, piece.h);
      ++g.steps;
      // The last step is not recorded here: its instant belongs to the next piece, which samples
      // it after its events, or to the final record. Times are computed from the start of the
      // piece, so rounding does not build up.
      if (s < piece.steps && !Record(g, piece.start + s * piece.h, sink)) return false;
    }
  }
  // A sink that declines this last sample also makes the run return false, although every step was
  // taken.
  return Record(g, pieces.back().end, sink);
}

// Copies the motion, the powers, the clock and the network state, but not the factors. Reusing one
// checkpoint reuses its storage.
void SparseStepper::Save(SparseCheckpoint& c) const {
  const Engine& g = *g_;
  c.time = g.time;
  c.steps = g.steps;
  c.delta.assign(g.delta.begin(), g.delta.end());
  c.omega.assign(g.omega.begin(), g.omega.end());
  c.alfa.assign(g.alfa.begin(), g.alfa.end());
  c.pe.assign(g.pe.begin(), g.pe.end());
  c.pm.assign(g.pm.begin(), g.pm.end());
  c.state.branch_closed.assign(g.state.branch_closed.begin(), g.state.branch_closed.end());
  c.state.machine_online.assign(g.state.machine_online.begin(), g.state.machine_online.end());
  c.state.fault_shunt.assign(g.state.fault_shunt.begin(), g.state.fault_shunt.end());
  c.state.solid_fault.assign(g.state.solid_fault.begin(), g.state.solid_fault.end());
}

// Copies without resizing, so the checkpoint must come from a network of the same dimensions. The
// factors stay as they were: FactorAfresh, or the next change of network, brings them to the
// restored state.
void SparseStepper::Restore(const SparseCheckpoint& c) {
  Engine& g = *g_;
  g.time = c.time;
  g.steps = c.steps;
  std::copy(c.delta.begin(), c.delta.end(), g.delta.begin());
  std::copy(c.omega.begin(), c.omega.end(), g.omega.begin());
  std::copy(c.alfa.begin(), c.alfa.end(), g.alfa.begin());
  std::copy(c.pe.begin(), c.pe.end(), g.pe.begin());
  std::copy(c.pm.begin(), c.pm.end(), g.pm.begin());
  std::copy(c.state.branch_closed.begin(), c.state.branch_closed.end(),
            g.state.branch_closed.begin());
  std::copy(c.state.machine_online.begin(), c.state.machine_online.end(),
            g.state.machine_online.begin());
  std::copy(c.state.fault_shunt.begin(), c.state.fault_shunt.end(), g.state.fault_shunt.begin());
  std::copy(c.state.solid_fault.begin(), c.state.solid_fault.end(), g.state.solid_fault.begin());
}

// Leaves Pe and the accelerations as they were, so they belong to the earlier motion until the
// next solve and update. Neither span may be longer than the number of machines.
void SparseStepper::SetMotion(std::span<const double> delta, std::span<const double> omega) {
  std::copy(delta.begin(), delta.end(), g_->delta.begin());
  std::copy(omega.begin(), omega.end(), g_->omega.begin());
}

// For Run to accept it, the time must be exactly the start of one of the plan's pieces.
void SparseStepper::SetClock(double time, long steps) {
  g_->time = time;
  g_->steps = steps;
}

void SparseStepper::PowersAt(std::span<const double> delta, std::span<double> pe) {
  Engine& g = *g_;
  std::copy(delta.begin(), delta.end(), g.scratch.begin());
  // SolvePowers writes into pe, so the state's values are parked in the scratch vector and swapped
  // back afterwards. The voltages and E' are not parked: they stay those of the angles asked
  // about.
  g.pe.swap(g.predicted_omega);  // keeps the state's Pe; a step's scratch
  SolvePowers(g, g.scratch);
  std::copy(g.pe.begin(), g.pe.end(), pe.begin());
  g.pe.swap(g.predicted_omega);
}

double SparseStepper::time() const { return g_->time; }
long SparseStepper::steps() const { return g_->steps; }
int SparseStepper::full_factors() const { return g_->factor.full_factors(); }
int SparseStepper::refactors() const { return g_->factor.refactors(); }

SparseRunResult RunSparseStudy(const NetworkModel& model,
                               const std::vector<MachineConstants>& constants,
                               const SparseStudyOptions& options) {
  // Bad options are refused here, before the load flow is solved.
  CheckPositive(model, "el paso", options.step);
  CheckPositive(model, "el tiempo final", options.end);
  CheckPositive(model, "la frecuencia", options.frequency);
  SparseRunResult r;
  const SparseNetwork net =
      PrepareSparseNetwork(model, constants, options.frequency, options.load_flow);
  r.flow = net.flow;
  // Gives the generator behind each curve: entry m belongs to the angle, speed and power curves at
  // index m.
  for (const ClassicalMachine& m : net.machines) r.generator.push_back(m.generator);
  SparseStepper stepper(net, options.sink != nullptr && options.sink->WantsBusVoltages());
  const SparsePlan plan(net, options.events, options.step, options.end);
  ResultSink keep(r);
  // With a sink of the caller's own, the result's curves stay empty and no room is set aside for
  // them.
  if (options.sink == nullptr) ReserveResult(net.machines.size(), plan.samples(), r);
  stepper.StartAtRest();
  r.stopped = !stepper.Run(plan, options.sink != nullptr ? options.sink : &keep);
  r.full_factors = stepper.full_factors();
  r.refactors = stepper.refactors();
  return r;
}

}  // namespace kirvo
