// The equilibrium of the classical-model machines in a given network (e.g.
// the post-fault stable equilibrium of an energy-function estimate), by
// Newton's method, in the frame of the centre of inertia.
//
// With transfer conductances the powers of a network need not balance the
// shaft powers at any set of angles, so the equilibrium is that of the
// motion relative to the centre of inertia (M_T = sum of M, P_COI = sum over
// j of PMEC(j) - Pe(j)):
//
//   F(i) = PMEC(i) - Pe(i)(delta) - (M(i)/M_T) P_COI(delta) = 0,  i = 1 .. NG
//
// Every set of angles has sum F(i) = 0, so the last equation is replaced by
// the angle of the centre of inertia, held at that of the starting angles:
//
//   sum over i of M(i) delta(i) = sum over i of M(i) delta_start(i)
//
// Jacobian: dF(i)/d delta(j) = -K(i,j) + (M(i)/M_T) sum over k of K(k,j).
// Each step solves the linear system by LU with full pivoting.  Converged
// when the largest |F(i)| is below the tolerance.
#ifndef KIRVO_MODES_EQUILIBRIUM_H_
#define KIRVO_MODES_EQUILIBRIUM_H_

#include <Eigen/Dense>

#include "modes/machine_network.h"

namespace kirvo {

struct EquilibriumOptions {
  double tolerance = 1e-10;  // per-unit power
  int max_iterations = 30;
};

struct EquilibriumResult {
  bool converged = false;
  Eigen::VectorXd delta;  // the last iterate, radians
  int iterations = 0;
  double mismatch = 0.0;  // largest |F(i)| at delta
  bool singular = false;  // stopped at a step whose matrix is singular
};

// F at the given angles (the NG equations above, before the replacement).
Eigen::VectorXd CentreOfInertiaMismatch(const MachineNetwork& net, const Eigen::VectorXd& delta);

// Newton's method from `start`, in net's network with its shaft powers.
// Does not converge when the iterate or the mismatch stops being finite,
// when a step's matrix is singular, or after max_iterations.
EquilibriumResult SolveEquilibrium(const MachineNetwork& net, const Eigen::VectorXd& start,
                                   const EquilibriumOptions& options = {});

}  // namespace kirvo

#endif  // KIRVO_MODES_EQUILIBRIUM_H_
