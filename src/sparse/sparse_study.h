// A transient-stability run of the sparse engine: the classical machines
// (sparse/classical_machines.h) on the augmented network
// (sparse/augmented_network.h), from the solved load flow, through a list
// of network events to an end time.
//
// Prefault: the loads become admittances at the solved voltages, every
// machine's E' comes from its prefault current, the network is factored
// and solved at delta0, and each machine's Pm is its prefault Pe (so
// every machine starts at rest, omega = 0, with no acceleration).
//
// Steps, per machine, with alfa = (Pm - Pe - D omega) / M (Euler
// predictor, trapezoidal corrector):
//
//   predicted delta = delta + h omega;   predicted omega = omega + h alfa
//   solve at predicted delta -> Pe;      predicted alfa = (Pm - Pe - D predicted omega) / M
//   delta := delta + (predicted omega + omega) h/2
//   omega := omega + (alfa + predicted alfa) h/2
//   solve at delta -> Pe;                alfa = (Pm - Pe - D omega) / M
//
// Two solutions of A V = J per step by the same factors, each only as far
// as the machines' buses need it unless a sink wants every bus voltage.  Each network
// change takes effect at its own instant: the run is cut at every event
// time, each piece between two instants taken in the fewest equal steps
// no longer than the step asked for (within a millionth of a step); at an
// instant every event of that time acts at once, A is assembled anew and
// refactored (klu_refactor: every switching keeps the pattern), and the
// powers are solved again at the same angles before the next step.
//
// Events: a three-phase fault at a bus through R + j X (pu; both 0 for a
// solid fault), its clearing (the bus's fault, whatever it was, is
// removed), a branch opened or closed again, a generator tripped: its
// machine leaves the network (no admittance, no injection) and its turbine
// with it, so from then on Pe = Pm = 0 and it coasts.
//
// Results: one sample at 0 and one after every step; at an event instant
// the sample holds the powers after the change.  Angles in degrees, speed
// deviations in rad/s, powers in pu on the system base.  The memory of a
// run is set before its first step; no step allocates.  The same input
// gives the same bytes.
//
// A run given a SparseSampleSink hands it every sample instead of keeping
// them (so memory does not grow with the run), and stops after the first
// sample the sink declines.
//
// Under RunSparseStudy lies a stepper that many runs of one network can
// share (the clearing-time search's trials): the network prepared once
// (PrepareSparseNetwork: the energized part, the load flow, the machines,
// the augmented network's layout), a plan per run (SparsePlan: its events
// placed and its pieces), and a SparseStepper that holds the machines'
// state and the factors.  The stepper's state at a sample can be saved
// (SparseCheckpoint) and a run restarted from it at an instant where one of
// its plan's pieces starts: the run goes on exactly as a run from the start
// would, sample for sample and bit for bit, since the steps are the same
// operations on the same numbers.  A piece that is a whole number of steps
// (within a millionth of a step) is taken at the step itself, so the runs
// of two plans that share their first instants share those steps.  The
// factors are kept for the network state they were made for: a change that
// ends in that same state (a trial restarted before a clearing the factors
// already hold) solves on them without refactoring.
#ifndef KIRVO_SPARSE_SPARSE_STUDY_H_
#define KIRVO_SPARSE_SPARSE_STUDY_H_

#include <complex>
#include <memory>
#include <span>
#include <vector>

#include "sparse/augmented_network.h"
#include "sparse/classical_machines.h"
#include "sparse/load_flow.h"
#include "sparse/network_model.h"

namespace kirvo {

enum class NetworkEventKind { kFault, kClearFault, kOpenBranch, kCloseBranch, kTripGenerator };

struct NetworkEvent {
  double time = 0.0;  // s
  NetworkEventKind kind = NetworkEventKind::kFault;
  long bus = 0;             // kFault, kClearFault: the bus number
  int branch = -1;          // kOpenBranch, kCloseBranch: index into the model's branches
  int generator = -1;       // kTripGenerator: index into the model's generators
  double r = 0.0, x = 0.0;  // kFault: the fault impedance, pu
};

// One sample of a run as the engine holds it, valid during the call only.
struct SparseSample {
  double time = 0.0;                              // s
  long steps = 0;                                 // integration steps taken before it
  std::span<const double> delta, omega, pe, pm;   // per machine: rad, rad/s, pu, pu
  // Per node of the energized part, pu; empty when the sink wants no bus
  // voltages.
  std::span<const std::complex<double>> voltage;
};

class SparseSampleSink {
 public:
  virtual ~SparseSampleSink() = default;
  // False stops the run after this sample.
  virtual bool Sample(const SparseSample& sample) = 0;
  // Whether the samples carry every bus's voltage.  Without them the
  // network is solved only as far as the machines' buses need it
  // (KluFactor::SolvePart), as for a run that keeps its result.
  virtual bool WantsBusVoltages() const { return true; }
};

struct SparseStudyOptions {
  double frequency = 60.0;           // Hz
  double step = 0.001;               // s
  double end = 1.0;                  // s
  std::vector<NetworkEvent> events;  // any order; equal times act in their order here
  LoadFlowOptions load_flow;
  SparseSampleSink* sink = nullptr;  // when set, the samples go to it, not to the result
};

struct SparseRunResult {
  LoadFlowSolution flow;       // the prefault load flow
  std::vector<int> generator;  // per machine, index into the model's generators
  std::vector<double> time;    // per sample, s
  // [machine][sample]
  std::vector<std::vector<double>> angle;       // delta, degrees
  std::vector<std::vector<double>> speed;       // omega, rad/s
  std::vector<std::vector<double>> electrical;  // Pe, pu
  std::vector<std::vector<double>> mechanical;  // Pm, pu
  int full_factors = 0;                         // of the network, the prefault one included
  int refactors = 0;
  bool stopped = false;                         // the sink declined a sample before the end
};

// What every run of one network shares.
struct SparseNetwork {
  const NetworkModel* model = nullptr;
  EnergizedPart part;
  LoadFlowSolution flow;                   // the prefault load flow
  std::vector<ClassicalMachine> machines;  // with their prefault state
  AugmentedNetwork network;                // the layout and loads; values unset
  double frequency = 60.0;
};

// The energized part, the load flow and the machines of a network; throws
// as RunSparseStudy does.  model must outlive the result.
SparseNetwork PrepareSparseNetwork(const NetworkModel& model,
                                   const std::vector<MachineConstants>& constants,
                                   double frequency, const LoadFlowOptions& load_flow);

// An event with what it names found in the energized part.
struct PlacedEvent {
  double time = 0.0;
  NetworkEventKind kind = NetworkEventKind::kFault;
  int node = -1;     // faults
  int branch = -1;   // index into part.branches
  int machine = -1;  // index into the machines
  std::complex<double> shunt;  // 1 / (R + j X) of an impedance fault
  bool solid = false;
};

// A stretch of a run between two instants, and the events acting at its start.
struct SparsePiece {
  double start = 0.0, end = 0.0;
  int steps = 0;
  double h = 0.0;  // the step of the piece
  std::size_t first_event = 0, end_event = 0;
};

// The events and pieces of one run.  Throws SparseError as RunSparseStudy
// does for a step or an end that is not positive or an event that names
// what is not energized.
class SparsePlan {
 public:
  SparsePlan(const SparseNetwork& network, const std::vector<NetworkEvent>& events, double step,
             double end);
  const std::vector<PlacedEvent>& events() const { return events_; }
  const std::vector<SparsePiece>& pieces() const { return pieces_; }
  // Samples of a whole run: one at 0 and one per step.
  std::size_t samples() const;

 private:
  std::vector<PlacedEvent> events_;
  std::vector<SparsePiece> pieces_;
};

// The state of a run at a sample: what the next steps start from.
struct SparseCheckpoint {
  double time = 0.0;
  long steps = 0;
  std::vector<double> delta, omega, alfa, pe, pm;
  NetworkState state;
};

struct SparseEngine;  // the stepper's working state

class SparseStepper {
 public:
  // network must outlive the stepper.  all_voltages: the samples carry
  // every bus's voltage, else the network is solved only as far as the
  // machines' buses need it (the machines' numbers are the same bits
  // either way).  Sized once; nothing is allocated by StartAtRest, Run,
  // Save (into a checkpoint of the right size) or Restore.
  explicit SparseStepper(const SparseNetwork& network, bool all_voltages = false);
  ~SparseStepper();
  SparseStepper(const SparseStepper&) = delete;
  SparseStepper& operator=(const SparseStepper&) = delete;

  // The prefault network factored afresh and solved, every machine at rest
  // at its delta0 (Pm := Pe), at time 0.
  void StartAtRest();
  // The current network state factored afresh (full factorization, fresh
  // pivots), so what follows does not depend on the factors' history.
  void FactorAfresh();

  // Goes on through the plan from the current time, which must be 0 or the
  // start of one of its pieces, to its end: every sample to sink (none:
  // to nothing).  False when the sink declined a sample.  Throws
  // SparseError (kSingularNetwork) for a network state with no inverse,
  // std::logic_error when no piece starts at the current time.
  bool Run(const SparsePlan& plan, SparseSampleSink* sink);

  void Save(SparseCheckpoint& checkpoint) const;
  // The machines' state, the network state, the time and the step count of
  // a checkpoint; the factors stay as they are.
  void Restore(const SparseCheckpoint& checkpoint);
  // The angles and speeds of the current state replaced (for a checkpoint
  // kept as angles and speeds only).
  void SetMotion(std::span<const double> delta, std::span<const double> omega);
  void SetClock(double time, long steps);
  // The electrical power of every machine at the angles given, on the
  // current factors and network state; the machines' state is left as it
  // is (the node voltages are this solution's until the next change).  pe
  // has one entry per machine.
  void PowersAt(std::span<const double> delta, std::span<double> pe);

  double time() const;
  long steps() const;
  int full_factors() const;
  int refactors() const;

 private:
  std::unique_ptr<SparseEngine> g_;
};

// constants: one per generator of SelectEnergizedPart(model).generators.
// Throws SparseError: the network's and load flow's refusals, an event that
// names a bus, branch or generator that is not energized, a step or end
// that is not positive, a network state whose matrix is singular.
SparseRunResult RunSparseStudy(const NetworkModel& model,
                               const std::vector<MachineConstants>& constants,
                               const SparseStudyOptions& options);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_SPARSE_STUDY_H_
