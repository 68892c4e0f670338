// The DYR reader against a small RAW case written here: where each machine
// model keeps H, D and X'd (a record per model whose values all differ, so
// a wrong position shows), what is counted and listed, the refusals at
// their lines, and the bundled cases' dynamic data.
#include "psse/dyr_reader.h"

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "psse_fixture.h"
#include "testing/files.h"

namespace kirvo {
namespace {

// Generators: 1 '1' (MBASE 200, ZX 0.28), 3 'G2' (50, 0.31), 3 'G3' out of
// service, 2 'W1' (80), 2 'X' (10).
const char* const kRaw =
    "0, 100.0, 33, 0, 1, 60.0\nT1\nT2\n"
    "1,'A',230.0,3\n2,'B',230.0,1\n3,'C',13.8,2\n0\n0\n0\n"
    "1,'1',100,10,80,-50,1.02,0,200,0,0.28\n"
    "3,'G2',40,5,30,-20,1.01,0,50,0,0.31\n"
    "3,'G3',10,0,5,-5,1.01,0,20,0,0.2,0,0,1,0\n"
    "2,'W1',30,0,10,-10,1.0,0,80,0,1.0\n"
    "2,'X',5,0,5,-5,1.0,0,10,0,0.2\n"
    "0\n1,2,'1',0,0.1,0\n2,3,'1',0,0.1,0\n0\nQ\n";

// Parsed on the first call and then shared by the tests as a constant, so generator indexes found
// in it stay the same from one call to the next.
const RawCase& SmallCase() {
  static const RawCase raw = ReadRawCase(kRaw, "s.raw");
  return raw;
}

TEST(DyrReader, EachMachineModelGivesItsHDAndXdOnTheMachinesRating) {
  struct Case {
    const char* record;
    // The rating is not in the DYR record: it is the generator's MBASE in the RAW case, 200 for
    // the unit at bus 1 and 50 for 'G2'.
    double h, d, xd, rating;
  };
  // Counting the values after the machine id, GENROU, GENROE and GENTPJ keep H, D and X'd at
  // places 5, 6 and 9, GENSAL and GENSAE at 4, 5 and 8, and GENTRA at 2, 3 and 6. GENCLS has only
  // H and D.
  const Case cases[] = {
      {"1 'GENROU' 1 8.0 0.03 0.4 0.05 6.5 0.7 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /", 6.5, 0.7,
       0.3, 200.0},
      {"1 'GENROE' 1 8.0 0.03 0.4 0.05 6.6 0.8 1.8 1.7 0.31 0.55 0.25 0.2 0.0 0.0 /", 6.6, 0.8,
       0.31, 200.0},
      {"1 'GENTPJ' 1 8.0 0.03 0.4 0.05 6.4 0.6 1.8 1.7 0.29 0.55 0.25 0.2 0 0 0.1 /", 6.4, 0.6,
       0.29, 200.0},
      {"1 'GENSAL' 1 5.0 0.05 0.1 3.2 0.4 1.1 0.7 0.28 0.2 0.15 0.1 0.3 /", 3.2, 0.4, 0.28,
       200.0},
      {"1 'GENSAE' 1 5.0 0.05 0.1 3.3 0.45 1.1 0.7 0.27 0.2 0.15 0.1 0.3 /", 3.3, 0.45, 0.27,
       200.0},
      {"1 'GENTRA' 1 6.0 4.1 0.9 1.5 1.0 0.33 0.0 0.0 /", 4.1, 0.9, 0.33, 200.0},
      // GENCLS: X'd is the generator's ZX.
      {"3, 'GENCLS', 'G2 ', 3.0, 1.5 /", 3.0, 1.5, 0.31, 50.0},
  };
  for (const Case& c : cases) {
    // Each record is read as a file of its own, so its machine is the first and only one, and two
    // records for bus 1 never meet.
    const DyrCase dyr = ReadDyrCase(c.record, "m.dyr", SmallCase());
    ASSERT_EQ(dyr.machines.size(), 1u) << c.record;
    const MachineConstants& m = dyr.machines[0].constants;
    EXPECT_EQ(m.h, c.h) << c.record;
    EXPECT_EQ(m.d, c.d) << c.record;
    EXPECT_EQ(m.xd, c.xd) << c.record;
    EXPECT_EQ(m.rating_mva, c.rating) << c.record;
  }
  // Across lines, with tabs, commas, comments and a blank line.
  const DyrCase spanning = ReadDyrCase(
      "/ a comment line\n\n  1 'GENROU'  '1'   8.0\t0.03 0.4\n  0.05 , 6.5, 0.7,\n"
      "1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 / comment\n",
      "m.dyr", SmallCase());
  ASSERT_EQ(spanning.machines.size(), 1u);
  EXPECT_EQ(spanning.machines[0].line, 3);
  EXPECT_EQ(spanning.machines[0].constants.h, 6.5);
  EXPECT_EQ(spanning.machines[0].constants.xd, 0.3);
}

TEST(DyrReader, ControlsAndConvertersAreCountedAndUnitsWithoutAMachineListed) {
  // One file with a record of each fate: machines in service, controls, a machine whose generator
  // is out of service, the three models of one converter, and a bus without a generator. Generator
  // 'X' at bus 2 is left without a record on purpose.
  const std::string text =
      "1 'GENROU' 1 8.0 0.03 0.4 0.05 6.5 0.7 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n"
      "1 'SEXS' 1 0.1 10 200 0 0 3 /\n1 'TGOV1' 1 0.04 2 1 0 3 15 0.4 /\n"
      "1 'IEEEST' 1 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 -1 /\n"
      "3 'GENCLS' 'G2' 3.0 0.0 /\n"
      "3 'GENROU' 'G3' 8.0 0.03 0.4 0.05 6.5 0.7 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n"
      "2 'REGCA1' 'W1' 1 0.02 10 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02 0 100 -100 0.7 /\n"
      "2 'REECA1' 'W1' 0 0 1 0 0 0 /\n2 'REPCA1' 'W1' 0 0 0 '0' 0 0 1 /\n"
      "7 'GENCLS' 1 3.0 0.0 /\n";  // no generator at bus 7
  const RawCase& raw = SmallCase();
  const DyrCase dyr = ReadDyrCase(text, "c.dyr", raw);
  ASSERT_EQ(dyr.machines.size(), 2u);
  // A machine points to its generator by index, the same index that FindRawGenerator returns.
  EXPECT_EQ(dyr.machines[0].generator, FindRawGenerator(raw, 1, "1"));
  EXPECT_EQ(dyr.machines[1].model, "GENCLS");
  // Records are counted by model name whatever becomes of them; the next count holds only those
  // reduced to a machine.
  EXPECT_EQ(dyr.records.at("GENROU"), 2);
  EXPECT_EQ(dyr.reduced.at("GENROU"), 1);  // the other one's generator is out of service
  // GENCLS is already the classical model, so it gives a machine without being counted as reduced.
  EXPECT_FALSE(dyr.reduced.contains("GENCLS"));
  EXPECT_EQ(dyr.out_of_service_records, 1);
  // Exciter, governor and stabilizer records are counted by name here and give no machine.
  EXPECT_EQ(dyr.ignored, (std::map<std::string, int>{{"IEEEST", 1}, {"SEXS", 1}, {"TGOV1", 1}}));
  EXPECT_EQ(dyr.converter_models,
            (std::map<std::string, int>{{"REECA1", 1}, {"REGCA1", 1}, {"REPCA1", 1}}));
  // The three records for 'W1' make a single converter, while each model is still counted above.
  ASSERT_EQ(dyr.converters.size(), 1u);
  EXPECT_EQ(dyr.converters[0].generator, FindRawGenerator(raw, 2, "W1"));
  // Only generators in service are listed: 'G3' has no machine either but is out of service, and
  // 'W1' is covered by its converter.
  EXPECT_EQ(dyr.without_machine, std::vector<int>{FindRawGenerator(raw, 2, "X")});
  ASSERT_EQ(dyr.unmatched.size(), 1u);
  EXPECT_EQ(dyr.unmatched[0].bus, 7);
  EXPECT_EQ(dyr.unmatched[0].id, "1");
  EXPECT_EQ(dyr.unmatched[0].line, 10);
  EXPECT_EQ(dyr.machines.size(), 2u);
  // The study's constants: the records', typical ones for 'X'.
  const EnergizedPart part = SelectEnergizedPart(raw.network);
  // The 50 Hz is the study's frequency and not the 60 Hz of the RAW header; the expected damping
  // below has to use the same number.
  const std::vector<MachineConstants> constants = MachineConstantsOfCase(raw, dyr, part, 50.0);
  // In the order of part.generators, like the constants above, so one k serves both lists.
  const std::vector<MachineConstants> typical = TypicalMachineConstants(raw.network, part);
  ASSERT_EQ(constants.size(), part.generators.size());
  for (std::size_t k = 0; k < part.generators.size(); ++k) {
    const int g = part.generators[k];
    // The units without a machine record fall back on the typical H, and that includes 'W1', whose
    // converter records hold no inertia.
    const double h = g == FindRawGenerator(raw, 1, "1")    ? 6.5
                     : g == FindRawGenerator(raw, 3, "G2") ? 3.0
                                                           : typical[k].h;
    EXPECT_EQ(constants[k].h, h) << g;
    // The records' D per pu speed, per electrical rad/s at 50 Hz.
    for (const DyrMachine& m : dyr.machines) {
      if (m.generator == g) {
        // For the GENROU the division is 0.7 / 314.16 = 0.00223. The GENCLS has D 0, so only the
        // first record really tests the conversion.
        EXPECT_EQ(constants[k].d, m.constants.d / (2.0 * std::numbers::pi * 50.0)) << g;
      }
    }
  }
}

// Records the reader does not know are listed and left out: an unknown
// model (its generator then has no machine), a record that is not a model.
TEST(DyrReader, UnknownModelsAndRecordsThatAreNoModelAreListedAndLeftOut) {
  const std::string text =
      "1 'SEXS' 1 0.1 10 200 0 0 3 /\n"
      "1 'FOO1'\n 1 2 3 /\n"                // line 2: unknown, for generator 1 '1'
      "1 2 3 /\n"                            // line 4: no model name
      "'GENCLS' 1 1 /\n"                     // line 5: no bus number
      "3 'GENCLS' 'G2' 3.0 0.0 /\n"
      "2 'FOO1' 'X' 7 /\n";                  // line 7
  const DyrCase dyr = ReadDyrCase(text, "u.dyr", SmallCase());
  // In file order: the two FOO1 records and the two without a usable model name or bus number. The
  // SEXS record is a known control and is not among them.
  ASSERT_EQ(dyr.unknown.size(), 4u);
  EXPECT_EQ(dyr.unknown[0].model, "FOO1");
  EXPECT_EQ(dyr.unknown[0].bus, 1);
  EXPECT_EQ(dyr.unknown[0].id, "1");
  // The record runs over two lines; the first of them is kept.
  EXPECT_EQ(dyr.unknown[0].line, 2);
  // An empty model name marks a record that is not a model, which the note below counts apart from
  // the unknown models.
  EXPECT_EQ(dyr.unknown[1].model, "");
  EXPECT_EQ(dyr.unknown[1].line, 4);
  EXPECT_EQ(dyr.unknown[2].line, 5);
  EXPECT_EQ(dyr.unknown[3].id, "X");
  EXPECT_EQ(dyr.machines.size(), 1u);
  const RawCase& raw = SmallCase();
  // The control record at bus 1 does not stand in for a machine, and here 'W1' has no converter
  // records, so both are listed with 'X'. 'G2' has its GENCLS.
  EXPECT_EQ(dyr.without_machine,
            (std::vector<int>{FindRawGenerator(raw, 1, "1"), FindRawGenerator(raw, 2, "W1"),
                              FindRawGenerator(raw, 2, "X")}));
  EXPECT_EQ(UnknownRecordsNote(dyr),
            "modelos desconocidos omitidos: FOO1 2 (primero en la linea 2); 2 registros que no "
            "son de un modelo omitidos (primero en la linea 4)");
  // Finds the unknown record that names a generator, by bus and id, and gives null where there is
  // none, as for 'W1' below.
  ASSERT_NE(UnknownRecordOf(dyr, 2, "X"), nullptr);
  EXPECT_EQ(UnknownRecordOf(dyr, 2, "X")->line, 7);
  EXPECT_EQ(UnknownRecordOf(dyr, 2, "W1"), nullptr);
  EXPECT_EQ(UnknownRecordsNote(ReadDyrCase("3 'GENCLS' 'G2' 3.0 0.0 /\n", "k.dyr", raw)), "");
}

TEST(DyrReader, RefusalsNameTheRecordsFirstLine) {
  const std::string genrou = "8.0 0.03 0.4 0.05 6.5 0.7 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n";
  struct Case {
    std::string text;
    std::string failure;
  };
  const Case cases[] = {
      {"1 'GENROU' 1 " + genrou + "1 'GENCLS' 1 3.0 0.0 /\n",
       "refused: d.dyr:2: GENCLS de la barra 1 '1': el generador ya tiene modelo en la linea 1"},
      {"1 'GENROU' 1 8.0 0.03 0.4 /\n", "refused: d.dyr:1: GENROU: 3 parametros; el modelo tiene 14"},
      {"1 'GENCLS' 1 0.0 0.0 /\n", "refused: d.dyr:1: GENCLS de la barra 1: H 0 no es positiva"},
      {"1 'GENCLS' 1 3.0 -1.0 /\n", "refused: d.dyr:1: GENCLS de la barra 1: D -1 es negativa"},
      {"1 'GENCLS' 1 3.0 x /\n", "io: file 'd.dyr':1: campo D: no es un numero 'x'"},
      {"1 'GENROU' 1 8.0 0.03 0.4 0.05 6.5 0.7 1.8 1.7 0.3 0.55 x 0.2 0.0 0.0 /\n",
       "io: file 'd.dyr':1: campo parametro 11 de GENROU: no es un numero 'x'"},
      {"1 'GENCLS' 1 3.0 0.0 /\n3 'GENCLS' 'G2' 3.0\n 0.0\n",
       "io: file 'd.dyr':2: registro sin '/' final al terminar el archivo "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::FailureOf([&] { ReadDyrCase(c.text, "d.dyr", SmallCase()); }), c.failure)
        << c.text;
  }
}

TEST(DyrReader, ARecordThatNeverEndsIsRefusedAtItsBound) {
  std::string text = "1 'GENROU' 1\n";
  // 2000 lines of three values and the three fields of the first line make 6003 fields, well past
  // the bound of 4096, so the bound is what stops the reader and not the end of the text.
  for (int k = 0; k < 2000; ++k) text += "1.0 2.0 3.0\n";
  EXPECT_EQ(testing::FailureOf([&] { ReadDyrCase(text, "n.dyr", SmallCase()); }),
            "io: file 'n.dyr':1: registro de mas de 4096 campos (falta el '/' final) ");
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body and
// not in a helper.
#define SKIP_WITHOUT_DATA(name)                                                            \
  if (!std::filesystem::exists(testing::PsseDataFolder() / name)) {                        \
    GTEST_SKIP() << "no " << (testing::PsseDataFolder() / name).string()                   \
                 << ": the public PSS/E cases are not on this machine";                   \
  }

// The two are kept together because the machines and converters in dyr hold indexes into the
// generators of raw.
struct Bundled {
  RawCase raw;
  DyrCase dyr;
};

Bundled ReadBundled(const std::string& raw_name, const std::string& dyr_name, int version) {
  const auto folder = testing::PsseDataFolder();
  // The RAW case is read first and dyr starts empty: the DYR reader needs the finished case to
  // look up its generators.
  Bundled b{.raw = ReadRawCase(testing::ReadFile(folder / raw_name), raw_name,
                               RawReadOptions{.version = version}),
            .dyr = {}};
  b.dyr = ReadDyrCase(testing::ReadFile(folder / dyr_name), dyr_name, b.raw);
  return b;
}

// ACTIVSg2000.dyr: 435 GENROU with TGOV1, 109 renewable plants (REGCA1,
// REECA1, REPCA1); 334 GENROU and 98 REGCA1 of in-service generators, all
// GENROU alike (README of the data folder).
TEST(BundledDyr, Activsg2000) {
  SKIP_WITHOUT_DATA("ACTIVSg2000.dyr");
  const Bundled b = ReadBundled("ACTIVSg2000.raw", "ACTIVSg2000.dyr", 0);
  EXPECT_EQ(b.dyr.records,
            (std::map<std::string, int>{{"GENROU", 435}, {"REECA1", 109}, {"REGCA1", 109},
                                        {"REPCA1", 109}, {"TGOV1", 435}}));
  EXPECT_EQ(b.dyr.reduced.at("GENROU"), 334);
  EXPECT_EQ(b.dyr.converters.size(), 98u);
  // 101 GENROU and 11 REGCA1 records make 112. The TGOV1, REECA1 and REPCA1 records of the same
  // generators do not add to the count.
  EXPECT_EQ(b.dyr.out_of_service_records, 435 - 334 + 109 - 98);
  // 334 machines and 98 converters cover the 432 generators of the network, one for one.
  EXPECT_EQ(b.dyr.machines.size() + b.dyr.converters.size(), b.raw.network.generators.size());
  EXPECT_TRUE(b.dyr.without_machine.empty());
  for (const DyrMachine& m : b.dyr.machines) {
    EXPECT_EQ(m.constants.h, 23.64);
    EXPECT_EQ(m.constants.d, 2.64);
    EXPECT_EQ(m.constants.xd, 0.097);
    EXPECT_EQ(m.constants.rating_mva, b.raw.network.generators[m.generator].mbase);
  }
}

// IEEE145_classical.dyr: 50 GENCLS, bus3000_classical.dyr: 135 (README of
// the data folder).  Every record is a machine, a generator out of
// service, or a bus where the RAW case has no generator (bus3000's DYR
// names 135 units, its RAW 93 generators).
TEST(BundledDyr, ClassicalCasesOfVersion23) {
  struct Case {
    const char* raw;
    const char* dyr;
    int records;
  };
  for (const Case& c : {Case{"IEEE145.raw", "IEEE145_classical.dyr", 50},
                        Case{"bus3000.raw", "bus3000_classical.dyr", 135}}) {
    // Inside the loop a missing file ends the whole test, so the case after it is not run either.
    SKIP_WITHOUT_DATA(c.dyr);
    const Bundled b = ReadBundled(c.raw, c.dyr, 23);
    EXPECT_EQ(b.dyr.records.at("GENCLS"), c.records) << c.dyr;
    // The three outcomes add up to the number of records, so none is lost or counted twice.
    EXPECT_EQ(b.dyr.machines.size() + b.dyr.unmatched.size() +
                  static_cast<std::size_t>(b.dyr.out_of_service_records),
              static_cast<std::size_t>(c.records));
    for (const DyrMachine& m : b.dyr.machines) {
      // GENCLS carries no reactance, so X'd is the ZX of the generator the machine points to.
      EXPECT_EQ(m.constants.xd, b.raw.generators[m.generator].zx) << c.dyr;
    }
    std::printf("%s: %d GENCLS, %zu of in-service generators, %d out of service, %zu of buses "
                "without that generator; %zu generators in service without one\n",
                c.dyr, c.records, b.dyr.machines.size(), b.dyr.out_of_service_records,
                b.dyr.unmatched.size(), b.dyr.without_machine.size());
  }
}

TEST(BundledDyr, KundurTwoArea) {
  SKIP_WITHOUT_DATA("kundur-twoarea.dyr");
  const Bundled b = ReadBundled("kundur-twoarea.raw", "kundur-twoarea.dyr", 0);
  ASSERT_EQ(b.dyr.machines.size(), 4u);
  EXPECT_EQ(b.dyr.reduced.at("GENROU"), 4);
  EXPECT_EQ(b.dyr.ignored, (std::map<std::string, int>{{"SEXS", 4}, {"TGOV1", 4}}));
  // In the order of the records: the first two units have H 6.5 s and the other two 6.175 s.
  const double h[4] = {6.5, 6.5, 6.175, 6.175};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(b.dyr.machines[k].constants.h, h[k]);
    EXPECT_EQ(b.dyr.machines[k].constants.xd, 0.3);
    EXPECT_EQ(b.dyr.machines[k].constants.rating_mva, 900.0);
  }
}

}  // namespace
}  // namespace kirvo
