/*
 * Feeds case text from memory to the record readers and checks the values they return, the exact
 * bytes they write and how many records they consume. A test builds a MemoryStudy, sets its input
 * and calls the readers in the order of the records, because they share one case-file unit and its
 * position. A refused record shows as a StudyStopped exception, with the same line already on the
 * console and in the report. The line number in that message follows the records read so far, so
 * the text put before the record under test matters.
 */
#include "casedata/network_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "casedata/case_records.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::MemoryStudy;
using testing::Record;

// A title is a field of 75 columns printed after 7 blanks. The first has 22 characters, so 53
// blanks follow it; the second has 18, counting its own two leading and two trailing blanks, which
// are kept, so 57 follow.
TEST(ReadTitles, EchoesBothTitlesAndSkipsTheFreeLine) {
  MemoryStudy study;
  study.case_file.SetInput("ESTUDIO DE ESTABILIDAD\n  Segundo titulo  \nlinea libre\nresto\n");
  ReadTitles(study.units);
  const std::string blanks_after_first(75 - 22, ' ');
  const std::string blanks_after_second(75 - 18, ' ');
  EXPECT_EQ(study.report.output(),
            "\r\n   TITULOS:\r\n\r\n"
            "       ESTUDIO DE ESTABILIDAD" + blanks_after_first + "\r\n" +
                "         Segundo titulo  " + blanks_after_second + "\r\n");
  // Two titles and the free line; the fourth record, resto, must still be there for the next
  // reader.
  EXPECT_EQ(study.case_file.records_read(), 3);
}

// The text f has to be 5 characters wide, like the counts above it, or the column breaks. The
// table is built with 12 generators, and a caller with another count replaces that row's end.
std::string SizesTable(const char* f) {
  return "\r\n\r\n\r\n"
         "   INFORMACION GENERAL DEL SISTEMA DE POTENCIA A MODELAR:\r\n"
         "\r\n"
         "       Cantidad de Barras ..............................    3\r\n"
         "       Cantidad de Lineas ..............................    2\r\n"
         "       Cantidad de Transformadores .....................    0\r\n"
         "       Cantidad de Generadores .........................   12\r\n"
         "       Frecuencia Sincronica del Sistema ..............." +
         std::string(f) + "\r\n\r\n";
}

// The frequency has two implied decimals, so 6000 without a point reads as 60.00. It is blank both
// when the record stops after the fourth count and when eight blanks follow. The report prints one
// decimal: 59.95 shows as 60.0 while the value returned stays 59.95.
TEST(ReadSizesRecord, ReadsTheCountsAndDefaultsABlankFrequencyTo50) {
  const struct {
    const char* record;
    double f;
    const char* printed;
  } cases[] = {
      {"       3       2       0       8", 50.0, " 50.0"},
      {"       3       2       0       8        ", 50.0, " 50.0"},
      {"       3       2       0       8   60.00", 60.0, " 60.0"},
      {"       3       2       0       8    6000", 60.0, " 60.0"},  // implied decimals
      {"3       2              0       8   59.95", 59.95, " 60.0"},  // blanks are ignored
  };
  for (const auto& c : cases) {
    MemoryStudy study;
    study.case_file.SetInput(std::string(c.record) + "\nlibre\n");
    const SystemSizes data = ReadSizesRecord(study.units);
    // ReadSizesRecord leaves the free line after the sizes unread, so it takes this second call to
    // reach the 2 records checked below.
    ReadFreeLine(study.units);
    EXPECT_EQ(data.nb, 3) << c.record;
    EXPECT_EQ(data.nl, 2) << c.record;
    EXPECT_EQ(data.ntr, 0) << c.record;
    EXPECT_EQ(data.ng, 8) << c.record;
    EXPECT_EQ(data.f, c.f) << c.record;
    std::string table = SizesTable(c.printed);
    // Seven characters replace seven, so the count stays right-justified in its column.
    table.replace(table.find("   12\r\n"), 7, "    8\r\n");
    EXPECT_EQ(study.report.output(), table) << c.record;
    EXPECT_EQ(study.case_file.records_read(), 2) << c.record;
  }
}

struct SizesRefusal {
  const char* record;
  const char* detail;
};

// The records sit just past a limit while their other counts are acceptable, so that one check
// alone can refuse them. With NG = 19, allowed by itself, 81 buses give 100 nodes against 99; 150
// lines and 51 transformers give 201 links against 200.
TEST(ReadSizesRecord, RefusesCountsOutsideTheCapacitiesBeforeTheTable) {
  const SizesRefusal cases[] = {
      {"       0       0       0       1", "NB = 0 (SE REQUIERE AL MENOS UNA BARRA)"},
      {"       1       0       0       0", "NG = 0 (SE REQUIERE AL MENOS UN GENERADOR)"},
      {"       1      -1       0       1", "NL = -1 (NEGATIVO)"},
      {"       1       0      -2       1", "NTR = -2 (NEGATIVO)"},
      {"       1       0       0      20", "NG = 20 SUPERA EL MAXIMO DE 19"},
      {"      81       0       0      19", "NG + NB = 100 SUPERA EL MAXIMO DE 99 NUDOS"},
      {"      80     150      51      19", "NL + NTR = 201 SUPERA EL MAXIMO DE 200 ENLACES"},
  };
  for (const SizesRefusal& c : cases) {
    MemoryStudy study;
    study.case_file.SetInput("T1\nT2\nlibre\n" + std::string(c.record) + "\nlibre\n");
    study.report.PutRecord("ANTES");
    ReadTitles(study.units);
    const std::string before = study.report.output();
    try {
      ReadSizesRecord(study.units);
      // A non-fatal failure lets the loop go on to the remaining records.
      ADD_FAILURE() << "not refused: " << c.record;
    } catch (const StudyStopped& stop) {
      EXPECT_EQ(stop.kind, StudyStopped::Kind::kRefused);
    }
    const std::string line = std::string(" *** CASO RECHAZADO: DIMENSIONES DEL SISTEMA (LINEA 4 DEL "
                                         "ARCHIVO): ") + c.detail + "\r\n";
    EXPECT_EQ(study.console.output(), line);
    // Nothing but the refusal follows the titles, so the sizes table must not be started before
    // the counts are accepted.
    EXPECT_EQ(study.report.output(), before + line);
    EXPECT_EQ(study.case_file.records_read(), 4);
  }
}

// Both sums are exactly at their limits, 80 + 19 = 99 nodes and 150 + 50 = 200 links, so a check
// written with >= instead of > would fail here.
TEST(ReadSizesRecord, AcceptsACaseAtFullCapacity) {
  MemoryStudy study;
  study.case_file.SetInput("      80     150      50      19\nlibre\n");
  const SystemSizes data = ReadSizesRecord(study.units);
  EXPECT_EQ(data.ng + data.nb, 99);
  EXPECT_EQ(study.console.output(), "");
}

// A written decimal point overrides the two implied decimals: 1.05 and 105 both read as 1.05, and
// -530 reads as -5.3. Names keep their leading blank and their letter case, as " Norte" shows. The
// input has no final line end, and the record is still read.
TEST(ReadBusRecord, TakesTheFieldsByColumnWithTheirImpliedDecimals) {
  const struct {
    const char* record;
    BusRecord expected;
  } cases[] = {
      {"NORTE       1.05    -5.3    1.00    0.50    0.20    0.10",
       {Name("NORTE"), 1.05, -5.3, 1.0, 0.5, 0.2, 0.1}},
      {"NORTE        105    -530     100      50      20      10",
       {Name("NORTE"), 1.05, -5.3, 1.0, 0.5, 0.2, 0.1}},
      // Short record: missing fields are blank and read as zero.
      {" Norte      1.00", {Name(" Norte"), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      // Anything after the last field is ignored.
      {"SUR         1.00    0.00    0.00    0.00    0.00    0.00   99.99 comentario",
       {Name("SUR"), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
  };
  for (const auto& c : cases) {
    MemoryStudy study;
    study.case_file.SetInput(c.record);
    const BusRecord bus = ReadBusRecord(study.units, 1);
    EXPECT_EQ(bus.name.view(), c.expected.name.view()) << c.record;
    EXPECT_EQ(bus.v, c.expected.v) << c.record;
    EXPECT_EQ(bus.th, c.expected.th) << c.record;
    EXPECT_EQ(bus.pg, c.expected.pg) << c.record;
    EXPECT_EQ(bus.qg, c.expected.qg) << c.record;
    EXPECT_EQ(bus.pl, c.expected.pl) << c.record;
    EXPECT_EQ(bus.ql, c.expected.ql) << c.record;
  }
}

// These fields imply four decimals, so 15000 reads as 1.5. The record ends after X, which leaves G
// and B blank.
TEST(ReadLineRecord, ReadsFourDecimalFieldsAndLeavesAMissingShuntZero) {
  MemoryStudy study;
  study.case_file.SetInput(Record(2, {"NORTE", "SUR", "0.0200", "15000"}));
  const LineRecord line = ReadLineRecord(study.units, 1);
  EXPECT_EQ(line.from_name, "NORTE");
  EXPECT_EQ(line.to_name, "SUR");
  EXPECT_EQ(line.r, 0.02);
  EXPECT_EQ(line.x, 1.5);
  EXPECT_EQ(line.g, 0.0);
  EXPECT_EQ(line.b, 0.0);
}

// The reader neither refuses the blank N2 nor puts a default in its place, so the code that forms
// the ratio receives 0.0.
TEST(ReadTransformerRecord, KeepsABlankRatioTermAsZero) {
  MemoryStudy study;
  study.case_file.SetInput(Record(2, {"NORTE", "SUR", "0.0050", "0.1000", "1.0500", "", "-5.0000"}));
  const TransformerRecord transformer = ReadTransformerRecord(study.units, 1);
  EXPECT_EQ(transformer.r, 0.005);
  EXPECT_EQ(transformer.x, 0.1);
  EXPECT_EQ(transformer.n1, 1.05);
  EXPECT_EQ(transformer.n2, 0.0);
  EXPECT_EQ(transformer.phi, -5.0);
}

// A blank generator name is no reason for refusal: it comes back as the full eight blanks, and the
// bus name is still taken from columns 9 to 16.
TEST(ReadGeneratorRecord, ABlankNameIsReadAsBlanks) {
  MemoryStudy study;
  study.case_file.SetInput("        NORTE       0.25    5.00    2.00");
  const GeneratorRecord generator = ReadGeneratorRecord(study.units, 1);
  EXPECT_EQ(generator.name.view(), "        ");
  EXPECT_EQ(generator.bus_name, "NORTE");
  EXPECT_EQ(generator.xd, 0.25);
  EXPECT_EQ(generator.h, 5.0);
  EXPECT_EQ(generator.d, 2.0);
}

// The zero tests look at the single-precision values that enter the
// matrix (1.0E-50 rounds to zero, 1.0E-30 does not); H and V as read.
struct RecordCheck {
  // Selects the reader that Read calls for the record.
  enum class Kind { kBus, kLine, kTransformer, kGenerator } kind;
  std::string record;
  const char* refusal;  // nullptr when accepted
};

// The index passed is 2, the number the expected messages give after BARRA, GENERADOR and the
// others. The records returned are dropped, since these cases look at acceptance and messages
// alone.
void Read(const RecordCheck& c, const StudyUnits& units) {
  switch (c.kind) {
    case RecordCheck::Kind::kBus: ReadBusRecord(units, 2); break;
    case RecordCheck::Kind::kLine: ReadLineRecord(units, 2); break;
    case RecordCheck::Kind::kTransformer: ReadTransformerRecord(units, 2); break;
    case RecordCheck::Kind::kGenerator: ReadGeneratorRecord(units, 2); break;
  }
}

// A line needs R and X both zero to be refused, while a transformer is refused for X alone, even
// with R = 0.01. A negative D is accepted.
TEST(ReadRecords, RefuseTheValuesThatWouldDivideByZero) {
  using K = RecordCheck::Kind;
  // The smallest positive single is about 1.4E-45, so 1.0E-50 becomes zero there, yet the message
  // prints the value as read. XD' is tested before H, and zero before negative: -1.0E-50 with H =
  // -6.40 is reported as a zero XD'. H is compared as read, so -1.0E-50 counts as negative.
  const RecordCheck cases[] = {
      {K::kBus, Record(1, {"SUR", "", "0.00", "1.00"}), "BARRA 2 (LINEA 2 DEL ARCHIVO): V = 0.0000"},
      {K::kBus, Record(1, {"SUR", "1.0E-50"}), nullptr},
      {K::kLine, Record(2, {"NORTE", "SUR"}),
       "LINEA DE TRANSMISION 2 (LINEA 2 DEL ARCHIVO): R = 0.0000 Y X = 0.0000"},
      {K::kLine, Record(2, {"NORTE", "SUR", "1.0E-50", "1.0E-50"}),
       "LINEA DE TRANSMISION 2 (LINEA 2 DEL ARCHIVO): R = 1.0000E-50 Y X = 1.0000E-50"},
      {K::kLine, Record(2, {"NORTE", "SUR", "1.0E-30"}), nullptr},
      {K::kLine, Record(2, {"NORTE", "SUR", "", "0.1000"}), nullptr},
      {K::kTransformer, Record(2, {"NORTE", "SUR", "0.0100"}),
       "TRANSFORMADOR 2 (LINEA 2 DEL ARCHIVO): X = 0.0000"},
      {K::kTransformer, Record(2, {"NORTE", "SUR", "0.0100", "1.0E-50"}),
       "TRANSFORMADOR 2 (LINEA 2 DEL ARCHIVO): X = 1.0000E-50"},
      {K::kTransformer, Record(2, {"NORTE", "SUR", "", "1.0E-30"}), nullptr},
      {K::kGenerator, Record(2, {"G1", "NORTE", "", "5.00"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): XD' = 0.0000"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "1.0E-50", "5.00"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): XD' = 1.0000E-50"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "0.25"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): H = 0.0000"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "0.25", "1.0E-50"}), nullptr},
      // Negative values: refused after the zero check of the same field.
      {K::kGenerator, Record(2, {"G1", "NORTE", "-0.25", "5.00"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): REACTANCIA TRANSITORIA NEGATIVA (XD = -0.2500)"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "-0.25"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): REACTANCIA TRANSITORIA NEGATIVA (XD = -0.2500)"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "-1.0E-50", "-6.40"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): XD' = -1.0000E-50"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "0.25", "-6.40"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): CONSTANTE DE INERCIA NEGATIVA (H = -6.4000)"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "0.25", "-1.0E-50"}),
       "GENERADOR 2 (LINEA 2 DEL ARCHIVO): CONSTANTE DE INERCIA NEGATIVA (H = -1.0000E-50)"},
      {K::kGenerator, Record(2, {"G1", "NORTE", "0.25", "5.00", "-1.00"}), nullptr},
  };
  for (const RecordCheck& c : cases) {
    MemoryStudy study;
    study.case_file.SetInput("registro anterior\n" + c.record + "\n");
    ReadFreeLine(study.units);
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(Read(c, study.units)) << c.record;
      // An accepted record must leave the console empty.
      EXPECT_EQ(study.console.output(), "") << c.record;
      continue;
    }
    EXPECT_THROW(Read(c, study.units), StudyStopped) << c.record;
    const std::string line = std::string(" *** CASO RECHAZADO: ") + c.refusal + "\r\n";
    EXPECT_EQ(study.console.output(), line) << c.record;
    // Comparing the whole report also shows that the reader wrote nothing there before refusing.
    EXPECT_EQ(study.report.output(), line) << c.record;
  }
}

}  // namespace
}  // namespace kirvo
