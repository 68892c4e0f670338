/*
 * Checks how the event section of a case file is read and turned into a schedule of periods. Each
 * test writes fixed-column records into the in-memory case file of a MemoryStudy, runs
 * ReadEventSection on it and, where step counts matter, BuildSchedule afterwards, which needs the
 * schedule that the read has filled. Results are then compared in the schedule arrays and in the
 * captured console, report and debug output. Schedule arrays count from 1, and the closing record
 * takes the slot after the last period without counting as a period itself.
 */
#include "events/event_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "events/event_words.h"
#include "recordio/io_failure.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::MemoryStudy;
using testing::Padded;
using testing::Records;

// One event record in its columns, reals with their decimal point.
struct Event {
  // Members stand in column order, which designated initialisers must follow too. Those left out
  // keep their defaults, so an omitted nimpre or nvuelco is written as 0, which the reader
  // replaces in a period's record.
  double tinicio = 0.0;
  double paso = 0.0;
  int nimpre = 0;
  int nvuelco = 0;
  std::string word{};
  std::string barra1{};
  std::string barra2{};
  double rfalla = 0.0;
  double xfalla = 0.0;
};

// An F8.4 field holding value with its decimal point: the first of 4, 5,
// 6, 7, 3, 2 decimals that fits 8 columns and reads back as value.
std::string Field(double value) {
  char text[32];
  // Four decimals come first, so 0.01 becomes "  0.0100". More decimals serve small values:
  // 0.00001 reads back as 0 with four but is exact with five, " 0.00001". Fewer serve wide ones:
  // -327.68 takes nine columns with four decimals and fits as "-327.680".
  for (int decimals : {4, 5, 6, 7, 3, 2}) {
    std::snprintf(text, sizeof text, "%8.*f", decimals, value);
    // The width in the format is only a minimum, so a long value would spill over and shift every
    // later column; hence the size test. Reading back exactly matters because the step counts
    // under test depend on the last bits of these values.
    if (std::string(text).size() == 8 && std::strtod(text, nullptr) == value) return text;
  }
  ADD_FAILURE() << "no F8.4 field holds " << value;
  // ADD_FAILURE lets the test go on, and eight blanks keep the following fields in their columns.
  return std::string(8, ' ');
}

// Builds columns 1-8 and 9-16 for the two times, 17-24 and 25-32 for the counts, 33-47 for the
// word, 48-55 and 56-63 for the bars, and 64-71 and 72-79 for the fault impedance.
std::string Line(const Event& e) {
  char counts[32];
  std::snprintf(counts, sizeof counts, "%8d%8d", e.nimpre, e.nvuelco);
  return Field(e.tinicio) + Field(e.paso) + counts + Padded(e.word, 15) + Padded(e.barra1, 8) +
         Padded(e.barra2, 8) + Field(e.rfalla) + Field(e.xfalla);
}

const std::string kHeading =
    " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA";

void SetSection(MemoryStudy& study, const std::vector<std::string>& lines) {
  std::string text = kHeading + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  study.case_file.SetInput(text);
}

// Two generator nodes and three buses, for the node checks of F3 and EF.
void NameNodes(CaseData& data) {
  // Generator nodes are numbered before buses, so the five names fill nodes 1 to ng + nb and
  // names[0] is only a placeholder. Changing either count means changing the list and the loop
  // bound with it.
  data.ng = 2;
  data.nb = 3;
  const char* names[] = {"", "G1", "G2", "B1", "B2", "B3"};
  for (int n = 1; n <= 5; ++n) data.node_name[n] = Name(names[n]);
}

// Only StudyStopped is turned into a word, with each kind other than kAborted giving "refused". An
// IoFailure is not handled here, which is why the test of unreadable records calls
// ReadEventSection directly.
std::string ReadAndStop(MemoryStudy& study) {
  try {
    ReadEventSection(study.d(), study.units);
  } catch (const StudyStopped& stop) {
    return stop.kind == StudyStopped::Kind::kAborted ? "aborted" : "refused";
  }
  return "read";
}

// " AXIT(           k ) = " and the list-directed double.
std::string AxitLine(int k, std::string_view value) {
  char text[64];
  // The value is right-aligned in 20 columns and followed by five blanks, which belong to the
  // expected record. Copying the string_view gives the terminated text that %s needs.
  std::snprintf(text, sizeof text, " AXIT( %11d ) =  %20s     ", k, std::string(value).c_str());
  return text;
}

std::string MaxitLine(int k, int maxit) {
  char text[64];
  std::snprintf(text, sizeof text, " MAXIT( %11d )=  %11d", k, maxit);
  return text;
}

// Blanks and case count: the long forms of CN and FS have two blanks inside, a leading blank
// spoils a word, and "CN   X" fails because the columns after the abbreviation are compared as
// well.
TEST(EventWords, TwelveWordsOverAllFifteenColumns) {
  for (const char* word : {"CN", "CONFIG.  NORMAL", "F3", "FALLA TRIFASICA", "EF",
                           "EXTINCION FALLA", "AE", "APERTURA ENLACE", "RE", "RECIERRE ENLACE",
                           "FS", "FIN  SIMULACION"}) {
    EXPECT_TRUE(IsEventWord(EventWord(word))) << word;
  }
  for (const char* word : {"cn", " CN", "CONFIG. NORMAL", "FIN SIMULACION", "FIN", "CN   X",
                           "F 3", "Fs", "               "}) {
    EXPECT_FALSE(IsEventWord(EventWord(word))) << "[" << word << "]";
  }
  EXPECT_TRUE(IsClosingWord(EventWord("FS")));
  EXPECT_TRUE(IsClosingWord(EventWord("FIN  SIMULACION")));
  EXPECT_FALSE(IsClosingWord(EventWord("CN")));
  EXPECT_EQ(KindOfEvent(EventWord("CONFIG.  NORMAL")), PeriodKind::kNormal);
  EXPECT_EQ(KindOfEvent(EventWord("FALLA TRIFASICA")), PeriodKind::kFault);
  EXPECT_EQ(KindOfEvent(EventWord("EF")), PeriodKind::kExtinction);
  EXPECT_EQ(KindOfEvent(EventWord("APERTURA ENLACE")), PeriodKind::kOpening);
  EXPECT_EQ(KindOfEvent(EventWord("RE")), PeriodKind::kReclosing);
}

TEST(BuildSchedule, StepCountIsTheTruncatedQuotientPlusOne) {
  struct Case {
    double start, end, paso;
    double axit;
    std::string axit_text;  // list-directed, 17 significant digits
    int maxit;
    bool warning;
  };
  // AXIT is duration over step and MAXIT is its truncation plus one. From 0.2 to 0.35 the quotient
  // falls just short of 15, so 14 + 1 = 15, while an exact 10 gives 11. Truncation goes towards
  // zero: -0.5 gives 0 + 1 = 1, where rounding down would give 0. The warning appears when AXIT is
  // below 1, not at 1 itself.
  const Case cases[] = {
      {0.0, 0.1, 0.01, 10.0, "10.000000000000000", 11, false},
      {0.2, 0.35, 0.01, 14.999999999999996, "14.999999999999996", 15, false},
      {0.05, 0.15, 0.01, 9.999999999999998, "9.9999999999999982", 10, false},
      {0.0, 0.01, 0.01, 1.0, "1.0000000000000000", 2, false},     // step = duration
      {0.0, 0.01, 0.02, 0.5, "0.50000000000000000", 1, true},    // step twice the duration
      {0.2, 0.1, 0.01, -10.0, "-10.000000000000000", -9, true},  // ends before it starts
      {0.2, 0.195, 0.01, -0.5000000000000004, "-0.50000000000000044", 1, true},
  };
  for (const Case& c : cases) {
    MemoryStudy study;
    SetSection(study, {Line({.tinicio = c.start, .paso = c.paso, .word = "CN"}),
                       Line({.tinicio = c.end, .word = "FS"})});
    ReadEventSection(study.d(), study.units);

    BuildSchedule(study.d(), study.units);

    // Compared without a tolerance, since a difference in the last bit can move the truncated
    // count by a whole step.
    EXPECT_EQ(study.d().schedule.axit[1], c.axit) << c.start << " .. " << c.end;
    EXPECT_EQ(study.d().schedule.maxit[1], c.maxit) << c.start << " .. " << c.end;
    EXPECT_EQ(Records(study.debug.output()),
              (std::vector<std::string>{AxitLine(1, c.axit_text), MaxitLine(1, c.maxit)}))
        << c.start << " .. " << c.end;
    EXPECT_EQ(study.console.output().empty(), !c.warning) << c.start << " .. " << c.end;
  }
}

TEST(BuildSchedule, ReportsStartMessageAndStepWarningsInPeriodOrder) {
  MemoryStudy study;
  SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
                     Line({.tinicio = 0.1, .paso = 0.02, .word = "F3", .barra1 = "B1"}),
                     Line({.tinicio = 0.11, .paso = 0.01, .word = "EF", .barra1 = "B1"}),
                     Line({.tinicio = 12.5, .word = "FIN  SIMULACION"})});
  // The nodes must be named before the read, because the F3 and EF records are checked against
  // them there.
  NameNodes(study.d());
  ReadEventSection(study.d(), study.units);

  BuildSchedule(study.d(), study.units);

  // Period 2 lasts 0.11 - 0.1 = 0.01 with a step of 0.02, so its AXIT is about 0.5. This block is
  // expected on the console alone and, after the start message, in the report.
  const std::vector<std::string> warning = {
      "", "", " *** ADVERTENCIA: EL PASO DE CALCULO DE  0.0200 SEG. PARA EL PERIODO  2",
      "     ES INFERIOR A LA DURACION DEL MISMO:   0.0100 SEG."};
  std::vector<std::string> report = {
      "", " *** COMIENZA LA SIMULACION EN EL TIEMPO", "",
      " *** SE SIMULARAN (3) ESTADOS DIFERENTES DE LA RED,",
      "     CON UN TIEMPO MAXIMO DE SIMULACION DE   12.500 SEGUNDOS."};
  report.insert(report.end(), warning.begin(), warning.end());
  EXPECT_EQ(Records(study.report.output()), report);
  EXPECT_EQ(Records(study.console.output()), warning);
  // One AXIT and one MAXIT line for each of the three periods.
  EXPECT_EQ(Records(study.debug.output()).size(), 6u);
  EXPECT_EQ(study.d().t, -0.01);
}

// The clock starts at minus the PASO of the first record, even when that record is the closing
// one, and its TINICIO plays no part: 1.5 with a step of 0.25 gives -0.25, not 1.25.
TEST(BuildSchedule, ClosingRecordFirstGivesNoPeriods) {
  MemoryStudy study;
  SetSection(study, {Line({.tinicio = 1.5, .paso = 0.25, .word = "FS"})});
  ReadEventSection(study.d(), study.units);

  BuildSchedule(study.d(), study.units);

  EXPECT_EQ(study.d().schedule.nestados, 0);
  EXPECT_EQ(Records(study.report.output()),
            (std::vector<std::string>{
                "", " *** COMIENZA LA SIMULACION EN EL TIEMPO", "",
                " *** SE SIMULARAN (0) ESTADOS DIFERENTES DE LA RED,",
                "     CON UN TIEMPO MAXIMO DE SIMULACION DE    1.500 SEGUNDOS."}));
  EXPECT_EQ(study.debug.output(), "");
  EXPECT_EQ(study.d().t, -0.25);
}

// Zero and blank are treated alike, as record 1 writes zeros and record 3 leaves the columns
// empty. A negative count is kept as given.
TEST(ReadEventSection, BlankIntervalsTakeTheirDefaultsAndNegativeOnesStay) {
  MemoryStudy study;
  SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
                     Line({.tinicio = 0.1, .paso = 0.01, .nimpre = -4, .nvuelco = 7, .word = "CN"}),
                     // blank fields: columns 17 .. 32 left empty
                     Field(0.2) + Field(0.01) + std::string(16, ' ') + "CN",
                     Line({.tinicio = 0.3, .word = "FS"})});

  EXPECT_EQ(ReadAndStop(study), "read");

  const PeriodSchedule& s = study.d().schedule;
  EXPECT_EQ(s.nestados, 3);
  EXPECT_EQ(s.nimpre[1], 9999);
  EXPECT_EQ(s.nvuelco[1], 1);
  EXPECT_EQ(s.nimpre[2], -4);
  EXPECT_EQ(s.nvuelco[2], 7);
  EXPECT_EQ(s.nimpre[3], 9999);
  EXPECT_EQ(s.nvuelco[3], 1);
  EXPECT_EQ(s.nimpre[4], 0);  // the closing record's are not replaced
  EXPECT_EQ(s.nvuelco[4], 0);
  EXPECT_EQ(s.tinicio[4], 0.3);
  EXPECT_EQ(study.report.output(), "");
}

TEST(ReadEventSection, UnrecognisedWordEndsTheRunWithItsMessageAndAPause) {
  for (const char* word : {"cn", " CN", "CONFIG. NORMAL", "FIN SIMULACION", "FIN"}) {
    MemoryStudy study;
    study.units.interactive = true;
    // One line of input answers the pause; records_read below confirms that exactly one is
    // consumed.
    study.console.SetInput("\n");
    // Near misses of the closing word are placed last, where a closing record is due, and the
    // others first, so that the reader meets the bad word in the position it resembles.
    const bool closing_position = std::string(word).starts_with("FIN");
    if (closing_position) {
      SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
                         Line({.tinicio = 0.5, .word = word})});
    } else {
      SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = word}),
                         Line({.tinicio = 0.5, .word = "FS"})});
    }

    EXPECT_EQ(ReadAndStop(study), "aborted") << word;

    const std::vector<std::string> message = {
        "", "   ERROR:  EL EVENTO [" + Padded(word, 15) + "] SOLICITADO NO PUEDE SER",
        "   INTERPRETADO POR EL PROGRAMA. SE INTERRUMPIRA SU EJECUCION.", "",
        "   PRESIONE CUALQUIER TECLA PARA PROSEGUIR"};
    // The console carries the pause prompt after the message; the report receives the message
    // alone.
    std::vector<std::string> console = message;
    console.push_back("");
    console.push_back("                  PRESIONE CUALQUIER TECLA PARA PROSEGUIR");
    EXPECT_EQ(Records(study.console.output()), console) << word;
    EXPECT_EQ(study.console.records_read(), 1) << word;
    EXPECT_EQ(Records(study.report.output()), message) << word;
    EXPECT_EQ(study.debug.output(), "") << word;
  }
}

// Input that ends before a closing record is a read failure, unlike ten complete records without
// one, which the study refuses with a message of its own. In the second study, "1X1" stands in the
// nimpre columns.
TEST(ReadEventSection, UnreadableRecordIsAnInputFailure) {
  MemoryStudy study;
  SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"})});  // no closing record
  EXPECT_THROW(ReadEventSection(study.d(), study.units), IoFailure);

  MemoryStudy letters;
  SetSection(letters, {"  0.0000  0.0100     1X1       1CN"});
  EXPECT_THROW(ReadEventSection(letters.d(), letters.units), IoFailure);
}

TEST(ReadEventSection, RefusesEventsWhoseStepCountCannotBeFormed) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;
    std::string detail;
  };
  // A period's AXIT can be formed only once the next record gives its end, so the message names
  // event k + 1 for period k. In the closed-period case 0.4 / 0.00001 = 40000 is reported although
  // that record's own step is zero. The infinite case is typed by hand because Field has no
  // exponent form: 1 / 1.0E-320 exceeds the range of a double.
  const Case cases[] = {
      {"AXIT of 32768 or more",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
        Line({.tinicio = 327.68, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): AXIT DEL PERIODO 1 = 32768.0000 (LIMITE 32767 PASOS)"},
      {"AXIT of -32769 or less",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
        Line({.tinicio = 0.1, .paso = 0.01, .word = "CN"}),
        Line({.tinicio = -327.6, .word = "FS"})},
       "EVENTO 3 (LINEA 4 DEL ARCHIVO): AXIT DEL PERIODO 2 = -32770.0000 (LIMITE -32768 PASOS)"},
      {"AXIT not finite",
       {"  0.0000" "1.0E-320" "       0       0" "CN",
        Line({.tinicio = 1.0, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): AXIT DEL PERIODO 1 = INFINITO"},
      {"zero step",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
        Line({.tinicio = 0.1, .paso = 0.0, .word = "AE", .barra1 = "B1", .barra2 = "B2"}),
        Line({.tinicio = 0.2, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): PASO = 0.0000"},
      {"negative step",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
        Line({.tinicio = 0.1, .paso = -0.01, .word = "AE", .barra1 = "B1", .barra2 = "B2"}),
        Line({.tinicio = 0.2, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): PASO DE CALCULO NEGATIVO (PASO = -0.0100)"},
      // Periods that run backwards in time (a negative step over a negative
      // duration) were integrated all the same.
      {"negative step over a negative duration",
       {Line({.tinicio = 0.5, .paso = -0.01, .word = "CN"}),
        Line({.tinicio = 0.0, .word = "FS"})},
       "EVENTO 1 (LINEA 2 DEL ARCHIVO): PASO DE CALCULO NEGATIVO (PASO = -0.0100)"},
      {"fault at no node",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "F3", .barra1 = "B4"}),
        Line({.tinicio = 0.2, .word = "FS"})},
       "EVENTO 1 (LINEA 2 DEL ARCHIVO): BARRA1 = 'B4' NO ES UN NUDO DE LA RED"},
      {"extinction at no node (case counts)",
       {Line({.tinicio = 0.0, .paso = 0.01, .word = "F3", .barra1 = "B1"}),
        Line({.tinicio = 0.1, .paso = 0.01, .word = "EXTINCION FALLA", .barra1 = "b1"}),
        Line({.tinicio = 0.2, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): BARRA1 = 'b1' NO ES UN NUDO DE LA RED"},
      // The period that a record closes is checked before the record's own.
      {"closed period before own step",
       {Line({.tinicio = 0.0, .paso = 0.00001, .word = "CN"}),
        Line({.tinicio = 0.4, .paso = 0.0, .word = "CN"}),
        Line({.tinicio = 0.5, .word = "FS"})},
       "EVENTO 2 (LINEA 3 DEL ARCHIVO): AXIT DEL PERIODO 1 = 40000.0000 (LIMITE 32767 PASOS)"},
      {"no closing record among ten",
       std::vector<std::string>(10, Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"})),
       "EVENTO 10 (LINEA 11 DEL ARCHIVO): NINGUNO DE LOS 10 EVENTOS ES 'FS' O 'FIN  SIMULACION'"},
  };
  for (const Case& c : cases) {
    MemoryStudy study;
    NameNodes(study.d());
    SetSection(study, c.lines);

    EXPECT_EQ(ReadAndStop(study), "refused") << c.what;

    const std::string line = " *** CASO RECHAZADO: " + c.detail;
    // The whole output is compared, so a refusal must give one line on each of the two and nothing
    // before or after it.
    EXPECT_EQ(Records(study.console.output()), std::vector<std::string>{line}) << c.what;
    EXPECT_EQ(Records(study.report.output()), std::vector<std::string>{line}) << c.what;
  }
}

TEST(ReadEventSection, AcceptsTheLimitsOfTheStepCount) {
  struct Case {
    double end;
    int maxit;
  };
  // 0 .. end in steps of 0.01; trunc(AXIT) must lie in -32768 .. 32767.
  const Case cases[] = {{327.67, 32768}, {-327.68, -32767}};
  // The limit applies to the truncated AXIT, not to MAXIT: 32767 steps are accepted and give MAXIT
  // 32768, which no longer fits a signed 16-bit integer.
  for (const Case& c : cases) {
    MemoryStudy study;
    SetSection(study, {Line({.tinicio = 0.0, .paso = 0.01, .word = "CN"}),
                       Line({.tinicio = c.end, .word = "FS"})});

    EXPECT_EQ(ReadAndStop(study), "read") << c.end;
    BuildSchedule(study.d(), study.units);
    EXPECT_EQ(study.d().schedule.maxit[1], c.maxit) << c.end;
  }
}

TEST(ReadEventSection, NinePeriodsAndTheClosingRecordFillTheTables) {
  MemoryStudy study;
  std::vector<std::string> lines;
  for (int k = 0; k < 9; ++k) {
    // Dividing gives the double nearest to each tenth, which Field can write and read back. Adding
    // 0.1 repeatedly would drift to values such as 0.30000000000000004, which no eight-column
    // field holds.
    lines.push_back(Line({.tinicio = k / 10.0, .paso = 0.01, .word = "CN"}));
  }
  lines.push_back(Line({.tinicio = 0.9, .word = "FS"}));
  SetSection(study, lines);

  EXPECT_EQ(ReadAndStop(study), "read");
  EXPECT_EQ(study.d().schedule.nestados, 9);
  // The closing record lands in slot 10, the last one: ten records are the most the section takes,
  // and so nine periods.
  EXPECT_EQ(study.d().schedule.tinicio[10], 0.9);
}

}  // namespace
}  // namespace kirvo
