/*
 * Computes the energy of machine states about one equilibrium. The constructor copies the network
 * and fixes the inertia sum and reference angles; Potential and Kinetic only read these, so one
 * object serves many states.
 */
#include "energy/transient_energy.h"

#include <cmath>
#include <complex>

namespace kirvo {
namespace {

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }

}  // namespace

TransientEnergy::TransientEnergy(const MachineNetwork& net, const Eigen::VectorXd& equilibrium)
    : net_(net), total_inertia_(net.m.sum()) {
  theta_s_ = RelativeAngles(equilibrium);
}

Eigen::VectorXd TransientEnergy::RelativeAngles(const Eigen::VectorXd& delta) const {
  const double centre = net_.m.dot(delta) / total_inertia_;
  return delta.array() - centre;
}

double TransientEnergy::Potential(const Eigen::Ref<const Eigen::VectorXd>& delta) const {
  const int n = net_.size();
  const double centre = net_.m.dot(delta) / total_inertia_;
  // D(i) = theta(i) - theta_s(i)
  auto d = [&](int i) { return delta(i) - centre - theta_s_(i); };
  double v = 0.0;
  for (int i = 0; i < n; ++i) {
    const double di = d(i);
    // The term of i with itself: its angle difference is zero, so sinc and cosine are 1, the sine
    // is 0 and only the conductance remains.
    v += di * (net_.e(i) * net_.e(i) * net_.ykron(i, i).real() - net_.pmec(i));
    // The pair (i, j) and (j, i) share the sine of the half difference and
    // the cosine and sine of the midpoint, with c(j,i) = -c(i,j).
    for (int j = i + 1; j < n; ++j) {
      const double dj = d(j);
      const double half = 0.5 * (di - dj);
      // With an equilibrium difference of 0.2 and a present one of 0.8, half is 0.3 and c is 0.5,
      // their midpoint.
      const double c = theta_s_(i) - theta_s_(j) + half;
      const double cos_c = std::cos(c), sin_c = std::sin(c);
      const std::complex<double> yij = net_.ykron(i, j), yji = net_.ykron(j, i);
      v += net_.e(i) * net_.e(j) * Sinc(half) *
           (di * (yij.real() * cos_c + yij.imag() * sin_c) +
            dj * (yji.real() * cos_c - yji.imag() * sin_c));
    }
  }
  return v;
}

double TransientEnergy::Kinetic(const Eigen::Ref<const Eigen::VectorXd>& omega) const {
  const double centre = net_.m.dot(omega) / total_inertia_;
  double v = 0.0;
  for (int i = 0; i < net_.size(); ++i) {
    // Speed common to all machines drops out: inertias 1 and 3 at speeds 4 and 0 have centre 1,
    // deviations 3 and -1, and energy 4.5 + 1.5 = 6.
    const double w = omega(i) - centre;
    v += 0.5 * net_.m(i) * w * w;
  }
  return v;
}

}  // namespace kirvo
