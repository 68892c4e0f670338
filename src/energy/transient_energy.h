// The transient energy function of the classical-model machines in the
// post-fault network, relative to the centre of inertia (COI), about the
// post-fault stable equilibrium.
//
// With M_T = sum of M(i), angles and speeds are taken against the COI:
//
//   theta(i) = delta(i) - sum_j M(j) delta(j) / M_T
//   w(i)     = omega(i) - sum_j M(j) omega(j) / M_T
//
// and the energy of a state is kinetic plus potential:
//
//   V = 1/2 sum_i M(i) w(i)^2
//     - integral from theta_s to theta of sum_i (PMEC(i) - Pe(i)) dtheta(i)
//
// (the COI term of the motion drops out of the integral, for
// sum_i M(i) dtheta(i) = 0).  The integral of the transfer conductances'
// powers depends on the path; it is taken along the straight line
// theta_s + s (theta - theta_s), 0 <= s <= 1, as is usual.  Along that line
// every term of Pe(i) is a cosine or a sine of theta(i,j)(s), whose mean
// over the segment is that of its midpoint times sinc(D(i,j)/2), so that
// with D = theta - theta_s:
//
//   Vp = sum_i D(i) (mean Pe(i) - PMEC(i))
//   mean Pe(i) = sum_j |E(i)||E(j)| sinc(D(i,j)/2)
//                (G(i,j) cos c(i,j) + B(i,j) sin c(i,j)),
//   c(i,j) = theta_s(i,j) + D(i,j)/2,   sinc x = sin x / x,  sinc 0 = 1
//
// For a symmetric network this is the textbook form
//   -sum_i P(i) D(i) - sum_{i<j} [C(i,j) (cos theta(i,j) - cos theta_s(i,j))
//   - D(i,j) (D(i) + D(j)) / D(i,j) (sin theta(i,j) - sin theta_s(i,j))],
// exact (independent of the path) without transfer conductances.  Nothing
// here assumes a symmetric matrix.
#ifndef KIRVO_ENERGY_TRANSIENT_ENERGY_H_
#define KIRVO_ENERGY_TRANSIENT_ENERGY_H_

#include <Eigen/Dense>

#include "modes/machine_network.h"

namespace kirvo {

class TransientEnergy {
 public:
  // net: the post-fault machines; equilibrium: their stable equilibrium
  // (any reference: it is taken against its own COI).
  TransientEnergy(const MachineNetwork& net, const Eigen::VectorXd& equilibrium);

  // Angles against the COI.
  Eigen::VectorXd RelativeAngles(const Eigen::VectorXd& delta) const;

  // The potential energy Vp at the rotor angles (any reference), pu x rad.
  // Allocates nothing.
  double Potential(const Eigen::Ref<const Eigen::VectorXd>& delta) const;

  // The kinetic energy of the speeds against their COI.
  double Kinetic(const Eigen::Ref<const Eigen::VectorXd>& omega) const;

  const Eigen::VectorXd& equilibrium() const { return theta_s_; }  // against the COI

 private:
  MachineNetwork net_;
  double total_inertia_;
  Eigen::VectorXd theta_s_;
};

}  // namespace kirvo

#endif  // KIRVO_ENERGY_TRANSIENT_ENERGY_H_
