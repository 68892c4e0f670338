// The classical machines of a sparse study: one per in-service generator
// of the energized part, each a constant EMF E' behind its transient
// reactance Xd', with the rotor's swing equation
//
//   d delta / dt = omega,   M d omega / dt = Pm - Pe - D omega,   M = H / (pi f)
//
// (delta in radians against the synchronous reference, omega in rad/s,
// powers in pu on the system base).  A machine's constants come on its own
// rating S (MVA) and go to the system base B as
//
//   H_B = H S / B,   Xd'_B = Xd' B / S,   D_B = D S / B.
//
// Typical constants, where a case has no machine data: H = 5 s, Xd' = 0.25
// pu, D = 0 on the machine's rating: MBASE where the case's MBASE values
// are not all equal to baseMVA (the case rates its machines), else the
// larger of PMAX and |PG| (a case that leaves MBASE at its default), at
// least 1 MVA.
//
// Prefault state, from the solved load flow (bus voltage V, the
// generator's share PG + j QG of its bus):
//
//   I = conj((PG + j QG) / V),   E' = V + j Xd'_B I,   delta0 = arg E'.
#ifndef KIRVO_SPARSE_CLASSICAL_MACHINES_H_
#define KIRVO_SPARSE_CLASSICAL_MACHINES_H_

#include <complex>
#include <vector>

#include "sparse/load_flow.h"
#include "sparse/network_model.h"

namespace kirvo {

struct MachineConstants {
  double h = 5.0;           // inertia constant, s, on rating_mva
  double xd = 0.25;         // transient reactance, pu on rating_mva
  double d = 0.0;           // damping, pu power per rad/s, on rating_mva
  double rating_mva = 0.0;  // the base of the three values above
};

// Typical constants for every generator of part.generators.
std::vector<MachineConstants> TypicalMachineConstants(const NetworkModel& model,
                                                      const EnergizedPart& part);

// A machine on the system base, with its prefault state.
struct ClassicalMachine {
  int generator = 0;       // index into the model's generators
  int node = 0;            // its bus's node
  double m = 0.0;          // H_B / (pi f)
  double d = 0.0;          // D_B
  std::complex<double> y;  // 1 / (j Xd'_B)
  double e = 0.0;          // |E'|
  double delta0 = 0.0;     // arg E', rad
};

// One machine per generator of part.generators, constants[k] for the k-th.
// Throws SparseError (kInvalidStudy) for a constant that is not positive
// (H, Xd', the rating) or a count that does not match.
std::vector<ClassicalMachine> PrepareMachines(const NetworkModel& model, const EnergizedPart& part,
                                              const LoadFlowSolution& flow,
                                              const std::vector<MachineConstants>& constants,
                                              double frequency);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_CLASSICAL_MACHINES_H_
