#include "modes/electromechanical_modes.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kirvo {
namespace {

constexpr double kRigidTolerance = 1e-6;  // relative spread of the rotor angles
constexpr double kZeroTolerance = 1e-7;   // relative to the largest |lambda|

// Whether the angle part of an eigenvector turns every rotor alike.
bool TurnsAllRotorsAlike(const Eigen::VectorXcd& angles) {
  const double largest = angles.cwiseAbs().maxCoeff();
  if (!(largest > 0.0)) return false;
  const std::complex<double> mean = angles.mean();
  return (angles.array() - mean).abs().maxCoeff() <= kRigidTolerance * largest;
}

}  // namespace

Eigen::MatrixXd SwingStateMatrix(const MachineNetwork& net) {
  const int n = net.size();
  const Eigen::MatrixXd k = PowerAngleJacobian(net, net.delta);
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(2 * n, 2 * n);
  a.topRightCorner(n, n).setIdentity();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a(n + i, j) = -k(i, j) / net.m(i);
    a(n + i, n + i) = -net.d(i) / net.m(i);
  }
  return a;
}

std::vector<ElectromechanicalMode> ElectromechanicalModes(const MachineNetwork& net) {
  const int n = net.size();
  const Eigen::MatrixXd a = SwingStateMatrix(net);
  if (!a.allFinite()) {
    throw std::invalid_argument(
        "la matriz de estado linealizada tiene valores no finitos (red reducida, tensiones "
        "internas o inercias)");
  }
  Eigen::EigenSolver<Eigen::MatrixXd> solver(a, true);
  if (solver.info() != Eigen::Success) {
    throw std::invalid_argument("el calculo de los valores propios no converge");
  }
  const Eigen::VectorXcd lambda = solver.eigenvalues();
  const Eigen::MatrixXcd v = solver.eigenvectors();
  // Left eigenvectors as the rows of V^-1, so that W(m,:) V(:,m) = 1.
  const Eigen::MatrixXcd w = v.fullPivLu().inverse();

  const double largest = lambda.cwiseAbs().maxCoeff();
  std::vector<ElectromechanicalMode> modes;
  for (int m = 0; m < 2 * n; ++m) {
    const std::complex<double> l = lambda(m);
    const bool negligible = std::abs(l) <= kZeroTolerance * largest;
    const bool zero = negligible || TurnsAllRotorsAlike(v.col(m).head(n));
    // One member of a complex pair stands for the mode; a zero mode keeps
    // both, so that the double root of undamped machines always shows twice.
    if (l.imag() < 0.0 && !zero) continue;
    ElectromechanicalMode mode;
    mode.eigenvalue = l.imag() < 0.0 && !zero ? std::conj(l) : l;
    mode.zero_mode = zero;
    if (!negligible) {
      mode.frequency_hz = std::abs(l.imag()) / (2.0 * std::numbers::pi);
      mode.damping_ratio = -l.real() / std::abs(l);
    }
    double top = 0.0;
    for (int i = 0; i < n; ++i) {
      const double p = std::abs(w(m, i) * v(i, m)) + std::abs(w(m, n + i) * v(n + i, m));
      mode.participation.push_back({i, p});
      top = std::max(top, p);
    }
    for (MachineParticipation& p : mode.participation) p.factor = top > 0.0 ? p.factor / top : 0.0;
    std::stable_sort(mode.participation.begin(), mode.participation.end(),
                     [](const MachineParticipation& x, const MachineParticipation& y) {
                       return x.factor > y.factor;
                     });
    modes.push_back(std::move(mode));
  }
  std::stable_sort(modes.begin(), modes.end(),
                   [](const ElectromechanicalMode& x, const ElectromechanicalMode& y) {
                     if (x.zero_mode != y.zero_mode) return y.zero_mode;
                     if (x.eigenvalue.imag() != y.eigenvalue.imag()) {
                       return x.eigenvalue.imag() > y.eigenvalue.imag();
                     }
                     return x.eigenvalue.real() > y.eigenvalue.real();
                   });
  return modes;
}

}  // namespace kirvo
