/*
 * Checks how ParseCaseEvents turns the text of a fixed-column case file into titles, generators
 * and event marks, each mark holding the time written in the file beside the clock counted in
 * steps. CaseWithEvents and Event build small cases in memory, so a test states just the records
 * it is about; one test reads a fixture file instead. DiagnosticOf folds both kinds of failure
 * into one string that can be compared whole.
 */
#include "plot/case_events.h"

#include <gtest/gtest.h>

#include "casedata/event_word_table.h"
#include "plot_fixture.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The smallest case: one bus, BARRA2, with its machine, then the event
// section (line 10 on).
std::string CaseWithEvents(std::initializer_list<std::string> events) {
  std::string text =
      "TITULO UNO\r\nTITULO DOS\r\nlibre\r\n       1       0       0       1\r\n"
      "barras\r\nBARRA2      1.00    0.00    0.00    0.00    0.00    0.00\r\nlineas\r\n"
      "transformadores\r\ngeneradores\r\nG1      BARRA2      0.20    5.00    0.00\r\n"
      "EVENTOS\r\n";
  for (const std::string& e : events) text += e + "\r\n";
  return text;
}

// An event record with TINICIO's field as given and the word in columns 33-47.
std::string Event(std::string time_field, std::string word, std::string bus1 = "") {
  // The time field has to be 8 characters wide: with three more fields of 8 it fills columns 1 to
  // 32, which puts the word at column 33 and the bus at column 48. A second bus can follow inside
  // bus1 if the first is padded to 8.
  std::string record = time_field + "    0.01       0       0";
  word.resize(15, ' ');
  return record + word + bus1;
}

// The parsed events are dropped, as only the outcome counts. The prefix keeps a StudyStopped apart
// from an IoFailure, and a text that parses gives "no failure", which matches no expected
// diagnostic.
std::string DiagnosticOf(std::string_view text) {
  try {
    ParseCaseEvents(text, "C.EST");
  } catch (const IoFailure& failure) {
    return failure.Diagnostic();
  } catch (const StudyStopped& stopped) {
    return "refused: " + stopped.reason;
  }
  return "no failure";
}

TEST(CaseEvents, ReadsTitlesAndEventsOfTheFixtureCase) {
  std::string name = (plot_test::FixtureDir() / "TRES.EST").string();
  CaseEvents events = ParseCaseEvents(plot_test::ReadFile(name), name);
  EXPECT_EQ(events.titles[0], "CASO DE PRUEBA SINTETICO: TRES MAQUINAS");
  EXPECT_EQ(events.titles[1], "FALLA EN BARRA2 DESPEJADA A LOS 0.2 S");
  ASSERT_EQ(events.marks.size(), 4u);
  const char* codes[] = {"CN", "F3", "EF", "FS"};
  const double times[] = {0.0, 0.1, 0.2, 0.4};
  // Each period takes one step more than its duration holds: 3 steps of
  // 0.05 s for CN and for F3, 5 for EF, from a clock that starts at -0.05.
  const double clocks[] = {0.0, 0.10, 0.25, 0.50};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events.marks[i].code, codes[i]);
    EXPECT_EQ(events.marks[i].time, times[i]);
    EXPECT_NEAR(events.marks[i].clock, clocks[i], 1e-12);
    EXPECT_EQ(events.marks[i].nvuelco, 1);  // 0 in the file: every step
  }
  EXPECT_EQ(events.marks[1].bus1, "BARRA2");
  EXPECT_EQ(events.marks[2].bus1, "BARRA2");
  ASSERT_EQ(events.generators.size(), 3u);
  EXPECT_EQ(events.generators[1].name, "G2 NORTE");
  EXPECT_EQ(events.generators[1].h, 6.40);
  EXPECT_EQ(events.generators[2].h, 3.01);
}

TEST(CaseEvents, ReadsTheStartTimeAsTheCaseReaderDoes) {
  struct Case {
    std::string field;
    double time;
  };
  const Case cases[] = {
      {"     0.5", 0.5},
      {"    2000", 0.2},       // no point: four implied decimals
      {"        ", 0.0},       // blank field
      {"  1 5000", 1.5},       // blanks inside are skipped: 15000
      {" -1.5E-1", -0.15},
      {"   25D-1", 0.00025},   // implied decimals apply before the exponent
      {"   1.5+1", 15.0},      // a sign alone starts the exponent
      {"  0.25  ", 0.25},
  };
  for (const Case& c : cases) {
    // The FS record closes the list; without it the parse would run into the end of the file. The
    // field that reads as 15.0 starts after this FS at 2.0, and two marks are still expected.
    CaseEvents events = ParseCaseEvents(
        CaseWithEvents({Event(c.field, "F3", "BARRA2"), Event("     2.0", "FS")}), "C.EST");
    ASSERT_EQ(events.marks.size(), 2u) << c.field;
    EXPECT_DOUBLE_EQ(events.marks[0].time, c.time) << "'" << c.field << "'";
  }
}

TEST(CaseEvents, ACommaEndsANumericFieldAndShiftsTheFieldsAfterIt) {
  // Commas close the first four fields early, so the word starts right after the fourth comma. It
  // still takes 15 columns, hence the blanks between EF and BARRA2.
  CaseEvents events =
      ParseCaseEvents(CaseWithEvents({"0.3,0.01,0,0,EF             BARRA2", Event("     1.0", "FS")}),
                      "C.EST");
  ASSERT_EQ(events.marks.size(), 2u);
  EXPECT_EQ(events.marks[0].time, 0.3);
  EXPECT_EQ(events.marks[0].code, "EF");
  EXPECT_EQ(events.marks[0].bus1, "BARRA2");
}

TEST(CaseEvents, LongWordsGiveTheirCodesAndOnlyExactWordsCount) {
  const std::pair<std::string, std::string> words[] = {
      {"CONFIG.  NORMAL", "CN"}, {"FALLA TRIFASICA", "F3"}, {"EXTINCION FALLA", "EF"},
      {"APERTURA ENLACE", "AE"}, {"RECIERRE ENLACE", "RE"}, {"FIN  SIMULACION", "FS"},
      {"CN", "CN"},              {"RE", "RE"},              {"cn", ""},
      {" CN", ""},               {"CONFIG. NORMAL", ""},    {"FIN SIMULACION", ""},
  };
  // An empty code means an unknown word. The long words are exactly 15 characters with their
  // double blanks, so CONFIG. NORMAL with a single blank gets no code.
  for (const auto& [word, code] : words) EXPECT_EQ(EventCodeOf(word), code) << word;
}

TEST(CaseEvents, ReadingStopsAtTheClosingWordAndAWordTheRunDidNotKnowStopsIt) {
  CaseEvents closed = ParseCaseEvents(
      CaseWithEvents({Event("     0.0", "CN"), Event("     0.4", "FS"), Event("     0.9", "F3")}),
      "C.EST");
  ASSERT_EQ(closed.marks.size(), 2u);
  EXPECT_EQ(closed.marks[1].code, "FS");

  EXPECT_EQ(DiagnosticOf(CaseWithEvents(
                {Event("     0.0", "CN"), Event("     0.1", "cn"), Event("     0.4", "FS")})),
            "refused: palabra de evento no reconocida [cn             ]");
}

TEST(CaseEvents, TheClockCountsTheStepsOfThePeriodsFromTheFirstEvent) {
  // The clock is 0 at the first event, whatever its time. CN lasts 0.25 s, so 25 + 1 steps lead to
  // -0.01 + 0.26 = 0.25; F3 lasts 1.75 s, so 175 + 1 steps lead to 0.25 + 1.76 = 2.01.
  CaseEvents events = ParseCaseEvents(
      CaseWithEvents(
          {Event("     0.5", "CN"), Event("    0.75", "F3", "BARRA2"), Event("     2.5", "FS")}),
      "C.EST");
  ASSERT_EQ(events.marks.size(), 3u);
  // 26 steps of 0.01 s in the first period, 176 in the second, from -0.01.
  EXPECT_EQ(events.marks[0].clock, 0.0);
  EXPECT_NEAR(events.marks[1].clock, 0.25, 1e-12);
  EXPECT_NEAR(events.marks[2].clock, 2.01, 1e-12);
  EXPECT_EQ(events.marks[1].time, 0.75);
}

TEST(CaseEvents, SectionCountsSayHowManyLinesToSkip) {
  // NB 2, NL 1, NTR 1, NG 1: 2 + 1 + 1 + 1 records and four free lines.
  std::string text =
      "T1\nT2\nlibre\n       2       1       1       1\nbarras\nB1          1.00\n"
      "B2          1.00\nlineas\nB1      B2        0.0000  0.1000\ntransformadores\n"
      "B1      B2        0.0000  0.1000\ngeneradores\nG1      B1          0.20    5.00\n"
      "EVENTOS\n" + Event("     0.0", "CN") + "\n" +
      Event("     0.3", "AE", "B1      B2") + "\n" + Event("     0.6", "FS") + "\n";
  // The lines of this text end in a bare line feed, those of CaseWithEvents in carriage return and
  // line feed, so both endings are covered.
  CaseEvents events = ParseCaseEvents(text, "C.EST");
  ASSERT_EQ(events.marks.size(), 3u);
  EXPECT_EQ(events.marks[1].code, "AE");
  EXPECT_EQ(events.marks[1].bus1, "B1");
  EXPECT_EQ(events.marks[1].bus2, "B2");
  ASSERT_EQ(events.generators.size(), 1u);
  EXPECT_EQ(events.generators[0].name, "G1");
}

TEST(CaseEvents, AnUnreadableCaseFileIsAnIoFailureNamingTheLineAndARefusedOneIsRefused) {
  struct Case {
    std::string text;
    std::string diagnostic;
  };
  const Case cases[] = {
      {CaseWithEvents({Event("  0.1x00", "F3")}),
       "kirvo: file 'C.EST', line 12\nkirvo: Bad value during floating point read: '  0.1x00'\n"},
      {"T1\nT2\nlibre\n       1       0       0      1A\n",
       "kirvo: file 'C.EST', line 4\nkirvo: Bad value during integer read: '      1A'\n"},
      {CaseWithEvents({Event("     0.0", "CN")}), "kirvo: file 'C.EST', line 13\nkirvo: End of file\n"},
      {"T1\nT2\nlibre\n       3       0       0       1\nbarras\nB1          1.00\n",
       "kirvo: file 'C.EST', line 7\nkirvo: End of file\n"},
      // What the study would refuse, the plot does not place on a clock.
      {CaseWithEvents({Event("    -Inf", "F3")}),
       "refused: EVENTO 1 (LINEA 12 DEL ARCHIVO): TINICIO = -INFINITO"},
      {CaseWithEvents({Event("     0.0", "F3", "NINGUNA"), Event("     1.0", "FS")}),
       "refused: EVENTO 1 (LINEA 12 DEL ARCHIVO): BARRA1 = 'NINGUNA' NO ES UN NUDO DE LA RED"},
      {CaseWithEvents({Event("     0.0", "CN"), Event("  5000.0", "FS")}),
       "refused: EVENTO 2 (LINEA 13 DEL ARCHIVO): AXIT DEL PERIODO 1 = 500000.0000 (LIMITE 32767 "
       "PASOS)"},
  };
  // In the last case 5000 s at 0.01 s per step makes 500000 steps. The -Inf case has no FS record,
  // yet its refusal is expected, not an end of file.
  for (const Case& c : cases) EXPECT_EQ(DiagnosticOf(c.text), c.diagnostic) << c.text;
}

}  // namespace
}  // namespace kirvo
