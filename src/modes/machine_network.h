// The classical-model machines of a study, seen through the network of one
// period reduced to their internal nodes: what the small-signal analysis
// (and an energy function) needs, taken from the study's own values.
//
// For NG machines with constant internal voltages E(i) = |E(i)| at angle
// delta(i) behind their transient reactances, and Ykron = G + jB the period's
// reduced matrix (leading NG x NG block of Ywork after the Kron reduction):
//
//   Pe(i) = sum over j of |E(i)| |E(j)| (G(i,j) cos d(i,j) + B(i,j) sin d(i,j)),
//           d(i,j) = delta(i) - delta(j)
//
// which is Re E(i) conj(sum_j Ykron(i,j) E(j)), the integrator's PELEC.  Its
// Jacobian K(i,j) = dPe(i)/d delta(j), analytic:
//
//   K(i,j) = |E(i)| |E(j)| (G(i,j) sin d(i,j) - B(i,j) cos d(i,j))      j != i
//   K(i,i) = - sum over j != i of K(i,j)
//
// Pe depends on angle differences only, so every row of K sums to zero: the
// rigid rotation of all rotors changes no power.  Ykron need not be
// symmetric (phase-shifting transformers); nothing here assumes it.
//
// Units as the integrator's: angles in electrical radians, speeds in
// electrical rad/s, M = H / (pi f) and D in per-unit power per electrical
// rad/s, so that M dOMEGA/dt = PMEC - Pe - D OMEGA.
#ifndef KIRVO_MODES_MACHINE_NETWORK_H_
#define KIRVO_MODES_MACHINE_NETWORK_H_

#include <Eigen/Dense>
#include <string>
#include <vector>

#include "casedata/run_view.h"

namespace kirvo {

struct MachineNetwork {
  std::vector<std::string> names;  // machine names, trailing blanks dropped
  Eigen::MatrixXcd ykron;          // reduced matrix of the period, NG x NG
  Eigen::VectorXd e;               // |E'|, the study's EGEN magnitudes
  Eigen::VectorXd delta;           // rotor angles of the state, radians
  Eigen::VectorXd m;               // inertia coefficients H / (pi f)
  Eigen::VectorXd d;               // damping coefficients
  Eigen::VectorXd pmec;            // shaft powers
  double f = 0.0;                  // system frequency, Hz

  int size() const { return static_cast<int>(e.size()); }
};

// The machines as the run holds them now: the view's reduced network must be
// that of the current period (after its Kron reduction), and the angles are
// the machines' current DELTA.
MachineNetwork MachineNetworkOf(const RunView& run);

// Pe(i) at the given angles.
Eigen::VectorXd ElectricalPowers(const MachineNetwork& net, const Eigen::VectorXd& delta);

// K(i,j) = dPe(i)/d delta(j) at the given angles.
Eigen::MatrixXd PowerAngleJacobian(const MachineNetwork& net, const Eigen::VectorXd& delta);

}  // namespace kirvo

#endif  // KIRVO_MODES_MACHINE_NETWORK_H_
