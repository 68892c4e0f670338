// The sparse load flow: every bus's power balance checked afterwards on a
// dense Ybus formed in the test from the case's rows, the held voltages,
// and the generators' shares of their buses' powers derived in the test.
#include "sparse/load_flow.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "casedata/case_reader.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_error.h"
#include "sparse_fixture.h"

namespace kirvo {
namespace {

using Complex = std::complex<double>;
constexpr double kDegree = std::numbers::pi / 180.0;

struct Solved {
  NetworkModel model;
  EnergizedPart part;
  LoadFlowSolution flow;
};

Solved Solve(NetworkModel model) {
  Solved s{.model = std::move(model), .part = {}, .flow = {}};
  s.part = SelectEnergizedPart(s.model);
  s.flow = SolveLoadFlow(s.model, s.part, BuildBusAdmittance(s.model, s.part));
  return s;
}

// Generation less load less what the network takes, at every bus, with the
// dispatched PG and QG: zero everywhere, slack and PV buses included.
void ExpectBalancedEverywhere(const Solved& s, const Eigen::MatrixXcd& y, double tolerance) {
  const int n = s.part.node_count();
  Eigen::VectorXcd v(n);
  for (int i = 0; i < n; ++i) v(i) = s.flow.v[i];
  const Eigen::VectorXcd current = y * v;
  std::vector<Complex> balance(n);
  for (std::size_t g = 0; g < s.part.generators.size(); ++g) {
    balance[s.part.generator_node[g]] += Complex(s.flow.pg[g], s.flow.qg[g]);
  }
  for (int i = 0; i < n; ++i) {
    const NetworkBus& bus = s.model.buses[s.part.node_bus[i]];
    balance[i] -= Complex(bus.pd, bus.qd) / s.model.base_mva + v(i) * std::conj(current(i));
    EXPECT_LT(std::abs(balance[i]), tolerance) << "bus " << bus.number;
  }
}

TEST(LoadFlow, Case9StartsFromTheSetpointsAndBalancesEveryBus) {
  const MatpowerCase mpc = testing::ExampleCase("case9");
  const Solved s = Solve(NetworkOfMatpowerCase(mpc));
  // case9.m stores a flat start (VM 1, VA 0): far from a solution.
  EXPECT_EQ(s.flow.start, VoltageStart::kGeneratorSetpoints);
  EXPECT_GT(s.flow.stored_mismatch, 1e-2);
  EXPECT_LT(s.flow.mismatch, 1e-10);
  ExpectBalancedEverywhere(s, testing::DenseYbus(mpc), 1e-9);
  // Generator buses at VG; the slack keeps its angle and PV buses their PG.
  for (std::size_t g = 0; g < s.part.generators.size(); ++g) {
    const NetworkGenerator& gen = s.model.generators[s.part.generators[g]];
    EXPECT_NEAR(std::abs(s.flow.v[s.part.generator_node[g]]), gen.vg, 1e-15);
    if (s.part.kind[s.part.generator_node[g]] == BusType::kPV) {
      EXPECT_EQ(s.flow.pg[g], gen.pg / s.model.base_mva);
    }
  }
  EXPECT_EQ(std::arg(s.flow.v[0]), 0.0);
}

// The importer's own load flow of the same case (dense, on the network's
// single-precision values) wrote CASE9.EST's voltages: V with 7 digits,
// TH with 6.  The two solutions agree to those digits.
TEST(LoadFlow, Case9AgreesWithTheVoltagesTheImporterWrote) {
  const Solved s = Solve(NetworkOfMatpowerCase(testing::ExampleCase("case9")));
  const CaseDescription written = ReadCaseFromText(
      testing::ReadRepositoryFile("examples/CASE9.EST"), "case file 'CASE9.EST'");
  ASSERT_EQ(written.buses.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(std::abs(s.flow.v[i]), written.buses[i].v, 1e-6) << written.buses[i].name;
    EXPECT_NEAR(std::arg(s.flow.v[i]) / kDegree, written.buses[i].th, 1e-5)
        << written.buses[i].name;
  }
}

// case39.m stores its solution with 8 digits: it is held, and the
// refinement moves no voltage by more than the stored digits carry.
TEST(LoadFlow, Case39StoredSolutionBarelyMoves) {
  const MatpowerCase mpc = testing::ExampleCase("case39");
  const Solved s = Solve(NetworkOfMatpowerCase(mpc));
  EXPECT_EQ(s.flow.start, VoltageStart::kStoredPoint);
  EXPECT_LT(s.flow.stored_mismatch, 1e-2);
  EXPECT_LT(s.flow.mismatch, 1e-10);
  ExpectBalancedEverywhere(s, testing::DenseYbus(mpc), 1e-9);
  EXPECT_LT(s.flow.largest_vm_change, 1e-6);
  EXPECT_LT(s.flow.largest_va_change, 1e-5);
  // PV and slack buses hold the stored VM, not VG.
  for (int node = 0; node < s.part.node_count(); ++node) {
    const NetworkBus& bus = s.model.buses[s.part.node_bus[node]];
    if (s.part.kind[node] != BusType::kPQ) {
      EXPECT_NEAR(std::abs(s.flow.v[node]), bus.vm, 1e-15) << "bus " << bus.number;
    }
  }
}

// Bus 1 (slack) with two generators; bus 2 (PV) with three whose Q ranges
// differ; bus 3 (PV) with two whose ranges are both zero; bus 4 a load.
NetworkModel SharedBuses() {
  const auto bus = [](long number, BusType type, double pd, double qd) {
    return NetworkBus{.number = number, .type = type, .pd = pd, .qd = qd, .vm = 1.0};
  };
  const auto line = [](long f, long t) {
    return NetworkBranch{.from = f, .to = t, .r = 0.01, .x = 0.08, .b = 0.1};
  };
  const auto gen = [](long at, double pg, double qmin, double qmax, double vg) {
    return NetworkGenerator{.bus = at, .pg = pg, .qg = 0.0, .qmax = qmax, .qmin = qmin, .vg = vg};
  };
  return NetworkModel{
      .name = "shared",
      .base_mva = 100.0,
      .buses = {bus(1, BusType::kReference, 10, 5), bus(2, BusType::kPV, 0, 20),
                bus(3, BusType::kPV, 30, 0), bus(4, BusType::kPQ, 150, 60)},
      .branches = {line(1, 2), line(2, 3), line(3, 4), line(1, 4)},
      .generators = {gen(1, 20, -50, 50, 1.03), gen(1, 15, 0, 0, 1.0), gen(2, 40, -10, 30, 1.02),
                     gen(2, 30, 0, 10, 1.0), gen(2, 20, 5, 5, 1.0), gen(3, 25, 4, 4, 1.01),
                     gen(3, 10, 4, 4, 1.0)}};
}

// Each node's generators' reactive power after the flow, Im S + QD, pu.
std::vector<double> GeneratorsReactivePower(const NetworkModel& model, const Solved& s) {
  std::vector<Complex> v(s.flow.v);
  const std::vector<Complex> current = NodeCurrents(BuildBusAdmittance(s.model, s.part), v);
  std::vector<double> q;
  for (std::size_t n = 0; n < v.size(); ++n) {
    q.push_back((v[n] * std::conj(current[n])).imag() + model.buses[n].qd / 100.0);
  }
  return q;
}

TEST(LoadFlow, GeneratorsShareTheirBusesPowersAsTheirRangesSay) {
  const NetworkModel model = SharedBuses();
  const Solved s = Solve(model);
  std::vector<Complex> v(s.flow.v);
  const std::vector<Complex> current = NodeCurrents(BuildBusAdmittance(s.model, s.part), v);
  const std::vector<double> q = GeneratorsReactivePower(model, s);
  const auto bus_q = [&](int node) { return q[node]; };
  // Bus 2: ranges 40, 10 and 0 of a total 50 above a total QMIN of -5.
  const double q2 = bus_q(1);
  EXPECT_NEAR(s.flow.qg[2], -0.10 + (q2 + 0.05) * 40.0 / 50.0, 1e-15);
  EXPECT_NEAR(s.flow.qg[3], 0.00 + (q2 + 0.05) * 10.0 / 50.0, 1e-15);
  EXPECT_NEAR(s.flow.qg[4], 0.05, 1e-15);
  // Bus 3: no range at all, equal shares.
  EXPECT_NEAR(s.flow.qg[5], bus_q(2) / 2.0, 1e-15);
  EXPECT_EQ(s.flow.qg[5], s.flow.qg[6]);
  // Bus 1: the first generator takes the slack's change, the second keeps
  // its PG; the Q shares follow the ranges (50 + 50 of 100, and 0).
  const Complex s1 = v[0] * std::conj(current[0]);
  EXPECT_NEAR(s.flow.pg[0], s1.real() + 0.10 - 0.15, 1e-15);
  EXPECT_EQ(s.flow.pg[1], 0.15);
  EXPECT_NEAR(s.flow.qg[0], -0.5 + (bus_q(0) + 0.5) * 100.0 / 100.0, 1e-15);
  EXPECT_EQ(s.flow.qg[1], 0.0);
  // PV buses at their first generator's VG.
  EXPECT_NEAR(std::abs(v[1]), 1.02, 1e-15);
  EXPECT_NEAR(std::abs(v[2]), 1.01, 1e-15);
  ExpectBalancedEverywhere(s, [&] {
    Eigen::MatrixXcd y = Eigen::MatrixXcd::Zero(4, 4);
    const BusAdmittance sparse = BuildBusAdmittance(s.model, s.part);
    const SparsePattern& p = sparse.layout.pattern;
    for (int c = 0; c < 4; ++c) {
      for (int k = p.column_start[c]; k < p.column_start[c + 1]; ++k) {
        y(p.row_index[k], c) = sparse.values[k];
      }
    }
    return y;
  }(), 1e-9);
}

// A generator without reactive limits (Inf, as PEGASE's cases have them)
// beside one with limits: the infinite ends count as +-M, M the bus's sum
// of the equal shares' and the finite limits' magnitudes; a bus whose only
// generator has none gives it the bus's whole Q.
TEST(LoadFlow, GeneratorsWithoutReactiveLimitsShareAsTheLargestRange) {
  NetworkModel model = SharedBuses();
  model.generators[2].qmin = -INFINITY;
  model.generators[2].qmax = INFINITY;
  model.generators.erase(model.generators.begin() + 3, model.generators.begin() + 5);
  model.generators[3].qmin = -INFINITY;  // bus 3's first generator, now alone
  model.generators[3].qmax = INFINITY;
  model.generators.erase(model.generators.begin() + 4);
  const Solved s = Solve(model);
  const std::vector<double> alone = GeneratorsReactivePower(model, s);
  ASSERT_EQ(s.flow.qg.size(), 4u);
  // Bus 2 keeps one unlimited generator alone: all of its Q.
  EXPECT_NEAR(s.flow.qg[2], alone[1], 1e-12);
  EXPECT_NEAR(s.flow.qg[3], alone[2], 1e-12);
  EXPECT_TRUE(std::isfinite(s.flow.qg[0]) && std::isfinite(s.flow.qg[1]));

  // Two on one bus: unlimited and 0..10 MVAr.
  NetworkModel pair = SharedBuses();
  pair.generators[2].qmin = -INFINITY;
  pair.generators[2].qmax = INFINITY;
  pair.generators.erase(pair.generators.begin() + 4);
  const Solved t = Solve(pair);
  const double q = GeneratorsReactivePower(pair, t)[1];
  const double m = 2.0 * std::abs(q / 2.0) + 0.0 + 0.10;  // the second's limits: 0 and 10 MVAr
  EXPECT_NEAR(t.flow.qg[2], -m + (q + m) * (2.0 * m) / (2.0 * m + 0.10), 1e-12);
  EXPECT_NEAR(t.flow.qg[3], 0.0 + (q + m) * 0.10 / (2.0 * m + 0.10), 1e-12);
  EXPECT_NEAR(t.flow.qg[2] + t.flow.qg[3], q, 1e-12);
}

// A solved point whose figures are off by a trace at one end of a jumper
// (x = 1e-5 pu) leaves a mismatch there of tenths of a megawatt per 1e-7
// pu of voltage: still a solved case, held at its stored VM; a stored point
// really off is not.  The stored point is the flow solved first at VG, then
// VG moved away so that only the stored VM can tell which start was taken.
TEST(LoadFlow, ARoundedSolvedPointAcrossAJumperIsStillHeld) {
  NetworkModel model{
      .name = "jumper",
      .base_mva = 100.0,
      .buses = {NetworkBus{.number = 1, .type = BusType::kReference, .vm = 1.0},
                NetworkBus{.number = 2, .type = BusType::kPV, .vm = 1.0},
                NetworkBus{.number = 3, .type = BusType::kPQ, .pd = 150, .qd = 40, .vm = 1.0},
                NetworkBus{.number = 4, .type = BusType::kPQ, .vm = 1.0}},
      .branches = {NetworkBranch{.from = 1, .to = 3, .r = 0.01, .x = 0.1, .b = 0.02},
                   NetworkBranch{.from = 2, .to = 3, .r = 0.01, .x = 0.1, .b = 0.02},
                   NetworkBranch{.from = 3, .to = 4, .r = 0.0, .x = 1e-5}},
      .generators = {NetworkGenerator{.bus = 1, .pg = 0, .qmax = 100, .qmin = -100, .vg = 1.03},
                     NetworkGenerator{.bus = 2, .pg = 80, .qmax = 100, .qmin = -100, .vg = 1.02}}};
  const Solved first = Solve(model);
  ASSERT_EQ(first.flow.start, VoltageStart::kGeneratorSetpoints);
  for (int i = 0; i < 4; ++i) {
    model.buses[i].vm = std::abs(first.flow.v[i]);
    model.buses[i].va = std::arg(first.flow.v[i]) / kDegree;
  }
  model.generators[0].vg = 1.0;
  model.generators[1].vg = 1.0;
  struct Case {
    double vm_offset;  // at bus 4, pu
    VoltageStart start;
  };
  for (const Case c : {Case{3e-7, VoltageStart::kStoredPoint},
                       Case{3e-5, VoltageStart::kGeneratorSetpoints}}) {
    NetworkModel offset = model;
    offset.buses[3].vm += c.vm_offset;
    const Solved s = Solve(offset);
    EXPECT_EQ(s.flow.start, c.start) << c.vm_offset;
    EXPECT_LT(s.flow.mismatch, 1e-10);
    const double held = c.start == VoltageStart::kStoredPoint ? offset.buses[1].vm : 1.0;
    EXPECT_NEAR(std::abs(s.flow.v[1]), held, 1e-15) << c.vm_offset;
    if (c.start == VoltageStart::kStoredPoint) {
      // The trace is the whole mismatch: far above a rounding elsewhere.
      EXPECT_GT(s.flow.stored_mismatch, 1e-2);
    }
  }
}

TEST(LoadFlow, AnUnsolvableLoadIsNotConvergedNamingItsIterations) {
  NetworkModel model = SharedBuses();
  model.buses[3].pd = 5000.0;  // far beyond what the lines can carry
  try {
    Solve(model);
    FAIL() << "an unsolvable flow converged";
  } catch (const SparseError& e) {
    EXPECT_EQ(e.kind(), SparseErrorKind::kNotConverged);
    EXPECT_NE(std::string(e.what()).find("no converge en 20 iteraciones"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace kirvo
