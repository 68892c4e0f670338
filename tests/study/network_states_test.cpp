/*
 * Runs lists of switching periods on a small five-node network held in memory and checks the
 * matrices, the link flags and the exact records written. A test builds the network, sets the
 * periods and calls RunPeriods through RunAndStop, which turns a stop into a word. Events change
 * ystate and leave ybus as the prefault reference, while yfalla and the open flags remember what a
 * later extinction or reclosure may undo. That state lives in the study's CaseData and carries
 * over from one period to the next, and from one run to the next on the same study.
 */
#include "events/network_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "events/network_fixture.h"
#include "network/kron_reduction.h"
#include "study/run_study.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::BuildTestNetwork;
using testing::ExpectMatrixNear;
using testing::MatricesEqual;
using testing::MemoryStudy;
using testing::NetworkParts;
using testing::PeriodSetup;
using testing::Records;
using testing::SetPeriods;

// Nodes count from 1, and the generators' internal nodes G1 and G2 take 1 and 2, so the buses
// follow from 3.
constexpr int kB1 = 3, kB2 = 4, kB3 = 5;

const std::string kAbortPrefix = " *** CORRIDA ABORTADA: ";
const std::string kPausePrompt = "                  PRESIONE CUALQUIER TECLA PARA PROSEGUIR";

// Runs the periods and returns the kind of stop, if any.
std::string RunAndStop(MemoryStudy& study) {
  // Just StudyStopped is turned into a word. Another exception escapes and fails the test, so an
  // unexpected error can't pass for an abort.
  try {
    RunPeriods(study.d(), study.units);
  } catch (const StudyStopped& stop) {
    return stop.kind == StudyStopped::Kind::kAborted ? "aborted" : "refused";
  }
  return "ran";
}

// Compares whole records, leading and trailing spaces included. Mentions looks for a fragment
// anywhere in the output instead.
bool HasLine(const std::vector<std::string>& records, std::string_view line) {
  return std::find(records.begin(), records.end(), line) != records.end();
}

bool Mentions(const std::string& output, std::string_view text) {
  return output.find(text) != std::string::npos;
}

// A period list that ends the run early, and what it shows.
struct AbortCase {
  std::string what;
  std::vector<PeriodSetup> periods;
};

// Runs the case's periods on the test network in an interactive study, so
// that a pause would prompt and read, and expects the run to abort.
void RunToAbort(MemoryStudy& study, const AbortCase& c) {
  // The flag must be set before the run. The expectation at the end is not fatal, so the caller
  // still goes on to compare the output when the run did not abort.
  study.units.interactive = true;
  BuildTestNetwork(study.d());
  SetPeriods(study.d(), c.periods);
  EXPECT_EQ(RunAndStop(study), "aborted") << c.what;
}

// Gives the prefault matrix of a network built without the chosen parts. It never passes through
// the opening code, so it is an independent reference for what removing a link's stamp must leave.
Matrix MatrixWithout(NetworkParts parts) {
  auto reference = std::make_unique<CaseData>();
  BuildTestNetwork(*reference, parts);
  return reference->ybus;
}

// 1 / (rf + j xf) from the single-precision fault values, by the
// conjugate over the squared modulus.
ComplexD FaultAdmittance(double rfalla, double xfalla) {
  // The narrowing to float matters: 0.01 in single precision differs from the double by about
  // 2e-10, far above the 1e-12 tolerance used with these values. For 0.01 + j 0.05, m2 is 0.0026
  // and the result about 3.846 - j 19.231. Both arguments zero would divide by zero, so callers
  // pass 1.0e-11f for a blank.
  const double rf = static_cast<float>(rfalla);
  const double xf = static_cast<float>(xfalla);
  const double m2 = rf * rf + xf * xf;
  return {rf / m2, -xf / m2};
}

TEST(PeriodBanner, EachEventWritesItsBannerToTheReport) {
  struct Case {
    // The cases mix two-letter words with spelled-out ones, since both forms select an event.
    std::string word;
    std::vector<std::string> lines;
  };
  const std::string dashes57(57, '-');
  const Case cases[] = {
      {"CN",
       {"", " *** ESTADO #1:",
        "     RED OPERANDO EN CONFIGURACION NORMAL A PARTIR DE LOS 0.2500 SEGUNDOS,",
        "     EN PASOS DE CALCULO DE 0.0050 SEGUNDOS.", ""}},
      {"F3",
       {"", " *** ESTADO #1:",
        "     RED OPERANDO CON FALLA TRIFASICA DE VALOR RFALLA =   0.0100 PU y",
        "     XFALLA =   0.0500 PU EN BARRA B1       A PARTIR DE LOS 0.2500 SEGUNDOS,",
        "     EN PASOS DE CALCULO DE 0.0050 SEGUNDOS.", "", "            " + dashes57,
        "            R E D   E N   C O N F I G U R A C I O N   D E   F A L L A",
        "            " + dashes57}},
      {"EXTINCION FALLA",
       {"", " *** ESTADO #1:",
        "     RED OPERANDO CON FALLA EXTINGUIDA EN BARRA \"B1      \" A PARTIR DE LOS",
        "     0.2500 SEGUNDOS, EN PASOS DE CALCULO DE 0.0050 SEGUNDOS.", ""}},
      {"AE",
       {"", " *** ESTADO #1:",
        "     RED OPERANDO CON ENLACE ABIERTO ENTRE LAS BARRAS \"B1      \" Y \"B2      \"",
        "     A PARTIR DE LOS 0.2500 SEGUNDOS, EN PASOS DE CALCULO DE 0.0050 SEGUNDOS.", ""}},
      {"RECIERRE ENLACE",
       {"", " *** ESTADO #1:",
        "     RED OPERANDO CON ENLACE CERRADO ENTRE LAS BARRAS \"B1      \" Y \"B2      \"",
        "     A PARTIR DE LOS 0.2500 SEGUNDOS, EN PASOS DE CALCULO DE 0.0050 SEGUNDOS.", ""}},
  };
  for (const Case& c : cases) {
    MemoryStudy study;
    CaseData& data = study.d();
    BuildTestNetwork(data);
    // An extinction without an active fault and a reclosure of a closed link both abort, so these
    // two lines let those cases run to the end. ystate is not adjusted to match because just the
    // banner is compared here.
    data.yfalla[kB1] = {1.0, -10.0};  // a fault to extinguish
    data.links[2].open = true;        // a link to reclose
    // One set of values serves every event. In the CN case B1 names no machine, so the period
    // changes no shaft power.
    SetPeriods(data, {{.word = c.word, .tinicio = 0.25, .paso = 0.005, .axit = 0.5,
                       .barra1 = "B1", .barra2 = "B2", .rfalla = 0.01, .xfalla = 0.05}});

    EXPECT_EQ(RunAndStop(study), "ran") << c.word;

    std::vector<std::string> records = Records(study.report.output());
    // Without this check, resize would pad a short report with empty strings, which could match
    // the empty lines of a banner.
    ASSERT_GE(records.size(), c.lines.size()) << c.word;
    records.resize(c.lines.size());
    EXPECT_EQ(records, c.lines) << c.word;
  }
}

TEST(NormalConfiguration, ResetsTheNetworkClearsFaultsAndClosesEveryLink) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // The matrix, a fault and two links are all disturbed by hand, so each reset must really happen
  // for the test to pass.
  data.ystate(kB2, kB2) = {5.0, -50.0};
  data.yfalla[kB2] = {4.0, -40.0};
  data.links[1].open = true;
  data.links[3].open = true;
  SetPeriods(data, {{.word = "CONFIG.  NORMAL", .paso = 0.01, .axit = 2.0}});

  EXPECT_EQ(RunAndStop(study), "ran");

  // Exact equality holds because the prefault matrix is restored whole. Taking the changes out one
  // by one would leave rounding, as in the extinction and reclosure tests.
  EXPECT_TRUE(MatricesEqual(data.ystate, data.ybus, 5));
  // The whole array is checked, past the five nodes in use, so no fault can linger at an unused
  // node.
  for (int n = 1; n <= kMaxNodes; ++n) EXPECT_EQ(data.yfalla[n], ComplexD{}) << n;
  for (int l = 1; l <= 3; ++l) EXPECT_FALSE(data.links[l].open) << l;
  const std::string& report = study.report.output();
  EXPECT_FALSE(Mentions(report, "C O M P L E T A"));
  EXPECT_TRUE(Mentions(report, "R E D U C I D A"));
  EXPECT_TRUE(Mentions(report, "POTENCIA SOBRE EL EJE - MAQUINA G1       =    0.50000"));
}

TEST(NormalConfiguration, ShaftPowerChangeListsEveryMachine) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // In a CN period BARRA1 names a machine and RFALLA carries its new shaft power. G2 goes from 0.5
  // to 0.75 and G1 keeps its value, yet both are listed.
  SetPeriods(data, {{.word = "CN", .paso = 0.01, .axit = 2.0, .barra1 = "G2", .rfalla = 0.75}});

  RunAndStop(study);

  EXPECT_EQ(data.pmec[1], 0.5);
  EXPECT_EQ(data.pmec[2], 0.75);
  const std::vector<std::string> records = Records(study.report.output());
  const auto first = std::find(records.begin(), records.end(),
                               "     POTENCIA SOBRE EL EJE - MAQUINA G1       =    0.50000");
  ASSERT_NE(first, records.end());
  // The next record is dereferenced below, so it must exist.
  ASSERT_NE(first + 1, records.end());
  EXPECT_EQ(*(first + 1), "     POTENCIA SOBRE EL EJE - MAQUINA G2       =    0.75000");
}

TEST(NormalConfiguration, NameOfNoMachineChangesNothing) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // B1 is a bus, not a machine; "g1" differs from "G1" by its case.
  SetPeriods(data, {{.word = "CN", .axit = 2.0, .barra1 = "B1", .rfalla = 0.9},
                    {.word = "CN", .axit = 2.0, .barra1 = "g1", .rfalla = 0.9}});

  EXPECT_EQ(RunAndStop(study), "ran");
  EXPECT_EQ(data.pmec[1], 0.5);
  EXPECT_EQ(data.pmec[2], 0.5);
}

// Two faults at one node add their admittances in yfalla and on the diagonal of ystate. The first
// is about 3.846 - j 19.231 and the second about -j 10, so the sum is near 3.846 - j 29.231.
TEST(ThreePhaseFault, FaultsAtOneNodeAccumulateAndOneExtinctionRemovesThemAll) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  SetPeriods(data, {{.word = "F3", .axit = 2.0, .barra1 = "B2", .rfalla = 0.01, .xfalla = 0.05},
                    {.word = "F3", .axit = 2.0, .barra1 = "B2", .xfalla = 0.1}});
  const ComplexD y1 = FaultAdmittance(0.01, 0.05);
  const ComplexD y2 = FaultAdmittance(1.0e-11f, 0.1);  // blank RFALLA: 1.0E-11

  EXPECT_EQ(RunAndStop(study), "ran");

  const ComplexD expected{data.ybus(kB2, kB2).re + y1.re + y2.re,
                          data.ybus(kB2, kB2).im + y1.im + y2.im};
  EXPECT_NEAR(data.ystate(kB2, kB2).re, expected.re, 1e-12 * std::fabs(expected.re));
  EXPECT_NEAR(data.ystate(kB2, kB2).im, expected.im, 1e-12 * std::fabs(expected.im));
  EXPECT_NEAR(data.yfalla[kB2].re, y1.re + y2.re, 1e-12 * std::fabs(y1.re + y2.re));
  EXPECT_NEAR(data.yfalla[kB2].im, y1.im + y2.im, 1e-12 * std::fabs(y1.im + y2.im));
  // The blank resistance is replaced in the schedule itself, at the second period, so later
  // readers see 1.0E-11 and not zero.
  EXPECT_EQ(data.schedule.rfalla[2], static_cast<double>(1.0e-11f));

  // One extinction takes both faults out, up to rounding.
  SetPeriods(data, {{.word = "EF", .axit = 2.0, .barra1 = "B2"}});
  EXPECT_EQ(RunAndStop(study), "ran");
  ExpectMatrixNear(data.ystate, data.ybus, 5, 1e-14);
  // The record of the fault is set to exactly zero, even though subtracting it from ystate may
  // leave rounding. An exact zero is what lets a second extinction be refused.
  EXPECT_EQ(data.yfalla[kB2], ComplexD{});
}

TEST(ThreePhaseFault, BlankResistanceAndReactanceMakeASolidFault) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  SetPeriods(data, {{.word = "FALLA TRIFASICA", .axit = 0.5, .barra1 = "B3"}});

  RunAndStop(study);

  // 1 / (1e-11 + j 1e-11) = 5e10 - j 5e10.
  const double v = 0.5 / static_cast<double>(1.0e-11f);
  EXPECT_NEAR(data.yfalla[kB3].re, v, 1e-6 * v);
  EXPECT_NEAR(data.yfalla[kB3].im, -v, 1e-6 * v);
  EXPECT_EQ(data.schedule.xfalla[1], static_cast<double>(1.0e-11f));
  // The substituted 1.0E-11 prints as 0.0000 because the banner has four decimals.
  EXPECT_TRUE(HasLine(Records(study.report.output()),
                      "     RED OPERANDO CON FALLA TRIFASICA DE VALOR RFALLA =   0.0000 PU y"));
}

TEST(ThreePhaseFault, AtAGeneratorInternalNode) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // A fault may name a machine, which puts it at the internal node, here node 1. RFALLA is given
  // as an explicit zero and is replaced just like a blank one.
  SetPeriods(data, {{.word = "F3", .axit = 0.5, .barra1 = "G1", .rfalla = 0.0, .xfalla = 0.2}});

  RunAndStop(study);

  const ComplexD y = FaultAdmittance(1.0e-11f, 0.2);
  EXPECT_NEAR(data.ystate(1, 1).im, data.ybus(1, 1).im + y.im, 1e-12);
  // With AXIT at 0.5 the period is not integrated, so ywork still holds the full five-node copy of
  // ystate. In an integrated period the reduction overwrites it.
  EXPECT_TRUE(MatricesEqual(data.ystate, data.ywork, 5));
}

// An extinction needs a fault still recorded at that very bus. A fault elsewhere, one already
// removed, or a diagonal changed by an opening doesn't count.
TEST(ExtinguishFault, WithoutAnActiveFaultAbortsTheRun) {
  const AbortCase cases[] = {
      {"never faulted", {{.word = "EF", .axit = 2.0, .barra1 = "B2"}}},
      {"fault at another bus",
       {{.word = "F3", .axit = 2.0, .barra1 = "B1", .xfalla = 0.1},
        {.word = "EF", .axit = 2.0, .barra1 = "B2"}}},
      {"cleared by CN",
       {{.word = "F3", .axit = 2.0, .barra1 = "B2", .xfalla = 0.1},
        {.word = "CN", .axit = 2.0},
        {.word = "EF", .axit = 2.0, .barra1 = "B2"}}},
      {"extinguished twice",
       {{.word = "F3", .axit = 2.0, .barra1 = "B2", .xfalla = 0.1},
        {.word = "EF", .axit = 2.0, .barra1 = "B2"},
        {.word = "EF", .axit = 2.0, .barra1 = "B2"}}},
      // An opening changes the diagonal but is no fault.
      {"after an opening",
       {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"},
        {.word = "EF", .axit = 2.0, .barra1 = "B2"}}},
  };
  const std::string message = kAbortPrefix + "SE INTENTO EXTINGUIR UNA FALLA INEXISTENTE ***";
  for (const AbortCase& c : cases) {
    MemoryStudy study;
    RunToAbort(study, c);  // interactive, and no pause all the same

    // The console gets two empty lines and the message, with no prompt after them, although the
    // study is interactive.
    EXPECT_EQ(Records(study.console.output()), (std::vector<std::string>{"", "", message}))
        << c.what;
    std::vector<std::string> report = Records(study.report.output());
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(report.end() - 3, report.end()),
              (std::vector<std::string>{"", "", message}))
        << c.what;
    // The message follows the banner of the extinction period.
    EXPECT_EQ(report[report.size() - 5],
              "     0.0000 SEGUNDOS, EN PASOS DE CALCULO DE 0.0100 SEGUNDOS.")
        << c.what;
  }
}

// Links 1 and 2 both join B1 and B2. An opening takes the last matching entry that is still
// closed, so link 2 goes first and link 1 on the second run.
TEST(OpenLink, ParallelLinksOpenOneAfterTheOtherAndTheOtherStaysCoupled) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  SetPeriods(data, {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}});

  EXPECT_EQ(RunAndStop(study), "ran");
  EXPECT_TRUE(data.links[2].open);  // the last matching entry
  EXPECT_FALSE(data.links[1].open);
  // The stamp is subtracted from ystate, so it agrees with a network built without the line up to
  // rounding, not bit for bit.
  ExpectMatrixNear(data.ystate, MatrixWithout({.line2 = false}), 5, 1e-14);
  EXPECT_NE(data.ystate(kB1, kB2).im, 0.0);

  // The same request again, on the state the first run left. The link already open has to be
  // passed over, or its stamp would come off twice.
  SetPeriods(data, {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}});
  EXPECT_EQ(RunAndStop(study), "ran");
  EXPECT_TRUE(data.links[1].open);
  ExpectMatrixNear(data.ystate, MatrixWithout({.line1 = false, .line2 = false}), 5, 1e-14);
}

// The names serve just to find the link. The subtraction then uses the link's own data, so both
// orders give identical bits and the matrices can be compared exactly.
TEST(OpenLink, NamesInEitherOrderOpenTheSameLink) {
  MemoryStudy forward, reversed;
  BuildTestNetwork(forward.d());
  BuildTestNetwork(reversed.d());
  SetPeriods(forward.d(), {{.word = "AE", .axit = 0.5, .barra1 = "B1", .barra2 = "B2"}});
  SetPeriods(reversed.d(), {{.word = "AE", .axit = 0.5, .barra1 = "B2", .barra2 = "B1"}});

  RunAndStop(forward);
  RunAndStop(reversed);

  EXPECT_TRUE(reversed.d().links[2].open);
  EXPECT_TRUE(MatricesEqual(forward.d().ystate, reversed.d().ystate, 5));
}

// With a ratio other than one, the two diagonal terms of the transformer differ. Taking them off
// by the order of the names in the period would swap them and leave a residue at both nodes.
TEST(OpenLink, TransformerWithOffNominalRatioIsRemovedWithItsRatioTerms) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // Named from its ratio side: the stamp still comes off its own end nodes.
  SetPeriods(data, {{.word = "APERTURA ENLACE", .axit = 2.0, .barra1 = "B3", .barra2 = "B2"}});

  EXPECT_EQ(RunAndStop(study), "ran");

  EXPECT_TRUE(data.links[3].open);
  ExpectMatrixNear(data.ystate, MatrixWithout({.transformer = false}), 5, 1e-14);
}

TEST(OpenLink, OpenedThenReclosedGivesBackThePrefaultMatrix) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // The links are reclosed in the order they were opened, not the reverse, and the transformer is
  // named from its other end. Neither may matter, since each stamp is added and removed on its
  // own.
  SetPeriods(data, {{.word = "AE", .axit = 2.0, .barra1 = "B2", .barra2 = "B3"},
                    {.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"},
                    {.word = "RE", .axit = 2.0, .barra1 = "B3", .barra2 = "B2"},
                    {.word = "RE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}});

  EXPECT_EQ(RunAndStop(study), "ran");

  for (int l = 1; l <= 3; ++l) EXPECT_FALSE(data.links[l].open) << l;
  ExpectMatrixNear(data.ystate, data.ybus, 5, 1e-14);
}

// A link that is absent and one that is already open give the same abort. In the second case the
// first two openings use up both parallels, so the third finds none.
TEST(OpenLink, NoClosedLinkOfThoseNamesAbortsAfterTheReportAndThePause) {
  const AbortCase cases[] = {
      {"no such link", {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B3"}}},
      {"both parallel links already open",
       {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"},
        {.word = "AE", .axit = 2.0, .barra1 = "B2", .barra2 = "B1"},
        {.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}}},
  };
  const std::string message = kAbortPrefix + "SE INTENTO ABRIR UN ENLACE INEXISTENTE ***";
  for (const AbortCase& c : cases) {
    MemoryStudy study;
    // One line of input is supplied for the pause. Unlike the extinction and reclosure aborts,
    // this one prompts and reads, and the count of records read confirms it did so once.
    study.console.SetInput("\n");
    RunToAbort(study, c);

    EXPECT_EQ(Records(study.console.output()),
              (std::vector<std::string>{"", "", message, "", kPausePrompt}))
        << c.what;
    EXPECT_EQ(study.console.records_read(), 1) << c.what;
    std::vector<std::string> report = Records(study.report.output());
    ASSERT_GE(report.size(), 5u);
    // The pause prompt goes to the console alone, so the report ends with the message.
    EXPECT_EQ(std::vector<std::string>(report.end() - 5, report.end()),
              (std::vector<std::string>{
                  "     A PARTIR DE LOS 0.0000 SEGUNDOS, EN PASOS DE CALCULO DE 0.0100 SEGUNDOS.",
                  "", "", "", message}))
        << c.what;
  }
}

// Just a link now marked open can be reclosed. A CN period or an earlier reclosure clears the
// mark, so an opening further back in the list is not enough.
TEST(RecloseLink, ALinkThatIsNotOpenIsRefusedAfterTheMatrixHeading) {
  const AbortCase cases[] = {
      {"closed link", {{.word = "RE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}}},
      {"no such link", {{.word = "RE", .axit = 2.0, .barra1 = "B1", .barra2 = "B3"}}},
      {"closed again by CN",
       {{.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"},
        {.word = "CN", .axit = 2.0},
        {.word = "RE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}}},
      {"reclosed twice",
       {{.word = "AE", .axit = 2.0, .barra1 = "B2", .barra2 = "B3"},
        {.word = "RE", .axit = 2.0, .barra1 = "B2", .barra2 = "B3"},
        {.word = "RE", .axit = 2.0, .barra1 = "B2", .barra2 = "B3"}}},
  };
  const std::string message = kAbortPrefix + "SE INTENTO CERRAR UN ENLACE INEXISTENTE ***";
  const std::string dashes63(63, '-');
  for (const AbortCase& c : cases) {
    MemoryStudy study;
    RunToAbort(study, c);  // interactive, and no pause all the same

    EXPECT_EQ(Records(study.console.output()), (std::vector<std::string>{"", "", message}))
        << c.what;
    std::vector<std::string> report = Records(study.report.output());
    ASSERT_GE(report.size(), 11u);
    // Heading, names row and numbers row of the complete matrix, then the
    // message; no element row.
    EXPECT_EQ(std::vector<std::string>(report.end() - 11, report.end()),
              (std::vector<std::string>{
                  "", "        " + dashes63,
                  "        M A T R I Z   A D M I T A N C I A   N O D A L   C O M P L E T A",
                  "        " + dashes63, "",
                  "       G1       G2       B1       B2       B3      ",
                  "         1        2        3        4        5", "", "", "", message}))
        << c.what;
  }
}

TEST(RecloseLink, ThePeriodRunsOnTheCurrentNetworkWithTheFaultStillIn) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // The fault goes in first and is never extinguished, so the opening and the reclosure both work
  // on an already faulted ystate.
  SetPeriods(data, {{.word = "F3", .axit = 2.0, .barra1 = "B2", .rfalla = 0.01, .xfalla = 0.05},
                    {.word = "AE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"},
                    {.word = "RE", .axit = 2.0, .barra1 = "B1", .barra2 = "B2"}});

  EXPECT_EQ(RunAndStop(study), "ran");

  // Ystate is the prefault network plus the fault.
  Matrix faulted = data.ybus;
  const ComplexD y = FaultAdmittance(0.01, 0.05);
  faulted(kB2, kB2) = {faulted(kB2, kB2).re + y.re, faulted(kB2, kB2).im + y.im};
  ExpectMatrixNear(data.ystate, faulted, 5, 1e-14);
  // The period's reduced matrix is that of Ystate, not that of Ybus.
  Matrix reduced_state = data.ystate;
  ASSERT_EQ(KronReduce(reduced_state, 5, 2), 0);
  Matrix reduced_prefault = data.ybus;
  ASSERT_EQ(KronReduce(reduced_prefault, 5, 2), 0);
  EXPECT_TRUE(MatricesEqual(data.ywork, reduced_state, 2));
  // Guards the check above: if the fault made no difference to the reduced matrix, equality with
  // reduced_state would prove nothing.
  EXPECT_FALSE(MatricesEqual(data.ywork, reduced_prefault, 2));
}

TEST(PeriodTail, APeriodShorterThanItsStepKeepsItsChangeButIsNotIntegrated) {
  // AXIT counts steps: half a step, a negative count and NaN are all too short. NaN makes every
  // ordered comparison false, so a test written the other way round could let it through to the
  // integration.
  for (double axit : {0.5, -3.0, std::nan("")}) {
    MemoryStudy study;
    CaseData& data = study.d();
    BuildTestNetwork(data);
    SetPeriods(data, {{.word = "F3", .axit = axit, .barra1 = "B2", .xfalla = 0.1}});
    // A nonzero start time shows that the period neither advances nor resets the clock. The value
    // is exact in binary, so it can be compared with equality.
    data.t = 0.125;
    const MachineState before = data.machine[1];

    EXPECT_EQ(RunAndStop(study), "ran");

    const std::string& report = study.report.output();
    EXPECT_TRUE(Mentions(report, "C O M P L E T A")) << axit;
    EXPECT_FALSE(Mentions(report, "R E D U C I D A")) << axit;
    EXPECT_FALSE(Mentions(report, "VOLCANDO")) << axit;
    EXPECT_EQ(data.t, 0.125) << axit;
    EXPECT_EQ(data.machine[1].delta, before.delta) << axit;
    // The fault was applied all the same, and a following period would start from the faulted
    // network.
    EXPECT_NE(data.ystate(kB2, kB2), data.ybus(kB2, kB2)) << axit;
    EXPECT_EQ(study.result(ResultFile::kAngle).output(), "") << axit;
  }
}

TEST(PeriodTail, AnIntegratedPeriodWritesReducedMatrixHeadingAndOneRowPerStep) {
  MemoryStudy study;
  CaseData& data = study.d();
  BuildTestNetwork(data);
  // Four steps of 0.01 end at t = 0.04. The starting point gets a row too, so the angle file holds
  // five.
  SetPeriods(data, {{.word = "EF", .paso = 0.01, .axit = 4.0, .barra1 = "B2"}});
  // The fault is put in by hand and must be entered in both places with the same value: the
  // extinction finds it in yfalla and subtracts it from ystate.
  data.yfalla[kB2] = {0.0, -1.0};
  data.ystate(kB2, kB2).im += -1.0;

  EXPECT_EQ(RunAndStop(study), "ran");

  const std::vector<std::string> report = Records(study.report.output());
  const auto reduced = std::find_if(report.begin(), report.end(), [](const std::string& r) {
    return r.find("R E D U C I D A") != std::string::npos;
  });
  const auto dump = std::find(report.begin(), report.end(),
                              "  VOLCANDO RESULTADOS DEL CALCULO EN EL TIEMPO ...");
  ASSERT_NE(reduced, report.end());
  ASSERT_NE(dump, report.end());
  // Both iterators point into the same vector, so the comparison checks that the reduced matrix is
  // written before the time results.
  EXPECT_LT(reduced, dump);
  EXPECT_EQ(report.end() - dump, 1 + 1 + 1 + 1 + 1);  // line, empty, names, labels, one row
  EXPECT_EQ(Records(study.result(ResultFile::kAngle).output()).size(), 5u);  // MAXIT = 5
  EXPECT_NEAR(data.t, 0.04, 1e-15);
}

}  // namespace
}  // namespace kirvo
