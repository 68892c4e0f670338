// The contingency list of a screening and the case file of a contingency,
// on a small outline: two buses tied by two parallel lines, a radial bus,
// one machine on each end bus.
#include <gtest/gtest.h>

#include <string>

#include "cli/exit_status.h"
#include "recordio/io_failure.h"
#include "study/contingencies.h"

namespace kirvo {
namespace {

// Wraps a literal in a Name through Assign, so that the fixtures and expectations below can build
// and compare bus names inline.
Name N(const char* text) {
  Name name;
  name.Assign(text);
  return name;
}

// Nodes: 1, 2 machines; 3 "NORTE", 4 "SUR-1", 5 "RADIAL".
CaseOutline Outline() {
  // Builds the outline each test starts from. Nodes 1 and 2 come before the buses, so the bus at
  // index i of `buses` is node i + 3, and the links and ties must use those numbers.
  CaseOutline o;
  o.nodes = 5;
  o.buses = {N("NORTE"), N("SUR-1"), N("RADIAL")};
  // The second circuit of the pair is entered from the opposite end, so recognising parallel links
  // has to ignore direction.
  o.links = {{N("NORTE"), N("SUR-1"), 3, 4}, {N("SUR-1"), N("NORTE"), 4, 3},
             {N("SUR-1"), N("RADIAL"), 4, 5}};
  o.machine_ties = {{1, 3}, {2, 4}};
  o.description.titles = {"T1", "T2"};
  o.description.buses = {{.name = "NORTE", .v = 1.0}, {.name = "SUR-1", .v = 1.0},
                         {.name = "RADIAL", .v = 1.0}};
  // The closing record is at 1.0 s here, while the contingency case below ends at 3.0 s, which
  // shows that its events are not copied from the outline.
  o.description.events = {{.start = 0.0, .step = 0.01, .word = "CN"},
                          {.start = 1.0, .word = "FS"}};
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
  // RADIAL hangs on this single link, so opening it leaves node 5 without a path to either
  // machine.
  EXPECT_TRUE(all[3].isolates);
  // Naming the pair twice opens both circuits: nodes 1 and 3 are then cut off from 2, 4 and 5.
  EXPECT_TRUE(SplitsNetwork(o, {{N("NORTE"), N("SUR-1")}, {N("SUR-1"), N("NORTE")}}));

  ContingencyChoice choice;
  choice.buses = {N("RADIAL")};
  // Without the no-opening entry, RADIAL keeps just the opening of its one link.
  choice.no_open = false;
  EXPECT_EQ(ListContingencies(o, choice).size(), 1u);
  choice.buses = {N("OESTE")};
  EXPECT_THROW(ListContingencies(o, choice), UsageError);
}

TEST(Contingencies, AListFileNamesBusesThatHoldADash) {
  const CaseOutline o = Outline();
  // The comment and the blank line give no entry, and the carriage return must not stick to the
  // last word. SUR-1-RADIAL cannot be split at its first dash, since the bus name holds one
  // itself.
  std::vector<Contingency> list =
      ReadContingencyList(o, "# comment\n\nSUR-1 NORTE-SUR-1 SUR-1-RADIAL\r\nRADIAL\n", "l.txt");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].fault_bus, N("SUR-1"));
  EXPECT_EQ(OpenedLabel(list[0]), "NORTE-SUR-1; SUR-1-RADIAL");
  EXPECT_TRUE(list[0].isolates);
  EXPECT_TRUE(list[1].opened.empty());
  try {
    // Both buses exist but no link joins them directly. The valid first line makes the expected
    // line number 2.
    ReadContingencyList(o, "NORTE\nNORTE NORTE-RADIAL\n", "l.txt");
    FAIL();
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.Diagnostic(), "kirvo: file 'l.txt', line 2\n"
                              "kirvo: el caso no tiene un enlace NORTE-RADIAL (se escribe "
                              "DESDE-HASTA)\n");
  }
  // Each opening adds one AE record to the four of CN, F3, EF and FS, so seven openings need 4 + 7
  // = 11.
  EXPECT_THROW(ReadContingencyList(o, "NORTE " + std::string(7 * 12, ' ') +
                                          "NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1 "
                                          "NORTE-SUR-1 NORTE-SUR-1 NORTE-SUR-1\n",
                                       "l.txt"),
               IoFailure);  // seven openings: eleven event records
}

TEST(Contingencies, AListFileWordInAMessageIsCutToEightyBytes) {
  const CaseOutline o = Outline();
  struct Case {
    std::string line;
    // Only the part of the message that varies; the file and line prefix is added in the
    // comparison. The last case, at exactly 80 bytes, must come back whole and without dots.
    std::string reason;
  } const cases[] = {
      {std::string(50'000'000, 'x'), "el caso no tiene la barra " + std::string(80, 'x') + "..."},
      {"NORTE " + std::string(200, 'y'),
       "el caso no tiene un enlace " + std::string(80, 'y') + "... (se escribe DESDE-HASTA)"},
      // Not half of a two-byte character: the cut backs up to its start.
      {std::string(79, 'a') + "\xc3\xb1" + std::string(10, 'a'),
       "el caso no tiene la barra " + std::string(79, 'a') + "..."},
      {std::string(80, 'b'), "el caso no tiene la barra " + std::string(80, 'b')},
  };
  for (const Case& c : cases) {
    try {
      ReadContingencyList(o, c.line + "\n", "l.txt");
      // Unlike FAIL, this does not leave the test, so the remaining cases still run. It prints the
      // reason, not the line, which can be 50 million bytes long.
      ADD_FAILURE() << c.reason;
    } catch (const IoFailure& e) {
      EXPECT_EQ(e.Diagnostic(), "kirvo: file 'l.txt', line 1\nkirvo: " + c.reason + "\n");
    }
  }
}

TEST(Contingencies, TheCaseKeepsTheNetworkAndTakesTheEventsAsTheCaseFileHoldsThem) {
  const CaseOutline o = Outline();
  Contingency c;
  c.fault_bus = N("SUR-1");
  c.opened = {{N("SUR-1"), N("RADIAL")}};
  // 0.1 + 0.07 is not 0.17; the F8.4 field that holds it reads 0.17.
  const CaseDescription d = ContingencyCase(o, c, {0.0, 0.1 + 0.07, 0.01, 3.0});
  EXPECT_EQ(d.titles, o.description.titles);
  // Must stop the test on a mismatch, because the next line indexes the third bus.
  ASSERT_EQ(d.buses.size(), 3u);
  EXPECT_EQ(d.buses[2].name, "RADIAL");
  struct Expected {
    const char* word;
    double start;
    const char* bus1;
    const char* bus2;
  };
  // Fault, extinction and opening share one instant, and the extinction precedes the opening. The
  // records must come in this order, since the loop compares them by position.
  const Expected expected[] = {{"CN", 0.0, "", ""},
                               {"F3", 0.17, "SUR-1", ""},
                               {"EF", 0.17, "SUR-1", ""},
                               {"AE", 0.17, "SUR-1", "RADIAL"},
                               {"FS", 3.0, "", ""}};
  ASSERT_EQ(d.events.size(), std::size(expected));
  for (std::size_t k = 0; k < d.events.size(); ++k) {
    const CaseEvent& e = d.events[k];
    EXPECT_EQ(e.word, expected[k].word);
    // Compares exactly, so the raw sum 0.1 + 0.07 would fail; the start must already have the
    // value read back from the field.
    EXPECT_EQ(e.start, expected[k].start) << e.word;
    EXPECT_EQ(e.bus1, expected[k].bus1);
    EXPECT_EQ(e.bus2, expected[k].bus2);
    EXPECT_EQ(e.fault_r, 0.0);
    EXPECT_EQ(e.fault_x, 0.0);
    // The closing record carries neither a step nor output intervals, so its fields are expected
    // to be zero.
    const bool closing = e.word == "FS";
    EXPECT_EQ(e.step, closing ? 0.0 : 0.01);
    EXPECT_EQ(e.report_interval, closing ? 0 : 9999);
    EXPECT_EQ(e.file_interval, closing ? 0 : 9999);
  }
}

}  // namespace
}  // namespace kirvo
