#include "energy/clearing_estimate.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "energy/transient_energy.h"
#include "modes/machine_network.h"

namespace kirvo {
namespace {

std::string Format(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Stable when every root of M^-1 K but the rigid rotation's zero has a
// positive real part: the undamped motion about the equilibrium then
// oscillates (or, with transfer conductances, spirals) about it instead of
// leaving it.
bool IsStable(const MachineNetwork& net, const Eigen::VectorXd& delta) {
  const Eigen::MatrixXd k = PowerAngleJacobian(net, delta);
  const Eigen::MatrixXd a = net.m.cwiseInverse().asDiagonal() * k;
  const Eigen::EigenSolver<Eigen::MatrixXd> roots(a, false);
  if (roots.info() != Eigen::Success) return false;
  const Eigen::VectorXcd lambda = roots.eigenvalues();
  const double zero = 1e-9 * std::max(1.0, lambda.cwiseAbs().maxCoeff());
  int near_zero = 0;
  for (const std::complex<double>& l : lambda) {
    if (std::abs(l) <= zero) {
      ++near_zero;
    } else if (l.real() <= 0.0) {
      return false;
    }
  }
  return near_zero <= 1;
}

}  // namespace

EnergyEstimate EstimateClearingByEnergy(const MachineNetwork& post_fault,
                                        const Eigen::VectorXd& prefault_angles,
                                        const FaultOnTrajectory& trajectory,
                                        const EquilibriumOptions& newton) {
  EnergyEstimate estimate;
  if (post_fault.size() < 2) {
    estimate.missing = "se necesitan al menos dos maquinas";
    return estimate;
  }
  const EquilibriumResult sep = SolveEquilibrium(post_fault, prefault_angles, newton);
  estimate.equilibrium_converged = sep.converged;
  estimate.newton_iterations = sep.iterations;
  estimate.newton_mismatch = sep.mismatch;
  if (!sep.converged) {
    estimate.missing = "el metodo de Newton no converge al equilibrio estable de la red de "
                       "posfalla (" +
                       std::string(sep.singular ? "matriz singular tras " : "") +
                       std::to_string(sep.iterations) + " iteraciones, desbalance " +
                       Format("%.3g", sep.mismatch) + " pu)";
    return estimate;
  }
  if (!IsStable(post_fault, sep.delta)) {
    estimate.missing = "el equilibrio de la red de posfalla que halla el metodo de Newton no es "
                       "estable";
    return estimate;
  }
  const TransientEnergy energy(post_fault, sep.delta);
  estimate.equilibrium = energy.equilibrium();
  // A state that is not finite ends the usable trajectory.
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(trajectory.samples) && std::isfinite(trajectory.t(n)) &&
         trajectory.delta.col(n).allFinite() && trajectory.omega.col(n).allFinite()) {
    ++n;
  }
  if (n < 3) {
    estimate.missing = "la falla simulada tiene menos de dos pasos";
    return estimate;
  }

  // The exit point: the first sample that rose from the one before, is not
  // below the one after and is above the fault's start.  The first step of
  // a period leaves the angles where they were, and the prefault angles
  // differ from the post-fault equilibrium by roundings or more, so Vp may
  // stand still or fall at first; neither is an exit.
  // Vp is found sample by sample up to the one after the exit point: a
  // sustained fault runs far beyond it.
  std::vector<double> potential;
  potential.reserve(n);
  auto vp = [&](std::size_t k) {
    while (potential.size() <= k) {
      potential.push_back(energy.Potential(trajectory.delta.col(potential.size())));
    }
    return potential[k];
  };
  std::size_t peak = 0;
  for (std::size_t k = 1; k + 1 < n && peak == 0; ++k) {
    if (vp(k) > vp(k - 1) && vp(k) >= vp(k + 1) && vp(k) > vp(0)) peak = k;
  }
  if (peak == 0) {
    estimate.missing = "la energia potencial no alcanza un maximo durante la falla sostenida "
                       "(hasta t = " + Format("%.4f", trajectory.t(n - 1)) + " s)";
    return estimate;
  }
  // The parabola through the peak and its neighbours (equal intervals).
  const double y0 = potential[peak - 1], y1 = potential[peak], y2 = potential[peak + 1];
  const double curvature = y0 - 2.0 * y1 + y2;  // < 0 at a maximum
  const double h = trajectory.t(peak + 1) - trajectory.t(peak);
  double vcr = y1, exit = trajectory.t(peak);
  if (curvature < 0.0) {
    vcr = y1 - (y2 - y0) * (y2 - y0) / (8.0 * curvature);
    exit += h * (y0 - y2) / (2.0 * curvature);
  }
  estimate.critical_energy = vcr;
  estimate.exit_time = exit;

  // The first crossing of Vcr by the whole energy.
  auto total = [&](std::size_t k) { return energy.Kinetic(trajectory.omega.col(k)) + vp(k); };
  double previous = total(0);
  estimate.energy_at_fault = previous;
  if (previous >= vcr) {
    estimate.missing = "la energia al comenzar la falla ya alcanza el valor critico";
    return estimate;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const double v = total(k);
    if (v >= vcr) {
      const double t0 = trajectory.t(k - 1), t1 = trajectory.t(k);
      estimate.clearing_time = t0 + (t1 - t0) * (vcr - previous) / (v - previous);
      return estimate;
    }
    previous = v;
  }
  // V >= Vp, so V reaches Vcr by the exit point at the latest.
  estimate.missing = "la energia no alcanza el valor critico durante la falla sostenida";
  return estimate;
}

}  // namespace kirvo
