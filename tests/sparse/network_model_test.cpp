// Which part of a network the sparse engine solves, and the MATPOWER
// adapter's columns.
#include "sparse/network_model.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/bus_admittance.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_error.h"

namespace kirvo {
namespace {

NetworkBus Bus(long number, BusType type, double pd = 0.0) {
  return NetworkBus{.number = number, .type = type, .pd = pd};
}

NetworkBranch Branch(long from, long to, bool in_service = true) {
  return NetworkBranch{.from = from, .to = to, .r = 0.01, .x = 0.1, .in_service = in_service};
}

// 1 (reference, generator) - 2 (load) - 3 (load), a branch 3-4 out of
// service, 4 and 5 joined but without generator or load, 6 isolated
// (type 4) with load, 7 (PV with a generator out of service) joined to 2.
NetworkModel Islands() {
  return NetworkModel{
      .name = "islands",
      .base_mva = 100.0,
      .buses = {Bus(1, BusType::kReference), Bus(2, BusType::kPQ, 50.0),
                Bus(3, BusType::kPQ, 20.0), Bus(4, BusType::kPQ), Bus(5, BusType::kPQ),
                Bus(6, BusType::kIsolated, 10.0), Bus(7, BusType::kPV)},
      .branches = {Branch(1, 2), Branch(2, 3), Branch(3, 4, false), Branch(4, 5), Branch(6, 1),
                   Branch(7, 2)},
      .generators = {{.bus = 1}, {.bus = 7, .in_service = false}}};
}

TEST(EnergizedPart, DropsWhatIsOutOfServiceIsolatedOrDead) {
  const EnergizedPart part = SelectEnergizedPart(Islands());
  EXPECT_EQ(part.node_bus, (std::vector<int>{0, 1, 2, 6}));  // buses 1, 2, 3, 7
  EXPECT_EQ(part.bus_node, (std::vector<int>{0, 1, 2, -1, -1, -1, 3}));
  EXPECT_EQ(part.branches, (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(part.branch_from, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(part.branch_to, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(part.generators, (std::vector<int>{0}));
  // Bus 7 is PV in the case but its generator is out: a PQ bus.
  EXPECT_EQ(part.kind, (std::vector<BusType>{BusType::kReference, BusType::kPQ, BusType::kPQ,
                                              BusType::kPQ}));
  EXPECT_EQ(part.slacks, (std::vector<int>{0}));
  // The dropped buses leave no row in Ybus.
  EXPECT_EQ(LayOutAdmittance(Islands(), part).pattern.n, 4);
}

TEST(EnergizedPart, LoadWithoutGeneratorIsRefusedNamingItsBuses) {
  NetworkModel model = Islands();
  model.buses[4].pd = 5.0;  // bus 5, in the part 4-5
  try {
    SelectEnergizedPart(model);
    FAIL() << "a loaded part without generator was kept";
  } catch (const SparseError& e) {
    EXPECT_EQ(e.kind(), SparseErrorKind::kInvalidNetwork);
    EXPECT_STREQ(e.what(),
                 "islands: las barras 4, 5 tienen carga y ningun generador en servicio las alimenta");
  }
}

TEST(EnergizedPart, EachPartHasOneSlackReferenceFirst) {
  // Two parts: 1-2 with generators at PV bus 1 and reference bus 2; 3-4
  // with a generator at PV bus 4 only.  A second reference bus with a
  // generator (5, joined to 2) holds its voltage as a PV bus.
  const NetworkModel model{
      .name = "two parts",
      .base_mva = 100.0,
      .buses = {Bus(1, BusType::kPV), Bus(2, BusType::kReference), Bus(3, BusType::kPQ, 10.0),
                Bus(4, BusType::kPV), Bus(5, BusType::kReference)},
      .branches = {Branch(1, 2), Branch(3, 4), Branch(5, 2)},
      .generators = {{.bus = 1}, {.bus = 2}, {.bus = 4}, {.bus = 5}}};
  const EnergizedPart part = SelectEnergizedPart(model);
  EXPECT_EQ(part.slacks, (std::vector<int>{1, 3}));
  EXPECT_EQ(part.kind, (std::vector<BusType>{BusType::kPV, BusType::kReference, BusType::kPQ,
                                              BusType::kReference, BusType::kPV}));
}

TEST(EnergizedPart, GeneratorsAtLoadBusesOnlyHoldNoVoltage) {
  const NetworkModel model{.name = "no slack",
                           .base_mva = 100.0,
                           .buses = {Bus(1, BusType::kPQ), Bus(2, BusType::kPQ, 10.0)},
                           .branches = {Branch(1, 2)},
                           .generators = {{.bus = 1}}};
  EXPECT_THROW(SelectEnergizedPart(model), SparseError);
}

TEST(EnergizedPart, BranchToAMissingBusIsRefused) {
  NetworkModel model = Islands();
  model.branches.push_back(Branch(3, 99));
  try {
    SelectEnergizedPart(model);
    FAIL();
  } catch (const SparseError& e) {
    EXPECT_STREQ(e.what(), "islands: la rama 7 nombra la barra 99, que no existe");
  }
}

// Each caseformat column lands in its own field: every value is distinct.
TEST(MatpowerNetwork, ColumnsLandInTheirFields) {
  const std::string text =
      "function mpc = cols\nmpc.version = '2';\nmpc.baseMVA = 50;\n"
      "mpc.bus = [\n"
      "  7 3 11 12 13 14 1 1.05 -2.5 230 1 1.1 0.9;\n"
      "  8 1 0 0 0 0 1 1 0 115 1 1.1 0.9;\n"
      "];\nmpc.gen = [\n"
      "  7 21 22 23 24 1.04 26 0 29 30;\n"
      "];\nmpc.branch = [\n"
      "  7 8 0.031 0.032 0.033 0 0 0 0.95 -7 0 -360 360;\n"
      "];\n";
  const NetworkModel m = ReadMatpowerNetwork(text, "cols.m");
  EXPECT_EQ(m.name, "cols.m");
  EXPECT_EQ(m.base_mva, 50.0);
  ASSERT_EQ(m.buses.size(), 2u);
  const NetworkBus& b = m.buses[0];
  EXPECT_EQ(b.number, 7);
  EXPECT_EQ(b.type, BusType::kReference);
  EXPECT_EQ((std::vector<double>{b.pd, b.qd, b.gs, b.bs, b.vm, b.va, b.base_kv}),
            (std::vector<double>{11, 12, 13, 14, 1.05, -2.5, 230}));
  const NetworkGenerator& g = m.generators.at(0);
  EXPECT_EQ(g.bus, 7);
  EXPECT_EQ((std::vector<double>{g.pg, g.qg, g.qmax, g.qmin, g.vg, g.mbase, g.pmax}),
            (std::vector<double>{21, 22, 23, 24, 1.04, 26, 29}));
  EXPECT_FALSE(g.in_service);
  const NetworkBranch& br = m.branches.at(0);
  EXPECT_EQ(br.from, 7);
  EXPECT_EQ(br.to, 8);
  EXPECT_EQ((std::vector<double>{br.r, br.x, br.b, br.tap, br.shift}),
            (std::vector<double>{0.031, 0.032, 0.033, 0.95, -7}));
  EXPECT_FALSE(br.in_service);
}

TEST(MatpowerNetwork, UnknownBusTypeIsRefusedWithItsLine) {
  const std::string text =
      "function mpc = bad\nmpc.version = '2';\nmpc.baseMVA = 100;\n"
      "mpc.bus = [\n"
      "  1 3 0 0 0 0 1 1 0 230 1 1.1 0.9;\n"
      "  2 5 0 0 0 0 1 1 0 230 1 1.1 0.9;\n"
      "];\nmpc.gen = [\n  1 0 0 0 0 1 100 1 0 0;\n];\n"
      "mpc.branch = [\n  1 2 0 0.1 0 0 0 0 0 0 1 -360 360;\n];\n";
  try {
    ReadMatpowerNetwork(text, "bad.m");
    FAIL();
  } catch (const SparseError& e) {
    EXPECT_STREQ(e.what(), "bad.m:6: BUS_TYPE 5 no es 1, 2, 3 ni 4");
  }
}

}  // namespace
}  // namespace kirvo
