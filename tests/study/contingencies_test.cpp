// The contingency list of a screening and the case file of a contingency,
// on a small outline: two buses tied by two parallel lines, a radial bus,
// one machine on each end bus.
#include <gtest/gtest.h>

#include <string>

#include "recordio/io_failure.h"
#include "study/contingencies.h"
#include "study/exit_status.h"

namespace kirvo {
namespace {

Name N(const char* text) {
  Name name;
  name.Assign(text);
  return name;
}

// Nodes: 1, 2 machines; 3 "NORTE", 4 "SUR-1", 5 "RADIAL".
CaseOutline Outline() {
  CaseOutline o;
  o.nodes = 5;
  o.buses = {N("NORTE"), N("SUR-1"), N("RADIAL")};
  o.links = {{N("NORTE"), N("SUR-1"), 3, 4}, {N("SUR-1"), N("NORTE"), 4, 3},
             {N("SUR-1"), N("RADIAL"), 4, 5}};
  o.machine_ties = {{1, 3}, {2, 4}};
  o.text = "T1\nT2\n\nSIZES\n\nBUSES...\nHEADING\n 0.0000 0.0100 EVENTS THAT GO\n";
  o.event_heading_line = 6;
  return o;
}

TEST(Contingencies, OnePerLinkAtTheBusParallelLinksOnceSplitsMarked) {
  const CaseOutline o = Outline();
  std::vector<Contingency> all = ListContingencies(o, {});
  // NORTE: the pair, none; SUR-1: the pair, RADIAL, none; RADIAL: SUR-1, none.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(OpenedLabel(all[0]), "NORTE-SUR-1");
  EXPECT_FALSE(all[0].isolates);  // the parallel line stays
  EXPECT_EQ(OpenedLabel(all[1]), "-");
  EXPECT_EQ(OpenedLabel(all[3]), "SUR-1-RADIAL");
  EXPECT_TRUE(all[3].isolates);
  EXPECT_TRUE(SplitsNetwork(o, {{N("NORTE"), N("SUR-1")}, {N("SUR-1"), N("NORTE")}}));

  ContingencyChoice choice;
  choice.buses = {N("RADIAL")};
  choice.no_open = false;
  EXPECT_EQ(ListContingencies(o, choice).size(), 1u);
  choice.buses = {N("OESTE")};
  EXPECT_THROW(ListContingencies(o, choice), UsageError);
}

TEST(Contingencies, AListFileNamesBusesThatHoldADash) {
  const CaseOutline o = Outline();
  std::vector<Contingency> list =
      ReadContingencyList(o, "# comment\n\nSUR-1 NORTE-SUR-1 SUR-1-RADIAL\r\nRADIAL\n", "l.txt");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].fault_bus, N("SUR-1"));
  EXPECT_EQ(OpenedLabel(list[0]), "NORTE-SUR-1; SUR-1-RADIAL");
  EXPECT_TRUE(list[0].isolates);
  EXPECT_TRUE(list[1].opened.empty());
  try {
    ReadContingencyList(o, "NORTE\nNORTE NORTE-RADIAL\n", "l.txt");
    FAIL();
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.Diagnostic(), "kirvo: file 'l.txt', line 2\n"
                              "kirvo: el caso no tiene un enlace NORTE-RADIAL (se escribe "
                              "DESDE-HASTA)\n");
  }
  EXPECT_THROW(ReadContingencyList(o, "NORTE " + std::string(7 * 12, ' ') +
                                          "NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1 "
                                          "NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1\n",
                                       "l.txt"),
               IoFailure);  // seven openings: eleven event records
}

TEST(Contingencies, TheCaseFileKeepsTheNetworkAndWritesTheEvents) {
  const CaseOutline o = Outline();
  Contingency c;
  c.fault_bus = N("SUR-1");
  c.opened = {{N("SUR-1"), N("RADIAL")}};
  EXPECT_EQ(ContingencyCase(o, c, {0.0, 0.1, 0.01, 3.0}),
            "T1\nT2\n\nSIZES\n\nBUSES...\nHEADING\n"
            "  0.0000  0.0100    9999    9999CN\n"
            "  0.1000  0.0100    9999    9999F3             SUR-1\n"
            "  0.1000  0.0100    9999    9999EF             SUR-1\n"
            "  0.1000  0.0100    9999    9999AE             SUR-1   RADIAL\n"
            "  3.0000                        FS\n");
}

}  // namespace
}  // namespace kirvo
