// Newton-Raphson load flow of a network's energized part on its sparse
// Ybus, polar form.  With V_i = |V_i| e^{j theta_i}, I = Ybus V and the
// injections S_i = V_i conj(I_i), pu on the system base:
//
//   specified  Sspec_i = (sum of PG + j QG of the bus's generators - PD - j QD) / baseMVA
//   mismatch   F = [ Re(S - Sspec) at PV and PQ buses ; Im(S - Sspec) at PQ buses ]
//   unknowns   x = [ theta at PV and PQ buses ; |V| at PQ buses ]
//   Jacobian   dS_i/dtheta_k = -j V_i conj(Y_ik V_k) + [i = k] j V_i conj(I_i)
//              dS_i/d|V_k|   =  V_i conj(Y_ik V_k / |V_k|) + [i = k] conj(I_i) V_i / |V_i|
//   step       J dx = -F, x := x + dx, until max |F| < tolerance
//
// The real Jacobian J = [Re dS/dtheta, Re dS/d|V|; Im dS/dtheta, Im dS/d|V|]
// (rows and columns of the unknowns) is factored by Eigen's SparseLU, its
// pattern analysed once.  Slack buses hold their stored angle VA.
//
// Where to start: the stored operating point VM, VA.  When its largest
// mismatch is below stored_point_mismatch, the case carries a solved flow:
// PV and slack buses hold their stored VM, and the solution only refines
// it.  Otherwise PV and slack buses hold their first generator's VG.
//
// After the flow the generators take what their buses give, as MATPOWER
// shares it: at a PV or slack bus the generators' whole reactive power
// Q = Im S_i + QD_i / baseMVA goes to each generator g as
//   QG_g = QMIN_g + (Q - sum QMIN) (QMAX_g - QMIN_g) / (sum QMAX - sum QMIN),
// in equal shares when the bus's range sum QMAX - sum QMIN is zero.  An
// infinite limit counts as +-M, M the sum over the bus's generators of the
// equal share's and the finite limits' magnitudes.  At a
// slack bus the first generator takes Re S_i + PD_i / baseMVA less the PG
// of the bus's other generators.  Every other value stays as the case has
// it.
#ifndef KIRVO_SPARSE_LOAD_FLOW_H_
#define KIRVO_SPARSE_LOAD_FLOW_H_

#include <complex>
#include <vector>

#include "sparse/bus_admittance.h"
#include "sparse/network_model.h"

namespace kirvo {

struct LoadFlowOptions {
  double tolerance = 1e-10;             // pu
  int max_iterations = 20;
  // pu: below it the stored point is a solved one and its VM are held.  A
  // solved case's figures carry its rounding, which a near-zero impedance
  // multiplies: ACTIVSg10k's jumper of x = 1e-5 pu between buses 10193 and
  // 10195 leaves 3.2e-2 pu there (every other bus is under 1.3e-2), where
  // cases that are not solved start 1.3 pu (case118) to 42 pu (PEGASE) off.
  // Taking a solved case's VG instead would push its machines far past
  // their reactive limits (ACTIVSg10k: 4218 MVAr absorbed by a 54 MVA unit).
  double stored_point_mismatch = 0.1;
};

enum class VoltageStart { kStoredPoint, kGeneratorSetpoints };

struct LoadFlowSolution {
  std::vector<std::complex<double>> v;  // per node, pu
  VoltageStart start = VoltageStart::kStoredPoint;
  double stored_mismatch = 0.0;  // largest |F| at the stored VM, VA, pu
  double mismatch = 0.0;         // largest |F| at the solution
  int iterations = 0;            // Newton steps
  // How far the solution lies from the stored VM and VA, and where.
  double largest_vm_change = 0.0;  // pu
  long vm_change_bus = 0;
  double largest_va_change = 0.0;  // degrees
  long va_change_bus = 0;
  // Per generator of EnergizedPart::generators, after the flow, pu.
  std::vector<double> pg, qg;
};

// Throws SparseError (kNotConverged) naming the iterations, the largest
// mismatch and its bus when the tolerance is not reached, and
// (kSingularNetwork) when a Jacobian has no inverse.
LoadFlowSolution SolveLoadFlow(const NetworkModel& model, const EnergizedPart& part,
                               const BusAdmittance& ybus, const LoadFlowOptions& options = {});

// I = Ybus V.
std::vector<std::complex<double>> NodeCurrents(const BusAdmittance& ybus,
                                               const std::vector<std::complex<double>>& v);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_LOAD_FLOW_H_
