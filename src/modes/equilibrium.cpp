/*
 * Finds the angles at which no machine accelerates relative to the centre of inertia, by Newton
 * steps that end on convergence, a non-finite value, a singular matrix or the step limit.
 */
#include "modes/equilibrium.h"

#include <cmath>

namespace kirvo {

// With m = (2, 6) and accelerating powers (0.3, 0.1), the common part is 0.4 / 8 = 0.05 per unit
// of m, which leaves (0.2, -0.2), summing to zero.
Eigen::VectorXd CentreOfInertiaMismatch(const MachineNetwork& net, const Eigen::VectorXd& delta) {
  const Eigen::VectorXd accelerating = net.pmec - ElectricalPowers(net, delta);
  return accelerating - net.m * (accelerating.sum() / net.m.sum());
}

EquilibriumResult SolveEquilibrium(const MachineNetwork& net, const Eigen::VectorXd& start,
                                   const EquilibriumOptions& options) {
  const int n = net.size();
  const double total = net.m.sum();
  const double centre = net.m.dot(start);
  EquilibriumResult result;
  result.delta = start;
  for (;;) {
    const Eigen::VectorXd f = CentreOfInertiaMismatch(net, result.delta);
    result.mismatch = f.cwiseAbs().maxCoeff();
    if (!std::isfinite(result.mismatch) || !result.delta.allFinite()) return result;
    if (result.mismatch < options.tolerance) {
      result.converged = true;
      return result;
    }
    // Comes after the convergence test, so the result of the last allowed step is still judged.
    if (result.iterations == options.max_iterations) return result;

    const Eigen::MatrixXd k = PowerAngleJacobian(net, result.delta);
    // Each column here sums to zero, so the matrix is singular until its last row is replaced.
    Eigen::MatrixXd jacobian = -k + (net.m / total) * k.colwise().sum();
    Eigen::VectorXd residual = -f;
    if (n > 0) {
      // The last equation gives way to the angle of the centre of inertia.
      jacobian.row(n - 1) = net.m.transpose();
      residual(n - 1) = centre - net.m.dot(result.delta);
    }
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(jacobian);
    if (!lu.isInvertible()) {
      result.singular = true;
      return result;
    }
    result.delta += lu.solve(residual);
    ++result.iterations;
  }
}

}  // namespace kirvo
