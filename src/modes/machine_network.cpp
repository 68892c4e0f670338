/*
 * Copies the machines of a run into Eigen storage, then evaluates their electrical powers and the
 * derivatives of those powers by rotor angle. Both evaluators take the angles as an argument and
 * do not read net.delta, so a caller can try other angles on one network.
 */
#include "modes/machine_network.h"

#include <cmath>

namespace kirvo {

MachineNetwork MachineNetworkOf(const RunView& run) {
  const int ng = run.machines;
  MachineNetwork net;
  net.names.reserve(ng);
  net.ykron.resize(ng, ng);
  net.e.resize(ng);
  net.delta.resize(ng);
  net.m.resize(ng);
  net.d.resize(ng);
  net.pmec.resize(ng);
  net.f = run.frequency;
  for (int i = 0; i < ng; ++i) {
    net.names.emplace_back(run.machine_names[i].trimmed());
    for (int j = 0; j < ng; ++j) {
      const ComplexD& y = run.Reduced(i, j);
      net.ykron(i, j) = {y.re, y.im};
    }
    net.e(i) = run.internal_voltage[i];
    net.delta(i) = run.angle[i];
    net.m(i) = run.inertia[i];
    net.d(i) = run.damping[i];
    net.pmec(i) = run.shaft_power[i];
  }
  return net;
}

Eigen::VectorXd ElectricalPowers(const MachineNetwork& net, const Eigen::VectorXd& delta) {
  const int n = net.size();
  Eigen::VectorXd pe = Eigen::VectorXd::Zero(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double dij = delta(i) - delta(j);
      const std::complex<double> y = net.ykron(i, j);
      // For j == i the angle is zero and the term is e(i)^2 G(i,i), which no rotor movement
      // changes; the Jacobian can therefore skip it.
      pe(i) += net.e(i) * net.e(j) * (y.real() * std::cos(dij) + y.imag() * std::sin(dij));
    }
  }
  return pe;
}

Eigen::MatrixXd PowerAngleJacobian(const MachineNetwork& net, const Eigen::VectorXd& delta) {
  const int n = net.size();
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double dij = delta(i) - delta(j);
      const std::complex<double> y = net.ykron(i, j);
      k(i, j) = net.e(i) * net.e(j) * (y.real() * std::sin(dij) - y.imag() * std::cos(dij));
      // The diagonal is accumulated from the row's other entries. With two machines, e = 1, Y(0,1)
      // = j1 and equal angles, k(0,1) = -1 and k(0,0) = 1.
      k(i, i) -= k(i, j);
    }
  }
  return k;
}

}  // namespace kirvo
