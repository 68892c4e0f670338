// The contingencies of a network screening on a small network drawn for
// them: parallel circuits, a circuit out of service, a radial bus whose
// opening splits the network, and MATPOWER's contingency table.
#include "study/network_contingencies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "recordio/io_failure.h"

namespace kirvo {
namespace {

//   1 ==== 2      two parallel circuits 1-2 (branches 0 and 1)
//   |    /        1-3 (branch 2), 2-3 (branch 3), a second 1-3 out of
//   3 --          service (branch 4), and bus 4 radial from 3 (branch 5)
//   |
//   4
NetworkModel Square() {
  // Branches sit at zero-based indexes 0 to 5, the numbers the tests expect in open_branches.
  // Branch 1 is written 2-1 and branch 4 is written 3-1, so a match that looked at the file's
  // direction would miss a parallel circuit.
  NetworkModel m;
  m.name = "cuadro.m";
  m.buses = {{.number = 1, .type = BusType::kReference},
             {.number = 2, .type = BusType::kPV},
             {.number = 3, .pd = 50.0},
             {.number = 4, .pd = 20.0}};
  m.branches = {{.from = 1, .to = 2, .x = 0.1}, {.from = 2, .to = 1, .x = 0.1},
                {.from = 1, .to = 3, .x = 0.1}, {.from = 2, .to = 3, .x = 0.1},
                {.from = 3, .to = 1, .x = 0.1, .in_service = false},
                {.from = 3, .to = 4, .x = 0.1}};
  // Two generators are in service, at buses 1 and 2. The third shares bus 2 but is out of service,
  // and the contingency table test aims a row at it.
  m.generators = {{.bus = 1, .pg = 40.0}, {.bus = 2, .pg = 30.0}, {.bus = 2, .pg = 0.0,
                                                                   .in_service = false}};
  return m;
}

std::string Opened(const NetworkOutage& o) { return OpenedLabel(o.shown); }

// Each energized bus is faulted once per in-service circuit at it, so a circuit appears twice,
// once from either end, with the faulted bus first in its label. Branch 0 is 1-2:1 for the fault
// at bus 1 and 2-1:1 for the one at bus 2.
TEST(NetworkContingencies, OneContingencyPerCircuitAtTheBusNamedAmongItsParallels) {
  const NetworkModel m = Square();
  const EnergizedPart part = SelectEnergizedPart(m);
  const std::vector<NetworkOutage> all = ListNetworkContingencies(m, part, {}, false);
  struct Expected {
    long bus;
    const char* opened;
    std::vector<int> branches;
    // True just for branch 5, the sole tie to bus 4. Opening any other single circuit leaves a
    // path around the triangle or its parallel.
    bool isolates;
  };
  // Each circuit on its own, named by its place among the file's branches
  // between its two buses (the out-of-service 3-1 counts: it is 1-3:2).
  const Expected expected[] = {
      {1, "1-2:1", {0}, false}, {1, "1-2:2", {1}, false}, {1, "1-3:1", {2}, false},
      {2, "2-1:1", {0}, false}, {2, "2-1:2", {1}, false}, {2, "2-3", {3}, false},
      {3, "3-1:1", {2}, false}, {3, "3-2", {3}, false},   {3, "3-4", {5}, true},
      {4, "4-3", {5}, true},
  };
  // This has to be fatal, because the loop indexes expected by the size of the result.
  ASSERT_EQ(all.size(), std::size(expected));
  for (std::size_t k = 0; k < all.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(all[k].run.fault_bus, expected[k].bus);
    EXPECT_EQ(all[k].shown.fault_bus.trimmed(), std::to_string(expected[k].bus));
    EXPECT_EQ(Opened(all[k]), expected[k].opened);
    EXPECT_EQ(all[k].run.open_branches, expected[k].branches);
    EXPECT_EQ(all[k].shown.isolates, expected[k].isolates);
  }
  // The buses are out of numeric order to show that the list follows the caller's order. With the
  // last argument true, a bus gives one fault that opens nothing, shown as "-".
  const std::vector<long> chosen = {4, 2};
  const std::vector<NetworkOutage> bare = ListNetworkContingencies(m, part, chosen, true);
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare[0].run.fault_bus, 4);
  EXPECT_EQ(Opened(bare[1]), "-");
  EXPECT_TRUE(bare[1].run.open_branches.empty());
  // An unknown bus passed as an argument is a UsageError, while the same mistake inside a list
  // file is an IoFailure.
  const std::vector<long> missing = {7};
  EXPECT_THROW(ListNetworkContingencies(m, part, missing, false), UsageError);
}

// A network that names its circuits (a PSS/E case): the parallel 1-2
// circuits are B and A in file order, and go by those IDs, not by their
// places, in the automatic list and in a list file (quotes optional).
TEST(NetworkContingencies, CircuitsNamedByTheNetworkGoByTheirIds) {
  // B comes before A, so sorting by ID would swap the first two labels and fail the test.
  NetworkModel m = Square();
  m.branches[0].id = "B";
  m.branches[1].id = "A";
  const EnergizedPart part = SelectEnergizedPart(m);
  const std::vector<long> bus = {1};
  const std::vector<NetworkOutage> all = ListNetworkContingencies(m, part, bus, false);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(Opened(all[0]), "1-2:B");
  EXPECT_EQ(Opened(all[1]), "1-2:A");
  const std::vector<NetworkOutage> list =
      ReadNetworkContingencyList(m, part, "1 1-2:A\n2 2-1:'B'\n1 1-2\n", "l.txt");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].run.open_branches, std::vector<int>{1});
  EXPECT_EQ(Opened(list[0]), "1-2:A");
  EXPECT_EQ(list[1].run.open_branches, std::vector<int>{0});
  EXPECT_EQ(Opened(list[1]), "2-1:B");
  // A pair without a circuit opens every in-service parallel between the two buses, here branches
  // 0 and 1.
  EXPECT_EQ(list[2].run.open_branches, (std::vector<int>{0, 1}));
  // The text 1-2:2 would be accepted on the unnamed network. Once the circuits have IDs, the place
  // is no fallback.
  try {
    ReadNetworkContingencyList(m, part, "1 1-2:2\n", "l.txt");
    ADD_FAILURE() << "circuit 2 taken by its place";
  } catch (const IoFailure& e) {
    EXPECT_EQ(std::string(e.what()),
              "l.txt:1: no hay rama en servicio con ese circuito entre las barras 1 y 2 en cuadro.m");
  }
}

TEST(NetworkContingencies, ListFileNamesBusesAndOpeningsByNumber) {
  const NetworkModel m = Square();
  const EnergizedPart part = SelectEnergizedPart(m);
  // The comment and the empty line give no entry but still count for the line numbers in
  // diagnostics. The line with just bus 2 is a fault that opens nothing.
  const std::vector<NetworkOutage> list =
      ReadNetworkContingencyList(m, part, "# a list\n\n3 3-4 1-2\n 2\t\n1 2-1:2\n", "l.txt");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(Opened(list[2]), "2-1:2");
  EXPECT_EQ(list[2].run.open_branches, std::vector<int>{1});
  EXPECT_EQ(Opened(list[0]), "3-4; 1-2");
  // Openings keep the order of the line: 3-4 gives branch 5, then 1-2 gives 0 and 1.
  EXPECT_EQ(list[0].run.open_branches, (std::vector<int>{5, 0, 1}));
  EXPECT_TRUE(list[0].shown.isolates);
  EXPECT_EQ(list[1].run.fault_bus, 2);
  // Circuit 1-3:2 exists by place but is branch 4, out of service, so it is refused. Places count
  // from 1, so 1-3:0 matches nothing.
  const struct {
    const char* text;
    const char* diagnostic;
  } bad[] = {
      {"1 1-2\n9\n", "l.txt:2: '9' no es el numero de una barra energizada de cuadro.m"},
      {"1 1+2\n", "l.txt:1: '1+2' no es una rama DESDE-HASTA"},
      {"1 2-4\n", "l.txt:1: no hay rama en servicio entre las barras 2 y 4 en cuadro.m"},
      {"1 1-3:2\n", "l.txt:1: no hay rama en servicio con ese circuito entre las barras 1 y 3"},
      {"1 1-3:0\n", "l.txt:1: no hay rama en servicio con ese circuito entre las barras 1 y 3"},
      {"1 1-3:\n", "l.txt:1: '1-3:' no es una rama DESDE-HASTA o DESDE-HASTA:ID"},
  };
  for (const auto& b : bad) {
    try {
      ReadNetworkContingencyList(m, part, b.text, "l.txt");
      ADD_FAILURE() << b.text;
    } catch (const IoFailure& e) {
      EXPECT_NE(std::string(e.what()).find(b.diagnostic), std::string::npos) << e.what();
    }
  }
}

TEST(NetworkContingencies, ContingencyTableOutagesBecomeFaultsClearedByThem) {
  const NetworkModel m = Square();
  const EnergizedPart part = SelectEnergizedPart(m);
  // One name for each in-service generator, in file order. The name is what the label of a
  // generator trip shows.
  const std::vector<std::string> names = {"G1", "G2:1"};
  // Starting from -1 shows that the reader sets the count: adding two skipped rows to it would
  // give 1.
  int skipped = -1;
  const std::vector<NetworkOutage> list = ReadContingencyTable(
      m, part, names,
      "function chgtab = t\n%\tlabel prob table row col chgtype newval\nchgtab = [\n"
      "\t1\t0\tCT_TBRCH\t4\tBR_STATUS\tCT_REP\t0;\n"
      "\t2\t0\tCT_TGEN\t2\tGEN_STATUS\tCT_REP\t0;  % a generator\n"
      "\t3\t0\t2\t5\t11\t1\t0;\n"   // out of service
      "\t4\t0\t1\t3\t8\t1\t0;\n"    // out of service
      "];\n",
      "t.m", skipped);
  EXPECT_EQ(skipped, 2);
  // The branch row yields two contingencies, a fault at either end cleared by opening it, and the
  // generator row yields one, at the generator's bus.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].run.fault_bus, 2);
  EXPECT_EQ(list[1].run.fault_bus, 3);
  EXPECT_EQ(Opened(list[1]), "2-3");
  // Table rows count from 1 and open_branches from 0, so row 4 is branch 3. In the same way
  // generator row 2 becomes index 1 below.
  EXPECT_EQ(list[1].run.open_branches, std::vector<int>{3});
  EXPECT_EQ(list[2].run.fault_bus, 2);
  EXPECT_EQ(list[2].run.trip_generators, std::vector<int>{1});
  EXPECT_TRUE(list[2].run.open_branches.empty());
  EXPECT_EQ(Opened(list[2]), "G2:1-disparo");
  // The faulty row is on the second line of its text, hence t.m:2. A text with no table at all has
  // no line to blame, so its diagnostic names the file alone.
  const struct {
    const char* text;
    const char* diagnostic;
  } bad[] = {
      {"chgtab = [\n 1 0 CT_TBRCH 9 BR_STATUS CT_REP 0;\n];\n",
       "t.m:2: la fila 9 no es una rama de cuadro.m"},
      {"chgtab = [\n 1 0 CT_TBRCH 1 BR_X CT_REP 0;\n];\n",
       "t.m:2: 'BR_X' no es un numero ni un codigo de chgtab"},
      {"chgtab = [\n 1 0 CT_TBRCH 1 BR_STATUS CT_REP 1;\n];\n",
       "t.m:2: solo se leen salidas de ramas"},
      {"chgtab = [\n 1 0 CT_TBRCH 1 BR_STATUS;\n];\n", "t.m:2: una fila de chgtab tiene 7 columnas"},
      {"mpc.bus = [];\n", "t.m: no tiene una tabla chgtab"},
  };
  for (const auto& b : bad) {
    try {
      ReadContingencyTable(m, part, names, b.text, "t.m", skipped);
      ADD_FAILURE() << b.text;
    } catch (const IoFailure& e) {
      EXPECT_NE(std::string(e.what()).find(b.diagnostic), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kirvo
