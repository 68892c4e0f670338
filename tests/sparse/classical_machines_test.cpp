// Machine constants: the typical machine's rating, and constants on a
// machine's rating taken to the system base.
#include "sparse/classical_machines.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/sparse_error.h"

namespace kirvo {
namespace {

// Two generators on one reference bus, base 100 MVA.
NetworkModel OneBus(const NetworkGenerator& a, const NetworkGenerator& b) {
  // Both generators share the bus, and their order here is the order in which the tests read the
  // results: a at index 0, b at index 1.
  NetworkModel model;
  model.name = "one bus";
  model.base_mva = 100.0;
  model.buses = {{.number = 1, .type = BusType::kReference}};
  model.generators = {a, b};
  return model;
}

TEST(TypicalMachines, RatingIsMbaseOnlyWhereTheCaseRatesItsMachines) {
  struct Case {
    const char* what;
    NetworkGenerator a, b;
    double rating_a, rating_b;
  };
  // The choice is made for the case as a whole, not machine by machine: in the last case the first
  // machine gets 100 although its PMAX is 300, because the other's MBASE differs from the base.
  // The second case also shows that a figure below 1 MVA, here |PG| = 0.5, gives 1 as well.
  const Case cases[] = {
      {"every MBASE at the base: the larger of PMAX and |PG|",
       {.bus = 1, .pg = 250.0, .mbase = 100.0, .pmax = 300.0},
       {.bus = 1, .pg = -40.0, .mbase = 100.0, .pmax = 0.0},
       300.0,
       40.0},
      {"nothing to rate a machine by: 1 MVA",
       {.bus = 1, .pg = 0.0, .mbase = 100.0, .pmax = 0.0},
       {.bus = 1, .pg = 0.5, .mbase = 100.0, .pmax = 0.2},
       1.0,
       1.0},
      {"one MBASE differs: every machine takes its MBASE",
       {.bus = 1, .pg = 250.0, .mbase = 100.0, .pmax = 300.0},
       {.bus = 1, .pg = 40.0, .mbase = 512.0, .pmax = 600.0},
       100.0,
       512.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NetworkModel model = OneBus(c.a, c.b);
    const std::vector<MachineConstants> typical =
        TypicalMachineConstants(model, SelectEnergizedPart(model));
    ASSERT_EQ(typical.size(), 2u);
    EXPECT_EQ(typical[0].rating_mva, c.rating_a);
    EXPECT_EQ(typical[1].rating_mva, c.rating_b);
    // H, Xd' and D do not vary with the rating; the same three values are expected in every case.
    EXPECT_EQ(typical[0].h, 5.0);
    EXPECT_EQ(typical[0].xd, 0.25);
    EXPECT_EQ(typical[0].d, 0.0);
  }
}

// A machine rated 250 MVA on a 100 MVA base: H and D grow by 2.5, Xd'
// shrinks by it; E' = V + j Xd' conj(S / V).
TEST(ClassicalMachines, ConstantsGoToTheSystemBase) {
  const NetworkModel model = OneBus({.bus = 1, .mbase = 250.0}, {.bus = 1, .mbase = 100.0});
  const EnergizedPart part = SelectEnergizedPart(model);
  LoadFlowSolution flow;
  // One voltage per node but one PG and QG per generator, in per unit of the system base: the
  // expected current below uses them unscaled.
  flow.v = {std::polar(1.03, 0.2)};
  flow.pg = {1.5, 0.4};
  flow.qg = {0.3, -0.1};
  const std::vector<MachineConstants> constants = {
      {.h = 4.0, .xd = 0.3, .d = 1.0, .rating_mva = 250.0},
      {.h = 6.0, .xd = 0.2, .d = 0.0, .rating_mva = 100.0}};
  const std::vector<ClassicalMachine> m = PrepareMachines(model, part, flow, constants, 50.0);
  ASSERT_EQ(m.size(), 2u);
  // H becomes 4 * 250 / 100 = 10 s on the system base, and M = H / (pi f).
  EXPECT_DOUBLE_EQ(m[0].m, 10.0 / (std::numbers::pi * 50.0));
  EXPECT_DOUBLE_EQ(m[0].d, 2.5);
  // Xd' becomes 0.3 / 2.5 = 0.12, and the admittance of a pure reactance is -j / 0.12.
  EXPECT_DOUBLE_EQ(m[0].y.imag(), -1.0 / 0.12);
  EXPECT_EQ(m[0].y.real(), 0.0);
  const std::complex<double> current = std::conj(std::complex<double>(1.5, 0.3) / flow.v[0]);
  const std::complex<double> emf = flow.v[0] + std::complex<double>(0.0, 0.12) * current;
  EXPECT_NEAR(m[0].e, std::abs(emf), 1e-15);
  EXPECT_NEAR(m[0].delta0, std::arg(emf), 1e-15);
  // Rated at the base itself, the second machine keeps its H of 6.
  EXPECT_DOUBLE_EQ(m[1].m, 6.0 / (std::numbers::pi * 50.0));
  // The index into the model's generators counts from 0, while the refusal message in the next
  // test counts from 1.
  EXPECT_EQ(m[1].generator, 1);
}

TEST(ClassicalMachines, ConstantThatIsNotPositiveIsRefused) {
  const NetworkModel model = OneBus({.bus = 1, .mbase = 100.0}, {.bus = 1, .mbase = 100.0});
  const EnergizedPart part = SelectEnergizedPart(model);
  LoadFlowSolution flow;
  flow.v = {1.0};
  flow.pg = {0.0, 0.0};
  flow.qg = {0.0, 0.0};
  // The first machine keeps the default H and must pass, so that the refusal falls on the second,
  // whose H is exactly zero: the limit itself is refused, not just negative values.
  const std::vector<MachineConstants> constants = {{.rating_mva = 100.0},
                                                   {.h = 0.0, .rating_mva = 100.0}};
  try {
    PrepareMachines(model, part, flow, constants, 60.0);
    FAIL();
  } catch (const SparseError& e) {
    // The whole text is compared, so the case name, generator, bus, constant and value must all
    // appear as written.
    EXPECT_STREQ(e.what(),
                 "one bus: la maquina del generador 2 en la barra 1 tiene H 0, "
                 "que no es positiva");
  }
}

}  // namespace
}  // namespace kirvo
