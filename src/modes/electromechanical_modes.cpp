#include "modes/electromechanical_modes.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "units/study_units.h"

namespace kirvo {
namespace {

[[noreturn]] void Refuse(std::string reason) {
  throw StudyStopped{StudyStopped::Kind::kRefused, std::move(reason)};
}

// An eigenvalue this small against the largest one is a root at zero.
constexpr double kZeroTolerance = 1e-7;
// D/M counts as the same for every machine to this relative spread.
constexpr double kSameRatioTolerance = 1e-9;

// How far the angle part of an eigenvector is from turning every rotor
// alike: the largest deviation from the mean over the largest component.
double SpreadFromRigid(const Eigen::VectorXcd& angles) {
  const double largest = angles.cwiseAbs().maxCoeff();
  if (!(largest > 0.0)) return std::numeric_limits<double>::infinity();
  const std::complex<double> mean = angles.mean();
  return (angles.array() - mean).abs().maxCoeff() / largest;
}

// The eigenvalues of the rigid rotation: 0 always, and -D/M as well when
// D/M is the same for every machine (a second 0 without damping).
std::vector<double> RigidRotationRoots(const MachineNetwork& net) {
  std::vector<double> roots{0.0};
  const Eigen::ArrayXd ratio = net.d.array() / net.m.array();
  const double high = ratio.maxCoeff();
  const double low = ratio.minCoeff();
  if (high - low <= kSameRatioTolerance * std::max(std::fabs(high), std::fabs(low))) {
    roots.push_back(-ratio.mean());
  }
  return roots;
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
  if (n == 0) Refuse("el caso no tiene maquinas");
  const Eigen::MatrixXd a = SwingStateMatrix(net);
  if (!a.allFinite()) {
    Refuse("la matriz de estado linealizada tiene valores no finitos (red reducida, tensiones "
           "internas o inercias)");
  }
  Eigen::EigenSolver<Eigen::MatrixXd> solver(a, true);
  if (solver.info() != Eigen::Success) {
    Refuse("el calculo de los valores propios no converge");
  }
  const Eigen::VectorXcd lambda = solver.eigenvalues();
  const Eigen::MatrixXcd v = solver.eigenvectors();
  // Left eigenvectors as the rows of V^-1, so that W(m,:) V(:,m) = 1.
  const Eigen::MatrixXcd w = v.fullPivLu().inverse();

  const double largest = lambda.cwiseAbs().maxCoeff();
  const double negligible = kZeroTolerance * largest;

  // Each root of the rigid rotation claims one eigenvalue: among those that
  // lie within the zero tolerance of it, the one whose eigenvector is the
  // most rigid (several roots at zero when a machine is cut off from the
  // others, e.g. by a fault at its terminals); otherwise the nearest.
  std::vector<bool> zero(2 * n, false);
  for (double root : RigidRotationRoots(net)) {
    int best = -1;
    double best_distance = 0.0;
    double best_spread = 0.0;
    for (int m = 0; m < 2 * n; ++m) {
      if (zero[m]) continue;
      const double distance = std::abs(lambda(m) - root);
      const double spread = SpreadFromRigid(v.col(m).head(n));
      const bool better =
          best < 0 ||
          (distance <= negligible && best_distance <= negligible ? spread < best_spread
                                                                  : distance < best_distance);
      if (better) {
        best = m;
        best_distance = distance;
        best_spread = spread;
      }
    }
    zero[best] = true;
  }

  std::vector<ElectromechanicalMode> modes;
  for (int m = 0; m < 2 * n; ++m) {
    const std::complex<double> l = lambda(m);
    // One member of a complex pair stands for the mode; a zero mode keeps
    // its own member, so that the double root of undamped machines always
    // shows twice however the solver splits it.
    if (l.imag() < 0.0 && !zero[m]) continue;
    ElectromechanicalMode mode;
    mode.eigenvalue = l;
    mode.zero_mode = zero[m];
    if (std::abs(l) > negligible) {
      mode.frequency_hz = std::abs(l.imag()) / (2.0 * std::numbers::pi);
      mode.damping_ratio = -l.real() / std::abs(l);
    }
    double top = 0.0;
    for (int i = 0; i < n; ++i) {
      const double p = std::abs(w(m, i) * v(i, m)) + std::abs(w(m, n + i) * v(n + i, m));
      mode.participation.push_back({i, p});
      top = std::max(top, p);
    }
    if (!(top > 0.0) || !std::isfinite(top)) {
      // No left eigenvector apart from this one (a defective root, V
      // singular): the machines' share of the mode shape instead.
      top = 0.0;
      for (int i = 0; i < n; ++i) {
        const double p = std::abs(v(i, m)) + std::abs(v(n + i, m));
        mode.participation[i].factor = p;
        top = std::max(top, p);
      }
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
