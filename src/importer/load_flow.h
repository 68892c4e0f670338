// Newton-Raphson load flow of an imported case, on the network the study
// builds from the written case file.
//
// The network matrix Y is stamped by the study's own StampLine and
// StampTransformer from the values as written and read back (single-
// precision roundings, a transformer's R = 0 taken as X/1000000, the
// symmetric complex-ratio model), so the solution is an equilibrium of the
// study's prefault network.  Bus shunts are constant admittances on the
// diagonal; loads are constant powers (the study turns them into
// admittances at the solved voltages, which draw the same power there).
//
// Polar form, with V_i = |V_i| e^{j theta_i} and S_i = V_i conj(sum_j Y_ij V_j):
//   unknowns   theta at PV and PQ buses, |V| at PQ buses;
//   mismatch   F = [Re(S - Sspec) at PV, PQ; Im(S - Sspec) at PQ];
//   Jacobian   from dS/dtheta = j diag(V) conj(diag(I) - Y diag(V)) and
//              dS/d|V| = diag(V) conj(Y diag(V/|V|)) + conj(diag(I)) diag(V/|V|),
//   solved with Eigen's partial-pivot LU, until max |F| < tolerance.
// Sspec = PG - PD + j(QG - QD); PV and reference buses hold |V| = VG,
// the reference bus its angle VA from the case.  With Q limits enforced, a PV bus whose
// generation falls outside [QMIN, QMAX] is held at the limit as a PQ bus
// and the flow solved again, as MATPOWER does.
#ifndef KIRVO_IMPORTER_LOAD_FLOW_H_
#define KIRVO_IMPORTER_LOAD_FLOW_H_

#include <complex>
#include <vector>

#include <Eigen/Dense>

#include "importer/imported_case.h"

namespace kirvo {

// Y of the lines and transformers (no shunts), stamped as the study does.
Eigen::MatrixXcd StudyNetworkMatrix(const ImportedCase& c);

struct LoadFlowOptions {
  double tolerance = 1e-10;  // per unit
  int max_iterations = 30;
  bool enforce_q_limits = false;
};

struct LoadFlowResult {
  std::vector<std::complex<double>> v;
  int iterations = 0;    // Newton steps, all passes together
  double mismatch = 0.0;  // the largest |F| at the end
  int worst_bus = 0;      // where it is
  bool converged = false;
  std::vector<int> held_at_limit;  // PV buses turned PQ by the Q limits
};

// Solves; throws ImportError when it does not converge (the iterations and
// the largest mismatch with its bus in the message).
LoadFlowResult SolveLoadFlow(const ImportedCase& c, const Eigen::MatrixXcd& y,
                             const LoadFlowOptions& options);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_LOAD_FLOW_H_
