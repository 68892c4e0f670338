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
#ifndef KIRVO_SPARSE_SPARSE_STUDY_H_
#define KIRVO_SPARSE_SPARSE_STUDY_H_

#include <complex>
#include <span>
#include <vector>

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

// constants: one per generator of SelectEnergizedPart(model).generators.
// Throws SparseError: the network's and load flow's refusals, an event that
// names a bus, branch or generator that is not energized, a step or end
// that is not positive, a network state whose matrix is singular.
SparseRunResult RunSparseStudy(const NetworkModel& model,
                               const std::vector<MachineConstants>& constants,
                               const SparseStudyOptions& options);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_SPARSE_STUDY_H_
