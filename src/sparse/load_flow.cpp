/*
 * Finds the node voltages whose injections match the scheduled generation and load, then works out
 * from them what the generators deliver. SolveLoadFlow numbers the unknowns, tests the stored
 * voltages to pick a start, lets Iterate update the voltages in place, and then dispatches the
 * generators and measures the distance from the case. The steps share the node numbering of
 * EnergizedPart, which ybus and the voltage vectors must follow too, while FlowEquations maps
 * nodes to rows and columns. Powers are divided by base_mva on entry, so the iteration runs in per
 * unit and radians.
 */
#include "sparse/load_flow.h"

#include <cmath>
#include <numbers>
#include <string>

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include "sparse/sparse_error.h"

namespace kirvo {

using Complex = std::complex<double>;

// Walks Ybus by columns: v[k] stays fixed while its products are scattered over the rows of column
// k, so an entry of current is complete only after the last column. v needs a value for each of
// the p.n nodes. The mismatch, the Jacobian and the dispatch all build their injections on this
// result.
std::vector<Complex> NodeCurrents(const BusAdmittance& ybus, const std::vector<Complex>& v) {
  const SparsePattern& p = ybus.layout.pattern;
  std::vector<Complex> current(static_cast<std::size_t>(p.n), Complex(0.0));
  for (int k = 0; k < p.n; ++k) {
    for (int s = p.column_start[k]; s < p.column_start[k + 1]; ++s) {
      current[p.row_index[s]] += ybus.values[s] * v[k];
    }
  }
  return current;
}

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The equations and unknowns of the flow: a node's angle is unknown at
// PV and PQ buses (column theta[node]), its magnitude at PQ buses
// (column np + magnitude[node]); the equations have the same numbering.
struct FlowEquations {
  // Kinds reference, PQ, PV give theta = {-1, 0, 1} and magnitude = {-1, 0, -1}, so np = 2, nq = 1
  // and the reactive equation of node 1 is row 2 + 0 = 2.
  std::vector<int> theta, magnitude;  // per node, -1 when held
  int np = 0, nq = 0;
  std::vector<Complex> specified;     // Sspec per node, pu
  int size() const { return np + nq; }
};

FlowEquations SetUpEquations(const NetworkModel& model, const EnergizedPart& part) {
  const int n = part.node_count();
  FlowEquations e{.theta = std::vector<int>(n, -1), .magnitude = std::vector<int>(n, -1),
                  .np = 0, .nq = 0, .specified = std::vector<Complex>(n, Complex(0.0))};
  for (int node = 0; node < n; ++node) {
    if (part.kind[node] != BusType::kReference) e.theta[node] = e.np++;
  }
  // Magnitude indices start again at 0, and np must be added wherever one serves as a row or
  // column.
  for (int node = 0; node < n; ++node) {
    if (part.kind[node] == BusType::kPQ) e.magnitude[node] = e.nq++;
  }
  // Generators on one node add up. Those at PQ buses count too, which holds them at their
  // scheduled reactive power.
  for (std::size_t g = 0; g < part.generators.size(); ++g) {
    const NetworkGenerator& gen = model.generators[part.generators[g]];
    e.specified[part.generator_node[g]] += Complex(gen.pg, gen.qg) / model.base_mva;
  }
  for (int node = 0; node < n; ++node) {
    const NetworkBus& bus = model.buses[part.node_bus[node]];
    e.specified[node] -= Complex(bus.pd, bus.qd) / model.base_mva;
  }
  return e;
}

struct Mismatch {
  Eigen::VectorXd f;
  double largest = 0.0;
  int node = 0;  // where the largest is
};

Mismatch EvaluateMismatch(const FlowEquations& e, const BusAdmittance& ybus,
                          const std::vector<Complex>& v) {
  const std::vector<Complex> current = NodeCurrents(ybus, v);
  Mismatch m{.f = Eigen::VectorXd::Zero(e.size()), .largest = 0.0, .node = 0};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Complex d = v[i] * std::conj(current[i]) - e.specified[i];
    const auto note = [&](int row, double value) {
      m.f(row) = value;
      // The strict comparison keeps the first of equal mismatches, the real part of a node before
      // its imaginary part.
      if (std::abs(value) > m.largest) {
        m.largest = std::abs(value);
        m.node = static_cast<int>(i);
      }
    };
    // A slack has neither row and a PV bus has no reactive one, so the power those buses are free
    // to take never counts as a mismatch.
    if (e.theta[i] >= 0) note(e.theta[i], d.real());
    if (e.magnitude[i] >= 0) note(e.np + e.magnitude[i], d.imag());
  }
  return m;
}

// The real Jacobian at v, element by element over the pattern of Ybus
// (which holds every diagonal), so its pattern is the same at every step.
Eigen::SparseMatrix<double> AssembleJacobian(const FlowEquations& e, const BusAdmittance& ybus,
                                             const std::vector<Complex>& v) {
  const SparsePattern& p = ybus.layout.pattern;
  const std::vector<Complex> current = NodeCurrents(ybus, v);
  std::vector<Eigen::Triplet<double>> entries;
  // A stored admittance gives at most four real entries: an active and a reactive row, each
  // against an angle and a magnitude column.
  entries.reserve(4 * static_cast<std::size_t>(p.slot_count()));
  for (int k = 0; k < p.n; ++k) {
    // Changing |V_k| moves V_k along its own direction, so the magnitude derivative needs this
    // unit vector, and |V_k| must not be zero.
    const Complex unit_k = v[k] / std::abs(v[k]);
    for (int s = p.column_start[k]; s < p.column_start[k + 1]; ++s) {
      const int i = p.row_index[s];
      const Complex yv = ybus.values[s] * v[k];
      Complex d_theta = Complex(0.0, -1.0) * v[i] * std::conj(yv);
      Complex d_magnitude = v[i] * std::conj(ybus.values[s] * unit_k);
      // On the diagonal V_i appears both as the factor in front and inside the current, so the
      // product rule adds a second term to each derivative.
      if (i == k) {
        d_theta += Complex(0.0, 1.0) * v[i] * std::conj(current[i]);
        d_magnitude += std::conj(current[i]) * unit_k;
      }
      const int p_row = e.theta[i], q_row = e.magnitude[i];
      const int t_col = e.theta[k], m_col = e.magnitude[k];
      // Entries are added whatever their value, zeros included. Skipping zeros would let the
      // pattern change between steps, and Iterate analyses it just once.
      if (p_row >= 0 && t_col >= 0) entries.emplace_back(p_row, t_col, d_theta.real());
      if (p_row >= 0 && m_col >= 0) entries.emplace_back(p_row, e.np + m_col, d_magnitude.real());
      if (q_row >= 0 && t_col >= 0) entries.emplace_back(e.np + q_row, t_col, d_theta.imag());
      if (q_row >= 0 && m_col >= 0) {
        entries.emplace_back(e.np + q_row, e.np + m_col, d_magnitude.imag());
      }
    }
  }
  Eigen::SparseMatrix<double> j(e.size(), e.size());
  j.setFromTriplets(entries.begin(), entries.end());
  return j;
}

// The voltages to start from, and the magnitudes PV and slack buses hold.
std::vector<Complex> StartingVoltages(const NetworkModel& model, const EnergizedPart& part,
                                      VoltageStart start) {
  std::vector<double> vm(part.node_bus.size());
  for (int node = 0; node < part.node_count(); ++node) {
    vm[node] = model.buses[part.node_bus[node]].vm;
  }
  if (start == VoltageStart::kGeneratorSetpoints) {
    // The first generator of each PV or slack bus, in case order.
    std::vector<bool> set(vm.size(), false);
    for (std::size_t g = 0; g < part.generators.size(); ++g) {
      const int node = part.generator_node[g];
      // A generator at a PQ bus sets no voltage, and later generators of a bus are passed over:
      // with setpoints 1.02 and 1.04 on one PV bus, it holds 1.02.
      if (part.kind[node] == BusType::kPQ || set[node]) continue;
      vm[node] = model.generators[part.generators[g]].vg;
      set[node] = true;
    }
  }
  std::vector<Complex> v;
  for (int node = 0; node < part.node_count(); ++node) {
    // The angle is the stored one under either start; only the magnitudes differ.
    v.push_back(std::polar(vm[node], model.buses[part.node_bus[node]].va * kDegree));
  }
  return v;
}

// Translates the node of the largest mismatch back through node_bus to the case's bus number,
// since node numbers mean nothing to a reader of the case file.
[[noreturn]] void RefuseUnconverged(const NetworkModel& model, const EnergizedPart& part,
                                    int iterations, const Mismatch& m) {
  throw SparseError(SparseErrorKind::kNotConverged,
                    model.name + ": el flujo de carga no converge en " +
                        std::to_string(iterations) + " iteraciones; desbalance mayor " +
                        SparseNumber(m.largest) + " pu en la barra " +
                        std::to_string(model.buses[part.node_bus[m.node]].number));
}

// Newton's steps from v until the tolerance; returns the last mismatch.
Mismatch Iterate(const NetworkModel& model, const EnergizedPart& part, const FlowEquations& e,
                 const BusAdmittance& ybus, const LoadFlowOptions& options,
                 std::vector<Complex>& v, int& iterations) {
  // The iteration keeps its own polar copy because the unknowns are angles and magnitudes. Held
  // values stay exactly as they started instead of drifting through repeated conversion from
  // complex form.
  std::vector<double> theta, magnitude;
  for (const Complex& x : v) {
    theta.push_back(std::arg(x));
    magnitude.push_back(std::abs(x));
  }
  Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> lu;
  Mismatch m = EvaluateMismatch(e, ybus, v);
  // m belongs to the current v at each pass. A start already within the tolerance takes no step,
  // and with max_iterations = 20 the result of the twentieth step is still tested before the
  // refusal.
  for (iterations = 0; m.largest >= options.tolerance; ++iterations) {
    if (iterations == options.max_iterations) RefuseUnconverged(model, part, iterations, m);
    const Eigen::SparseMatrix<double> j = AssembleJacobian(e, ybus, v);
    // The column ordering and symbolic analysis live in lu and serve all later factorizations, so
    // lu must outlive the loop body and this call must precede the first factorize.
    if (iterations == 0) lu.analyzePattern(j);
    lu.factorize(j);
    if (lu.info() != Eigen::Success) {
      throw SparseError(SparseErrorKind::kSingularNetwork,
                        model.name + ": el jacobiano del flujo de carga es singular");
    }
    const Eigen::VectorXd dx = lu.solve(-m.f);
    // dx has the numbering of the unknowns, so the same indices that place rows in f pick the
    // corrections. v is rebuilt here, before the next mismatch reads it.
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (e.theta[i] >= 0) theta[i] += dx(e.theta[i]);
      if (e.magnitude[i] >= 0) magnitude[i] += dx(e.np + e.magnitude[i]);
      v[i] = std::polar(magnitude[i], theta[i]);
    }
    m = EvaluateMismatch(e, ybus, v);
  }
  return m;
}

// Per node, the indices into part.generators of its generators, in case order.
std::vector<std::vector<int>> GeneratorsAtNodes(const EnergizedPart& part) {
  std::vector<std::vector<int>> at(part.node_bus.size());
  for (std::size_t g = 0; g < part.generators.size(); ++g) {
    at[part.generator_node[g]].push_back(static_cast<int>(g));
  }
  return at;
}

// The generators' Q at PV and slack buses and the slack's first PG.
void DispatchGenerators(const NetworkModel& model, const EnergizedPart& part,
                        const BusAdmittance& ybus, LoadFlowSolution& s) {
  const double base = model.base_mva;
  // Appending makes s.pg and s.qg parallel to part.generators, the indexing that GeneratorsAtNodes
  // also uses; both must be empty on entry. Generators at PQ buses keep these case values.
  for (int g : part.generators) {
    s.pg.push_back(model.generators[g].pg / base);
    s.qg.push_back(model.generators[g].qg / base);
  }
  const std::vector<Complex> current = NodeCurrents(ybus, s.v);
  const std::vector<std::vector<int>> at = GeneratorsAtNodes(part);
  for (int node = 0; node < part.node_count(); ++node) {
    if (part.kind[node] == BusType::kPQ) continue;
    const NetworkBus& bus = model.buses[part.node_bus[node]];
    const Complex injected = s.v[node] * std::conj(current[node]);
    const double q = injected.imag() + bus.qd / base;
    // The size is not zero: a node is PV or reference only when an in-service generator stands on
    // it.
    const double equal_share = q / static_cast<double>(at[node].size());
    // An infinite limit ("none") stands at +-M, M the bus's sum over its
    // generators of the equal share and the finite limits, in magnitude.
    double m = 0.0;
    // For q = 0.4 with one unlimited generator and one limited to +-0.1, the equal share is 0.2
    // and m = 0.2 + 0.2 + 0.1 + 0.1 = 0.6.
    for (int g : at[node]) {
      const NetworkGenerator& gen = model.generators[part.generators[g]];
      m += std::abs(equal_share);
      if (std::isfinite(gen.qmax)) m += std::abs(gen.qmax / base);
      if (std::isfinite(gen.qmin)) m += std::abs(gen.qmin / base);
    }
    auto limit = [m, base](double mvar) {  // MVAr
      return std::isfinite(mvar) ? mvar : std::copysign(m * base, mvar);
    };
    double qmin = 0.0, qmax = 0.0;
    for (int g : at[node]) {
      qmin += limit(model.generators[part.generators[g]].qmin) / base;
      qmax += limit(model.generators[part.generators[g]].qmax) / base;
    }
    for (int g : at[node]) {
      const NetworkGenerator& gen = model.generators[part.generators[g]];
      const double low = limit(gen.qmin), high = limit(gen.qmax);
      // Each generator sits at the same fraction of its own range, so the shares add up to q.
      // Ranges 0 to 0.3 and 0 to 0.1 with q = 0.2 give 0.2 * 0.3 / 0.4 = 0.15 and 0.05. The
      // equality test avoids a division by zero.
      s.qg[g] = qmax == qmin ? equal_share
                             : low / base + (q - qmin) * (high - low) / base / (qmax - qmin);
    }
    if (part.kind[node] != BusType::kReference) continue;
    // The other generators keep their scheduled power and the first closes the balance: an
    // injection of 0.9 with load 0.3 and others at 0.5 leaves it 0.7.
    double others = 0.0;
    for (std::size_t k = 1; k < at[node].size(); ++k) others += s.pg[at[node][k]];
    s.pg[at[node][0]] = injected.real() + bus.pd / base - others;
  }
}

void MeasureVoltageChanges(const NetworkModel& model, const EnergizedPart& part,
                           LoadFlowSolution& s) {
  for (int node = 0; node < part.node_count(); ++node) {
    const NetworkBus& bus = model.buses[part.node_bus[node]];
    // Magnitudes are compared directly, but the angle is read from the solution rotated back by
    // the stored angle: stored 179 and solved -179 degrees differ by 2, not 358.
    const double dvm = std::abs(std::abs(s.v[node]) - bus.vm);
    // The angle difference taken on the circle, in (-180, 180].
    const double dva =
        std::abs(std::arg(s.v[node] * std::polar(1.0, -bus.va * kDegree))) / kDegree;
    // The first bus wins a tie, and the bus number stays 0 when nothing moved.
    if (dvm > s.largest_vm_change) {
      s.largest_vm_change = dvm;
      s.vm_change_bus = bus.number;
    }
    if (dva > s.largest_va_change) {
      s.largest_va_change = dva;
      s.va_change_bus = bus.number;
    }
  }
}

}  // namespace

LoadFlowSolution SolveLoadFlow(const NetworkModel& model, const EnergizedPart& part,
                               const BusAdmittance& ybus, const LoadFlowOptions& options) {
  const FlowEquations e = SetUpEquations(model, part);
  LoadFlowSolution s;
  s.v = StartingVoltages(model, part, VoltageStart::kStoredPoint);
  s.stored_mismatch = EvaluateMismatch(e, ybus, s.v).largest;
  // The choice is made once, before any step. A mismatch equal to the threshold already counts as
  // unsolved and brings in the generator setpoints.
  if (!(s.stored_mismatch < options.stored_point_mismatch)) {
    s.start = VoltageStart::kGeneratorSetpoints;
    s.v = StartingVoltages(model, part, s.start);
  }
  // Iterate overwrites s.v and s.iterations, and the two calls after it read the converged s.v, so
  // they cannot move ahead of it.
  s.mismatch = Iterate(model, part, e, ybus, options, s.v, s.iterations).largest;
  DispatchGenerators(model, part, ybus, s);
  MeasureVoltageChanges(model, part, s);
  return s;
}

}  // namespace kirvo
