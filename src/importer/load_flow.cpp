/*
 * Finds the bus voltages at which the network carries the specified powers. The links are first
 * stamped into a dense matrix; the solver adds the bus shunts to its own copy, sets up starting
 * voltages and specified powers, and runs Newton passes. When reactive limits are enforced, the
 * buses found outside them change kind after a pass and another pass starts from the voltages just
 * reached, until no bus changes. A pass that fails to converge ends the solution with an
 * exception.
 */
#include "importer/load_flow.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "casedata/complex.h"  // kPi, the study's value of pi
#include "importer/import_error.h"
#include "network/branch_matrix.h"

namespace kirvo {
namespace {


// Outcome of one Newton call, which reports failure here and leaves the throwing to its caller. v
// is the last iterate even without convergence, and worst is a bus index, not a row of the
// mismatch vector. With both flags false, the pass ran out of iterations or its mismatch stopped
// being finite.
struct Pass {
  std::vector<std::complex<double>> v;
  int iterations = 0;
  double mismatch = 0.0;
  int worst = 0;
  bool converged = false;
  bool singular = false;  // the Jacobian could not be solved
};

// One Newton-Raphson solution for fixed bus kinds.
Pass Newton(const Eigen::MatrixXcd& y, const std::vector<BusKind>& kind,
            const std::vector<std::complex<double>>& s_spec, std::vector<std::complex<double>> v,
            const LoadFlowOptions& options) {
  const int n = static_cast<int>(v.size());
  std::vector<int> pvpq, pq;
  for (int i = 0; i < n; ++i) {
    if (kind[static_cast<std::size_t>(i)] != BusKind::kReference) pvpq.push_back(i);
    if (kind[static_cast<std::size_t>(i)] == BusKind::kPQ) pq.push_back(i);
  }
  // Unknowns and equations share one layout: first the npvpq angles against real power, then the
  // npq magnitudes against reactive power, which keeps the Jacobian square. One reference, two PV
  // and three PQ buses give 5 + 3 = 8.
  const int npvpq = static_cast<int>(pvpq.size()), npq = static_cast<int>(pq.size());
  Eigen::VectorXcd vv(n);
  Pass pass;
  for (int it = 0;; ++it) {
    for (int i = 0; i < n; ++i) vv(i) = v[static_cast<std::size_t>(i)];
    const Eigen::VectorXcd current = y * vv;
    Eigen::VectorXd f(npvpq + npq);
    pass.mismatch = 0.0;
    for (int k = 0; k < npvpq + npq; ++k) {
      const int i = k < npvpq ? pvpq[static_cast<std::size_t>(k)]
                              : pq[static_cast<std::size_t>(k - npvpq)];
      const std::complex<double> mis =
          vv(i) * std::conj(current(i)) - s_spec[static_cast<std::size_t>(i)];
      f(k) = k < npvpq ? mis.real() : mis.imag();
      // A mismatch that is not a number counts as the largest there is.
      const double size = std::isnan(f(k)) ? HUGE_VAL : std::abs(f(k));
      // Comparisons with a NaN are false, so a raw NaN would leave the maximum untouched and could
      // pass for convergence. As HUGE_VAL it wins here and stops the loop at the isfinite test.
      if (size > pass.mismatch) {
        pass.mismatch = size;
        pass.worst = i;
      }
    }
    pass.iterations = it;
    // Tested before any step is taken, so a start that already fits returns with 0 iterations, and
    // the result of the last permitted step is still judged.
    if (pass.mismatch < options.tolerance) {
      pass.converged = true;
      break;
    }
    if (it == options.max_iterations || !std::isfinite(pass.mismatch)) break;

    // dS/dtheta and dS/d|V| (MATPOWER's dSbus_dV in polar form).
    Eigen::VectorXcd unit(n);
    for (int i = 0; i < n; ++i) unit(i) = vv(i) / std::abs(vv(i));
    const Eigen::MatrixXcd ds_dva =
        std::complex<double>(0, 1) * vv.asDiagonal() *
        (Eigen::MatrixXcd(current.asDiagonal()) - y * vv.asDiagonal()).conjugate();
    const Eigen::MatrixXcd ds_dvm =
        vv.asDiagonal() * (y * unit.asDiagonal()).conjugate() +
        Eigen::MatrixXcd(current.conjugate().asDiagonal()) * unit.asDiagonal();
    Eigen::MatrixXd j(npvpq + npq, npvpq + npq);
    for (int r = 0; r < npvpq + npq; ++r) {
      const int i = r < npvpq ? pvpq[static_cast<std::size_t>(r)]
                              : pq[static_cast<std::size_t>(r - npvpq)];
      for (int col = 0; col < npvpq + npq; ++col) {
        const std::complex<double> d = col < npvpq
                                           ? ds_dva(i, pvpq[static_cast<std::size_t>(col)])
                                           : ds_dvm(i, pq[static_cast<std::size_t>(col - npvpq)]);
        j(r, col) = r < npvpq ? d.real() : d.imag();
      }
    }
    const Eigen::VectorXd dx = j.partialPivLu().solve(-f);
    // The partial-pivot LU does not report a singular matrix; a zero pivot shows up only as
    // infinities or NaN in the solution.
    if (!dx.allFinite()) {
      pass.singular = true;
      break;
    }
    for (int k = 0; k < npvpq; ++k) {
      const int i = pvpq[static_cast<std::size_t>(k)];
      // A pure rotation, so a PV bus keeps its set magnitude.
      v[static_cast<std::size_t>(i)] *= std::polar(1.0, dx(k));
    }
    for (int k = 0; k < npq; ++k) {
      const int i = pq[static_cast<std::size_t>(k)];
      // Direction after the rotation above, so the magnitude step lies along the new angle: from
      // 1.0 at angle 0, steps of 0.1 rad and -0.02 give 0.98 at 0.1 rad.
      const std::complex<double> u = v[static_cast<std::size_t>(i)] /
                                     std::abs(v[static_cast<std::size_t>(i)]);
      v[static_cast<std::size_t>(i)] += u * dx(npvpq + k);
    }
  }
  pass.v = v;
  return pass;
}

}  // namespace

Eigen::MatrixXcd StudyNetworkMatrix(const ImportedCase& c) {
  const int nb = static_cast<int>(c.buses.size());
  std::vector<BranchRecord> branches;
  branches.reserve(c.links.size());
  for (const ImportedLink& l : c.links) {
    // Branch records number the buses from 1, the case from 0.
    branches.push_back({.transformer = l.transformer, .from = l.f + 1, .to = l.t + 1, .r = l.r,
                        .x = l.x, .g_or_n1 = l.g_or_n1, .b_or_n2 = l.b_or_n2, .phi = l.phi});
  }
  const std::vector<ComplexD> stamped = BranchAdmittanceMatrix(nb, branches);
  Eigen::MatrixXcd y(nb, nb);
  for (int j = 0; j < nb; ++j) {
    for (int i = 0; i < nb; ++i) {
      // The stamped matrix is stored by columns: with nb = 3, row 1 of column 2 is element 1 + 2 *
      // 3 = 7.
      const ComplexD e = stamped[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) *
                                                                   static_cast<std::size_t>(nb)];
      y(i, j) = {e.re, e.im};
    }
  }
  return y;
}

LoadFlowResult SolveLoadFlow(const ImportedCase& c, const Eigen::MatrixXcd& network,
                             const LoadFlowOptions& options) {
  const std::size_t n = c.buses.size();
  // A copy, because the shunts go on this diagonal only; the caller's matrix stays without them.
  Eigen::MatrixXcd y = network;
  std::vector<BusKind> kind(n);
  std::vector<std::complex<double>> s_spec(n), v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ImportedBus& b = c.buses[i];
    const auto k = static_cast<Eigen::Index>(i);
    y(k, k) += std::complex<double>(b.gs, b.bs);
    kind[i] = b.kind;
    // Newton reads neither part at the reference bus, and at a PV bus only the real one until the
    // bus is turned PQ.
    s_spec[i] = {b.pg - b.pd, b.qg - b.qd};
    // A flat start: the solution owes nothing to the one the case stores,
    // except the angle of the reference bus, which it keeps, as MATPOWER
    // does (in the study's degrees, so that it is written as it was read).
    v[i] = b.kind == BusKind::kPQ ? 1.0 : b.v_set;
    if (b.kind == BusKind::kReference) v[i] *= std::polar(1.0, b.va_degrees * kPi / 180.0);
  }
  LoadFlowResult result;
  for (;;) {
    Pass pass = Newton(y, kind, s_spec, v, options);
    result.iterations += pass.iterations;
    result.mismatch = pass.mismatch;
    result.worst_bus = pass.worst;
    v = pass.v;
    if (!pass.converged) {
      char text[240];
      const long bus = c.buses[static_cast<std::size_t>(pass.worst)].number;
      if (pass.singular) {
        // The failed step was not counted, hence the + 1: a singular matrix after 3 completed
        // steps is reported as iteration 4.
        std::snprintf(text, sizeof text,
                      "el flujo de carga no converge: la matriz jacobiana es singular en la "
                      "iteracion %d (desbalance maximo %.3e pu en la barra %ld)",
                      result.iterations + 1, pass.mismatch, bus);
      } else {
        std::snprintf(text, sizeof text,
                      "el flujo de carga no converge: %d iteraciones, desbalance maximo %.3e pu "
                      "en la barra %ld",
                      result.iterations, pass.mismatch, bus);
      }
      throw ImportError(kExitIoFailure, c.file + ": " + text);
    }
    if (!options.enforce_q_limits) break;
    bool changed = false;
    Eigen::VectorXcd vv(static_cast<Eigen::Index>(n));
    for (std::size_t i = 0; i < n; ++i) vv(static_cast<Eigen::Index>(i)) = v[i];
    const Eigen::VectorXcd current = y * vv;
    for (std::size_t i = 0; i < n; ++i) {
      // A bus turned PQ is not turned back, so each further pass has fewer PV buses and the outer
      // loop must end.
      if (kind[i] != BusKind::kPV) continue;
      const ImportedBus& b = c.buses[i];
      const double qg = (v[i] * std::conj(current(static_cast<Eigen::Index>(i)))).imag() + b.qd;
      if (qg > b.qmax || qg < b.qmin) {
        kind[i] = BusKind::kPQ;
        // The limit applies to generation, while the specified power is net of load: with qmax =
        // 0.5 and qd = 0.2, a bus asking for 0.62 is held at 0.3.
        s_spec[i].imag((qg > b.qmax ? b.qmax : b.qmin) - b.qd);
        result.held_at_limit.push_back(static_cast<int>(i));
        changed = true;
      }
    }
    if (!changed) break;
  }
  result.v = v;
  result.converged = true;
  return result;
}

}  // namespace kirvo
