// A power network as a case file describes it, of any size, in the units
// of the MATPOWER case format: powers in MW and MVAr on the system base
// base_mva, voltages in per unit, angles in degrees, branch impedances in
// per unit on the system base.  Every bus, branch and generator of the
// case is kept, in service or not, in the case's order; which of them a
// study solves is EnergizedPart's choice.
//
// The energized part: the buses that are not isolated (type 4), grouped
// into connected parts by the in-service branches.  A part with an
// in-service generator is kept; a part without one is dropped when it has
// no load (PD = QD = 0 on each of its buses) and refused, naming its buses,
// when it has some: its load would have nothing to supply it.  Branches
// and generators count when they are in service (status > 0) on kept
// buses.  Kept buses are the nodes 0 .. n-1 of the network's matrices, in
// the case's bus order.
//
// Circuit and generator IDs: a PSS/E case names each branch (CKT) and
// generator (ID); MATPOWER names none, and there the K-th branch between
// two buses (either way round, in the case's order, in service or not) is
// circuit "K", and the K-th generator row of a bus is generator "K".
// CircuitId and GeneratorId give the ID either way.
//
// Bus kinds as the load flow takes them: a reference (type 3) or PV
// (type 2) bus holds its voltage only with an in-service generator, else
// it is a PQ bus.  The slack of a part is its first reference bus with a
// generator, else its first PV bus with one.
#ifndef KIRVO_SPARSE_NETWORK_MODEL_H_
#define KIRVO_SPARSE_NETWORK_MODEL_H_

#include <string>
#include <vector>

namespace kirvo {

enum class BusType { kPQ = 1, kPV = 2, kReference = 3, kIsolated = 4 };

struct NetworkBus {
  long number = 0;
  BusType type = BusType::kPQ;
  double pd = 0.0, qd = 0.0;  // load, MW and MVAr
  double gs = 0.0, bs = 0.0;  // shunt, MW and MVAr drawn at 1 pu
  double vm = 1.0, va = 0.0;  // stored voltage, pu and degrees
  double base_kv = 0.0;
};

struct NetworkBranch {
  long from = 0, to = 0;            // bus numbers
  double r = 0.0, x = 0.0, b = 0.0;  // series impedance and total charging, pu
  double tap = 0.0;                  // off-nominal ratio on the from side; 0 means 1
  double shift = 0.0;                // phase shift, degrees
  bool in_service = true;
  std::string id = {};               // the case's circuit ID; "": it names none
};

struct NetworkGenerator {
  long bus = 0;
  double pg = 0.0, qg = 0.0;      // MW, MVAr
  double qmax = 0.0, qmin = 0.0;  // MVAr
  double vg = 1.0;                // voltage setpoint, pu
  double mbase = 0.0;             // rating, MVA
  bool in_service = true;
  double pmax = 0.0;              // MW
  std::string id = {};            // the case's generator ID; "": it names none
};

struct NetworkModel {
  std::string name;  // for the messages
  double base_mva = 100.0;
  std::vector<NetworkBus> buses;
  std::vector<NetworkBranch> branches;
  std::vector<NetworkGenerator> generators;
};

// What a study solves of a model: indices into the model's vectors.
struct EnergizedPart {
  std::vector<int> node_bus;    // the model bus of each node
  std::vector<int> bus_node;    // the node of each model bus, -1 when dropped
  std::vector<int> branches;    // in-service branches between kept buses, case order
  std::vector<int> branch_from, branch_to;  // per branch of `branches`: its end nodes
  std::vector<int> generators;  // in-service generators on kept buses, case order
  std::vector<int> generator_node;          // per generator of `generators`: its node
  std::vector<BusType> kind;    // per node: kPQ, kPV or kReference as the load flow takes it
  std::vector<int> slacks;      // per connected part, its slack node, in node order

  int node_count() const { return static_cast<int>(node_bus.size()); }
};

// A converter-interfaced unit (a wind or solar plant behind its inverter)
// has no rotor to swing: the study holds it at its prefault output, as the
// load PD + j QD = -(PG + j QG) at its bus, which the study then takes, as
// every load, for a constant admittance at the prefault voltage (here a
// negative one).  Its generator is taken out of service, so that it is no
// machine, and its bus holds no voltage through it.  Returns the power
// moved, MW + j MVAr.
struct ConverterLoad {
  double p = 0.0, q = 0.0;
};
ConverterLoad ConvertToNegativeLoad(NetworkModel& model, int generator);

// Index of the bus numbered number, or -1.
int FindBus(const NetworkModel& model, long number);

// Index of the first branch from `from` to `to` (either way round), or -1.
int FindBranch(const NetworkModel& model, long from, long to);

// The ID of branch k: its own, else its place K among the branches between
// its two buses.
std::string CircuitId(const NetworkModel& model, int k);

// The ID of generator g: its own, else its place K among its bus's rows.
std::string GeneratorId(const NetworkModel& model, int g);

// Chooses the energized part.  Throws SparseError (kInvalidNetwork): a
// branch or generator at a bus that does not exist, a connected part with
// load and no in-service generator (its bus numbers in the message), a
// part whose generators hold no voltage.
EnergizedPart SelectEnergizedPart(const NetworkModel& model);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_NETWORK_MODEL_H_
