/*
 * Runs whole case texts through the reading of the network sections and the prefault report, and
 * compares what they leave in the report, the console, the case file and the case record. CaseText
 * builds the input, CaseRun loads it into an in-memory study, and Prefault calls the two stages in
 * order, since the report needs the Ybus and the voltages that reading produces. The tests cover a
 * small case worked by hand, empty sections, refusals of bad records, and a case that fills the
 * tables.
 */
#include "network/network_sections.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "casedata/case_records.h"
#include "network/network_fixture.h"
#include "network/prefault_report.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::MemoryStudy;
using testing::Record;
using testing::Records;

// The network sections of a case, section by section, with the free lines
// put in by Text().
struct CaseText {
  // Numbers of buses, lines, transformers and generators, then an optional frequency, for which 50
  // Hz stands when it is left out. They must agree with the lists below, because reading goes by
  // these counts.
  std::string sizes;
  std::vector<std::string> buses;
  std::vector<std::string> lines;
  std::vector<std::string> transformers;
  std::vector<std::string> generators;
  // The first record after the generators; finding it unread shows that the reading stopped at the
  // right place.
  std::string after = "CN      evento siguiente\n";

  // Free lines stand in front of a section even when its list is empty. Two titles, a free line,
  // the sizes and another free line come first, so the first bus is record 6, and the record
  // numbers in the refusal messages follow from this layout.
  std::string Text() const {
    std::string text = "PRIMER TITULO\nSEGUNDO TITULO\nlibre\n" + sizes + "\nlibre 5\n";
    for (const std::string& r : buses) text += r + "\n";
    text += "libre lineas\n";
    for (const std::string& r : lines) text += r + "\n";
    text += "libre transformadores\n";
    for (const std::string& r : transformers) text += r + "\n";
    text += "libre generadores\n";
    for (const std::string& r : generators) text += r + "\n";
    return text + after;
  }
};

// One generator G1 behind Xd' = 0.25 on NORTE (V = 1, PG = 1, QG = 0.5),
// a line NORTE - SUR of X = 0.5 and a load 0.5 + j0.2 at SUR (V = 1).
CaseText SmallCase() {
  // The first argument of Record goes with the number of names that open the record: none for the
  // sizes, one for a bus, two for a line or a generator.
  return CaseText{
      .sizes = Record(0, {"2", "1", "0", "1"}),
      .buses = {Record(1, {"NORTE", "1.00", "0.00", "1.00", "0.50"}),
                Record(1, {"SUR", "1.00", "0.00", "0.00", "0.00", "0.50", "0.20"})},
      .lines = {Record(2, {"NORTE", "SUR", "0.0000", "0.5000"})},
      .transformers = {},
      .generators = {Record(2, {"G1", "NORTE", "0.25", "5.00", "1.00"})},
  };
}

// Report records end in CR LF, while the case text above uses a plain LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
std::string Blanks(int n) { return Repeat(' ', n); }

struct CaseRun {
  MemoryStudy study;
  // A shortcut to the record that the study owns. It must be declared after study, because members
  // are initialized in order and this one reads study.data.
  CaseData* data = study.data.get();

  // The file name has no part in reading; it is set because the report's NOTA 2 quotes it.
  explicit CaseRun(const CaseText& c, std::string_view case_file = "PRUEBA.EST") {
    study.case_file.SetInput(c.Text());
    data->file_names.case_file.Assign(case_file);
  }
  // A refusal in either call leaves as StudyStopped, so the report stage does not run after a
  // record was refused.
  void Prefault() {
    ReadNetworkSections(*data, study.units);
    PrefaultReport(*data, study.units);
  }
};

// Numbers by hand.  Bus NORTE: I = (1 - j0.5)/1, |I| = 1.118, angle
// -26.565.  SUR: GL = 0.5, BL = -0.2.  G1: E = 1 + j0.25 I = 1.125 + j0.25,
// |E| = 1.1524, angle atan(2/9) = 12.53.  Ybus: generator link -4j, line
// -2j, SUR load.  Ykron = -4j + 16 / (-6j + 4 / (0.5 - 2.2j))
// = 0.34173 - j0.28535; SG = |E|^2 conj(Ykron) = 0.45387 + j0.37898.
TEST(ReadNetworkSections, ReportsTheSmallCaseSectionBySection) {
  // The whole report is compared, so this case fixes the order of the sections and the blank lines
  // between them. NORTE and SUR are nodes 2 and 3, after the single generator.
  CaseRun run(SmallCase());
  run.Prefault();
  const std::string rule63 = Blanks(8) + Repeat('-', 63);
  const std::string rule64 = Blanks(7) + Repeat('-', 64);
  const std::string rule37 = Blanks(18) + Repeat('-', 37);
  const std::string expected = Lines({
      "",
      "   TITULOS:",
      "",
      "       PRIMER TITULO" + Blanks(75 - 13),
      "       SEGUNDO TITULO" + Blanks(75 - 14),
      "", "", "",
      "   INFORMACION GENERAL DEL SISTEMA DE POTENCIA A MODELAR:",
      "",
      "       Cantidad de Barras ..............................    2",
      "       Cantidad de Lineas ..............................    1",
      "       Cantidad de Transformadores .....................    0",
      "       Cantidad de Generadores .........................    1",
      "       Frecuencia Sincronica del Sistema ............... 50.0",
      "",
      "", "", "",
      "   CONVERSION DE LAS DEMANDAS DE POTENCIA EN ADMITANCIAS:",
      "", "",
      " " + Repeat('-', 17) + " R E S U L T A D O S   E N   B A R R A S  " + Repeat('-', 17),
      "",
      "  <- EN BARRA ->   <---- CORRIENTES  INYECTADAS ----> <-ADMITACIAS DE CARGA->",
      "   ID   NOMBRE     P. REAL  P.IMAG.   MODULO   ANGULO     G-LOAD     B-LOAD",
      " " + Repeat('-', 76),
      "    2   NORTE        1.000   -0.500    1.118  -26.565     0.0000     0.0000",
      "    3   SUR          0.000    0.000    0.000    0.000     0.5000    -0.2000",
      " " + Repeat('-', 76),
      "",
      "", "", "",
      "   OBTENCION DE LAS TENSIONES DETRAS DE LAS REACTANCIAS TRANSITORIAS:",
      "",
      " " + Repeat('-', 13) + " R E S U L T A D O S   E N   G E N E R A D O R E S  " + Repeat('-', 13),
      "",
      " < GENERADOR >< CONECTADO A >< Xd` ><  H  ><  D  ><-- TENSION DETRAS DE Xd` -->",
      "  ID  NOMBRE    ID  NOMBRE           [SEG]  [SEG] P. REAL P.IMAG. MODULO ANGULO",
      " " + Repeat('-', 78),
      "   1  G1         2  NORTE    0.25000  5.000 1.0000  1.125  0.250  1.1524  12.53",
      " " + Repeat('-', 78),
      "",
      "", "",
      rule63,
      "        R E D   E N   C O N F I G U R A C I O N   DE    P R E F A L L A",
      rule63,
      "",
      "        NOTA 1: En todo lo que sigue,  los valores contenidos  en  cada",
      "                celda  de  las  Matrices Admitancias  expuestas deberan",
      "                interpretarse como  PARTE REAL / PARTE IMAGINARIA.",
      "",
      rule63,
      "        M A T R I Z   A D M I T A N C I A   N O D A L   C O M P L E T A",
      rule63,
      "",
      "       G1       NORTE    SUR     ",
      "         1        2        3",
      "",
      "  1   0.0000   0.0000   0.0000",
      "     -4.0000   4.0000   0.0000",
      "",
      "  2   0.0000   0.0000   0.0000",
      "      4.0000  -6.0000   2.0000",
      "",
      "  3   0.0000   0.0000   0.5000",
      "      0.0000   2.0000  -2.2000",
      "",
      "", "",
      rule64,
      "       M A T R I Z    A D M I T A N C I A   N O D A L   R E D U C I D A",
      "            A   L O S   N U D O S   C O N   G E N E R A D O R E S",
      rule64,
      "",
      "       G1      ",
      "         1",
      "",
      "  1   0.3417",
      "     -0.2853",
      "",
      "", "",
      "     NOTA 2: Las Potencias Electricas Activas Generadas  y  anotadas en",
      "             la Tabla siguiente, se calcularon en base a la ecuacion ...",
      "",
      "             SG(i) = E`(i) * CONGJ {SUMATORIA [Ykron(i,j) * E`(j)]}",
      "                 con i = 1, 2, ..., NG  y  j = 1, 2, ..., NG",
      "",
      "             y deben concordar con los valores de  \"PG\"  que  figuran",
      "             en el lote de \"Datos de Barras\" del archivo PRUEBA.EST  ",
      "",
      rule37,
      "                  < GENERADOR >< POTENCIAS  GENERADAS >",
      "                   ID  NOMBRE  <  ACTIVA  >< REACTIVA >",
      rule37,
      "                    1  G1           0.4539     0.3790",
      rule37,
  });
  EXPECT_EQ(run.study.report.output(), expected);
  EXPECT_EQ(run.study.console.output(), "");

  // The case file is left at the event section.
  EXPECT_EQ(run.study.case_file.records_read(), 12);
  std::string next;
  ASSERT_TRUE(run.study.case_file.GetRecord(next));
  EXPECT_EQ(next, "CN      evento siguiente");

  // The state handed on to the simulation.
  const CaseData& data = *run.data;
  // The reduction is done in ywork; ystate still equals the full Ybus.
  EXPECT_EQ(data.ystate.elements, data.ybus.elements);
  EXPECT_NEAR(data.ywork(1, 1).re, 0.341734, 1e-6);
  // The mechanical power comes from the network solution, not from the PG of 1.00 in the bus
  // record; the two differ here because the voltages of this small case are not those of a solved
  // load flow.
  EXPECT_NEAR(data.pmec[1], 0.453865, 1e-6);
  // PMEC is the single-precision real part of SG widened to double, so the two are equal without a
  // tolerance.
  EXPECT_EQ(data.pmec[1], static_cast<double>(data.sg[1].re));
  EXPECT_EQ(data.links[1].from_name, "NORTE");
  EXPECT_EQ(data.links[1].to_name, "SUR");
}

TEST(ReadNetworkSections, EmptyLineAndTransformerSectionsStillHaveTheirFreeLines) {
  CaseText c = SmallCase();
  // The fifth field replaces the frequency of 50 Hz, and the inertia checked at the end depends on
  // it.
  c.sizes = Record(0, {"1", "0", "0", "1", "60.00"});
  c.buses = {Record(1, {"UNICA", "1.00", "0.00", "1.00", "0.50", "1.00", "0.50"})};
  c.lines.clear();
  // A blank name and no damping field: the generator gets its default name, and the record is
  // still accepted.
  c.generators = {Record(2, {"", "UNICA", "0.25", "5.00"})};
  CaseRun run(c);
  ReadNetworkSections(*run.data, run.study.units);
  // Five opening records, one bus, three free lines and one generator make 10; skipping the free
  // line of an empty section would shift the reading.
  EXPECT_EQ(run.study.case_file.records_read(), 10);
  EXPECT_EQ(run.data->node_name[1].view(), "GEN_1   ");
  EXPECT_EQ(run.data->f, 60.0);
  EXPECT_EQ(run.data->inertia[1], 5.0 / (60.0 * static_cast<double>(3.14159274101257324f)));
}

// One refusal of each kind: the console and the report get the line, the
// run stops, and the report keeps what was written before the refused
// record and nothing of it.
struct Refusal {
  const char* what;
  CaseText text;
  // For most kinds this is the last thing printed before the section of the refused record, or the
  // rule under its table heading.
  std::string kept_tail;  // the end of the report before the refusal line
  std::string detail;
};

std::vector<Refusal> Refusals() {
  const std::string bus_rule = " " + Repeat('-', 76) + "\r\n";
  const std::string generator_rule = " " + Repeat('-', 78) + "\r\n";
  const std::string title = "       SEGUNDO TITULO" + Blanks(75 - 14) + "\r\n";
  const std::string first_bus_row =
      "    2   NORTE        1.000   -0.500    1.118  -26.565     0.0000     0.0000\r\n";
  CaseText base = SmallCase();
  // Unlike the small case, the base has a transformer, so its section can be spoiled too. Its
  // records are 6 and 7 for the buses, 9 for the line, 11 for the transformer and 13 for the
  // generator.
  base.sizes = Record(0, {"2", "1", "1", "1"});
  base.transformers = {Record(2, {"SUR", "NORTE", "", "0.2000", "1.0500"})};

  std::vector<Refusal> rows;
  // The change is applied to a copy of the base, so one spoiled record does not carry over into
  // the next case.
  auto row = [&](const char* what, auto change, std::string tail, std::string detail) {
    CaseText c = base;
    change(c);
    rows.push_back({what, c, std::move(tail), std::move(detail)});
  };
  // The sizes are refused before their own section is printed, so the report ends with the titles.
  row("sizes", [](CaseText& c) { c.sizes = Record(0, {"2", "1", "1", "20"}); }, title,
      "DIMENSIONES DEL SISTEMA (LINEA 4 DEL ARCHIVO): NG = 20 SUPERA EL MAXIMO DE 19");
  // A blank V reads as zero. The first bus keeps its row and the second gets none; the message
  // counts buses within the section, not nodes.
  row("bus voltage",
      [](CaseText& c) { c.buses[1] = Record(1, {"SUR", "", "0.00", "0.00", "0.00", "0.50"}); },
      first_bus_row, "BARRA 2 (LINEA 7 DEL ARCHIVO): V = 0.0000");
  // A line is refused when R and X are both zero; R = 0 alone is accepted, as in the small case.
  row("line impedance", [](CaseText& c) { c.lines[0] = Record(2, {"NORTE", "SUR"}); },
      bus_rule + "\r\n",
      "LINEA DE TRANSMISION 1 (LINEA 9 DEL ARCHIVO): R = 0.0000 Y X = 0.0000");
  row("line bus",
      [](CaseText& c) { c.lines[0] = Record(2, {"NORTE", "ESTE", "0.0000", "0.5000"}); },
      bus_rule + "\r\n", "LINEA DE TRANSMISION 1 (LINEA 9 DEL ARCHIVO): LA BARRA 'ESTE' NO EXISTE");
  // For a transformer X = 0 is enough for a refusal, even though R = 0.01 is given here.
  row("transformer reactance",
      [](CaseText& c) { c.transformers[0] = Record(2, {"SUR", "NORTE", "0.0100"}); },
      bus_rule + "\r\n", "TRANSFORMADOR 1 (LINEA 11 DEL ARCHIVO): X = 0.0000");
  // The leading blank counts, so ' SUR' does not match SUR.
  row("transformer bus",
      [](CaseText& c) { c.transformers[0] = Record(2, {" SUR", "NORTE", "", "0.2000"}); },
      bus_rule + "\r\n", "TRANSFORMADOR 1 (LINEA 11 DEL ARCHIVO): LA BARRA ' SUR' NO EXISTE");
  // The table heading is written before the first generator is read, so the rule kept here is the
  // one under the heading, not the closing one.
  row("generator reactance",
      [](CaseText& c) { c.generators[0] = Record(2, {"G1", "NORTE", "", "5.00"}); },
      generator_rule, "GENERADOR 1 (LINEA 13 DEL ARCHIVO): XD' = 0.0000");
  row("generator inertia",
      [](CaseText& c) { c.generators[0] = Record(2, {"G1", "NORTE", "0.25", "0.00"}); },
      generator_rule, "GENERADOR 1 (LINEA 13 DEL ARCHIVO): H = 0.0000");
  // Names are compared with upper and lower case kept apart.
  row("generator bus",
      [](CaseText& c) { c.generators[0] = Record(2, {"G1", "norte", "0.25", "5.00"}); },
      generator_rule, "GENERADOR 1 (LINEA 13 DEL ARCHIVO): LA BARRA 'norte' NO EXISTE");
  // A third bus with neither load nor link: its diagonal, the first pivot,
  // is zero.  The refusal follows the complete matrix.
  row("Kron pivot",
      [](CaseText& c) {
        // The count is raised together with the added record. With one generator the third bus is
        // node 4, the last one and so the first to be eliminated.
        c.sizes = Record(0, {"3", "1", "1", "1"});
        c.buses.push_back(Record(1, {"AISLADA", "1.00"}));
      },
      "  4   0.0000   0.0000   0.0000   0.0000\r\n"
      "      0.0000   0.0000   0.0000   0.0000\r\n\r\n",
      "REDUCCION DE KRON: PIVOTE NULO O NO FINITO EN EL NUDO 4 ('AISLADA'): Y(4,4) = 0.0000 / "
      "0.0000");
  return rows;
}

TEST(ReadNetworkSections, RefusesEachKindOfBadRecordRightAfterReadingIt) {
  for (const Refusal& r : Refusals()) {
    CaseRun run(r.text);
    try {
      run.Prefault();
      // A case that is not refused is recorded as a failure and skipped, so the remaining kinds
      // are still tried.
      ADD_FAILURE() << r.what << ": not refused";
      continue;
    } catch (const StudyStopped& stop) {
      EXPECT_EQ(stop.kind, StudyStopped::Kind::kRefused) << r.what;
    }
    const std::string line = " *** CASO RECHAZADO: " + r.detail + "\r\n";
    // The console holds the refusal line and nothing else.
    EXPECT_EQ(run.study.console.output(), line) << r.what;
    const std::string& report = run.study.report.output();
    const std::string tail = r.kept_tail + line;
    // The sizes are unsigned, so without this check a report shorter than the tail would wrap the
    // start position of substr around.
    ASSERT_GE(report.size(), tail.size()) << r.what;
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << r.what;
  }
}

TEST(ReadNetworkSections, ATransformerToAnUnknownBusIsNotStamped) {
  CaseText c = SmallCase();
  c.sizes = Record(0, {"2", "1", "1", "1"});
  c.transformers = {Record(2, {"NORTE", "OESTE", "", "0.2000"})};
  CaseRun run(c);
  EXPECT_THROW(run.Prefault(), StudyStopped);
  const CaseData& data = *run.data;
  // Only the line: -1/(j0.5) = 2j off the diagonal, -2j on it.
  EXPECT_EQ(data.ybus(2, 3), (ComplexD{0.0, 2.0}));
  // The generator would add -4j here. Its absence shows that the run stopped before the generator
  // section.
  EXPECT_EQ(data.ybus(2, 2), (ComplexD{0.0, -2.0}));
  // Links are numbered through lines and then transformers, so the transformer is link 2. The
  // unknown bus is found before an impedance is stored.
  EXPECT_EQ(data.links[2].z, (ComplexD{0.0, 0.0}));
}

// Ten unnamed generators, ten buses, ten lines and ten transformers: every
// table full, 20-column complete matrices.
CaseText FullCase() {
  CaseText c;
  c.sizes = Record(0, {"10", "10", "10", "10"});
  // A leading zero keeps the names at seven characters, so the columns of the expected rows stay
  // even.
  auto bus = [](int i) { return std::string("BARRA") + (i < 10 ? "0" : "") + std::to_string(i); };
  for (int i = 1; i <= 10; ++i) {
    c.buses.push_back(Record(1, {bus(i), "1.00", "0.00", "0.50", "0.10", "0.40", "0.10"}));
    // The lines form a ring: i % 10 + 1 leads from bus 9 to 10 and from bus 10 back to 1.
    c.lines.push_back(Record(2, {bus(i), bus(i % 10 + 1), "0.0100", "0.1000", "", "0.0200"}));
    // The transformers skip one bus: bus 8 goes to 10, bus 9 to 1 and bus 10 to 2.
    c.transformers.push_back(
        Record(2, {bus(i), bus((i + 1) % 10 + 1), "", "0.2000", "1.0200"}));
    // Generator i stands on bus i, which is node 10 + i. The names are blank, so the tenth shows
    // the asterisk of the default name.
    c.generators.push_back(Record(2, {"", bus(i), "0.30", "4.00"}));
  }
  return c;
}

TEST(ReadNetworkSections, ACaseAtFullCapacityPrintsTwentyColumnMatrices) {
  CaseRun run(FullCase());
  run.Prefault();
  const CaseData& data = *run.data;
  EXPECT_EQ(data.nt(), 20);
  EXPECT_EQ(data.node_name[9].view(), "GEN_9   ");
  EXPECT_EQ(data.node_name[10].view(), "GEN_*   ");
  // Link 20 is the tenth transformer, after ten lines; it wraps around from bus 10 to bus 2.
  EXPECT_EQ(data.links[20].from_name, "BARRA10");
  EXPECT_EQ(data.links[20].to_name, "BARRA02");

  const std::vector<std::string> lines = Records(run.study.report.output());
  std::string names_row = Blanks(6);
  for (int k = 1; k <= 9; ++k) names_row += " GEN_" + std::to_string(k) + "   ";
  names_row += " GEN_*   ";
  // Taken before the bus names are added: the reduced matrix has the ten generator columns alone.
  const std::string reduced_names_row = names_row;
  for (int i = 1; i <= 10; ++i) {
    names_row += " BARRA" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
  }
  // Six blanks and 20 columns of nine make 186. This checks the test's own row, which would
  // otherwise match nothing in the report.
  ASSERT_EQ(names_row.size(), 186u);
  int complete = 0;
  int reduced = 0;
  int tenth_generator_rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == names_row) {
      ++complete;
      // From the names row, the numbers follow one record later, and after a blank record the real
      // and imaginary rows of node 1 stand at offsets 3 and 4.
      EXPECT_EQ(lines[i + 1].size(), 1u + 20 * 9);  // numbers row
      EXPECT_EQ(lines[i + 1].substr(lines[i + 1].size() - 9), "       20");
      EXPECT_EQ(lines[i + 3].substr(0, 3), "  1");
      EXPECT_EQ(lines[i + 3].size(), 3u + 20 * 9);  // real row of node 1
      EXPECT_EQ(lines[i + 4].size(), 3u + 20 * 9);  // its imaginary row
    }
    if (lines[i] == reduced_names_row) {
      ++reduced;
      // Three places for the node number and ten columns of nine make 93 characters.
      EXPECT_EQ(lines[i + 3].size(), 3u + 10 * 9);
    }
    // The first 14 characters are the number in four places, two blanks and the eight-character
    // name, which picks out the row of the generator table and not the one in the power table,
    // where the number stands further right.
    if (lines[i].substr(0, 14) == "  10  GEN_*   ") {
      ++tenth_generator_rows;
      // Generator 10 is connected to bus 10, which is node 20 because the ten generators come
      // first.
      EXPECT_EQ(lines[i].substr(14, 13), "  20  BARRA10");
    }
  }
  // The checks inside the loop run only on a match, so the counts prove that each kind of row was
  // found, and found once.
  EXPECT_EQ(tenth_generator_rows, 1);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(reduced, 1);
  EXPECT_EQ(run.study.console.output(), "");
}

}  // namespace
}  // namespace kirvo
