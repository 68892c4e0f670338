// A PSS/E case with its DYR file as the importer's inputs: what each RAW
// element and DYR record becomes among the MATPOWER rows and the machine
// table, and that the importer builds its case from them.
#include "importer/raw_import.h"

#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "importer/import_error.h"
#include "importer/imported_case.h"

namespace kirvo {
namespace {

// A machine at the reference bus 1 (GENCLS, X'd its ZX 0.3 on MBASE 200),
// a wind plant behind its converter at PV bus 2, a second machine at bus
// 3 (GENROU) with an out-of-service unit beside it, a transformer 2-3.
const char* const kRaw =
    "0, 100.0, 33, 0, 1, 60.0\n"
    "IMPORT TEST\n"
    "SECOND TITLE\n"
    "1,'ONE',230.0,3,1,1,1,1.02,0.0\n"
    "2,'TWO',230.0,2,1,1,1,1.01,-2.0\n"
    "3,'THREE',13.8,2,1,1,1,1.0,-4.0\n"
    "0 / END OF BUS DATA\n"
    "2,'1',1,1,1,100.0,30.0,0,0,0,0,1,1,0\n"
    "0 / END OF LOAD DATA\n"
    "3,'1',1,0.0,12.0\n"
    "0 / END OF FIXED SHUNT DATA\n"
    "1,'1',40.0,10.0,200,-200,1.02,0,200.0,0,0.3,0,0,1,1,100,300,0,1,1\n"
    "2,'W',60.0,15.0,100,-100,1.01,0,100.0,0,0.2,0,0,1,1,100,100,0,1,1\n"
    "3,'1',30.0,5.0,50,-50,1.0,0,80.0,0,0.25,0,0,1,1,100,70,0,1,1\n"
    "3,'2',0.0,0.0,50,-50,1.0,0,80.0,0,0.25,0,0,1,0,100,70,0,1,1\n"
    "0 / END OF GENERATOR DATA\n"
    "1,2,'1',0.01,0.1,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "0 / END OF BRANCH DATA\n"
    "2,3,0,'T1',1,1,1,0,0,2,'XF',1,1,1\n"
    "0.0,0.08,100.0\n"
    "1.02,0,0\n"
    "1.0,0\n"
    "0 / END OF TRANSFORMER DATA\n"
    "Q\n";

const char* const kDyr =
    "1 'GENCLS' 1 4.0 0.5 /\n"
    "1 'IEEET1' 1 0 400 0.04 7.3 -7.3 1 0.8 0 0 0 0 0 0 0 0 /\n"
    "2 'REGCA1' W 1 0.02 10.0 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02 0 100 -100 0.7 /\n"
    "2 'REECA1' W 0 0 1 0 0 0 /\n"
    "3 'GENROU' 1 8.0 0.03 0.4 0.05 6.0 1.5 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n"
    "3 'GENROU' 2 8.0 0.03 0.4 0.05 6.0 1.5 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n";

TEST(RawImport, RawElementsAndDyrRecordsBecomeTheImportersRowsAndMachines) {
  const RawImport in = ReadPsseImport(kRaw, "t.raw", kDyr, "t.dyr", 60.0);
  EXPECT_EQ(in.mpc.file, "t.raw");
  EXPECT_EQ(in.mpc.title, "IMPORT TEST");
  ASSERT_EQ(in.mpc.bus.rows.size(), 3u);
  // The wind plant's output is taken off its bus's load: 100 - 60 MW,
  // 30 - 15 MVAr; the fixed shunt is the bus's BS.
  const std::vector<double>& two = in.mpc.bus.rows[1].values;
  EXPECT_EQ(two[0], 2.0);
  EXPECT_EQ(two[1], 2.0);
  EXPECT_EQ(two[2], 40.0);
  EXPECT_EQ(two[3], 15.0);
  EXPECT_EQ(in.mpc.bus.rows[2].values[5], 12.0);
  EXPECT_EQ(in.mpc.bus.rows[1].line, 5);
  // Generators in service in the RAW's order, the wind plant's row off.
  ASSERT_EQ(in.mpc.gen.rows.size(), 3u);
  const double gen_status[] = {1.0, 0.0, 1.0};
  for (int g = 0; g < 3; ++g) EXPECT_EQ(in.mpc.gen.rows[g].values[7], gen_status[g]) << g;
  EXPECT_EQ(in.mpc.gen.rows[2].values[6], 80.0);  // MBASE
  EXPECT_EQ(in.mpc.gen.rows[2].line, 14);
  // The transformer: ratio 1.02 on the from side.
  ASSERT_EQ(in.mpc.branch.rows.size(), 2u);
  EXPECT_EQ(in.mpc.branch.rows[1].values[8], 1.02);
  EXPECT_EQ(in.mpc.branch.rows[1].values[3], 0.08);
  // One machine row per machine on its MBASE: GENCLS with the RAW's ZX.
  ASSERT_EQ(in.machines.rows.size(), 2u);
  EXPECT_EQ(in.machines.rows[0].bus, 1);
  EXPECT_EQ(in.machines.rows[0].h, 4.0);
  EXPECT_EQ(in.machines.rows[0].xd, 0.3);
  // D per pu speed in the record, per electrical rad/s in the row; the
  // frequency the study is made at gives the radians.
  EXPECT_EQ(in.machines.rows[0].d, 0.5 / (2.0 * std::numbers::pi * 60.0));
  EXPECT_EQ(ReadPsseImport(kRaw, "t.raw", kDyr, "t.dyr", 50.0).machines.rows[0].d,
            0.5 / (2.0 * std::numbers::pi * 50.0));
  EXPECT_EQ(in.machines.rows[0].mbase, 200.0);
  EXPECT_EQ(in.machines.rows[1].bus, 3);
  EXPECT_EQ(in.machines.rows[1].h, 6.0);
  EXPECT_EQ(in.machines.rows[1].xd, 0.3);
  EXPECT_EQ(in.machines.rows[1].mbase, 80.0);
  EXPECT_EQ(in.notes, (std::vector<std::string>{
                          "1 unidades con convertidor como cargas negativas a su P y Q prefalla "
                          "(60.0 MW, 15.0 MVAr en total)",
                          "la D de cada maquina (pu de potencia por pu de velocidad) dividida "
                          "por 2 pi f = 376.99 rad/s",
                          "modelos de maquina reducidos al modelo clasico: GENROU 1",
                          "modelos de control omitidos: IEEET1 1, REECA1 1"}));

  // The importer builds its case from them: two machines on the system
  // base, the wind plant's bus a load bus.
  MachineTable machines = in.machines;
  const ImportedCase c = BuildImportedCase(in.mpc, machines);
  ASSERT_EQ(c.machines.size(), 2u);
  EXPECT_NEAR(c.machines[0].h, 4.0 * 200.0 / 100.0, 1e-12);
  EXPECT_NEAR(c.machines[0].xd, 0.3 * 100.0 / 200.0, 1e-12);
  EXPECT_NEAR(c.machines[1].h, 6.0 * 80.0 / 100.0, 1e-12);
  EXPECT_EQ(c.buses[1].kind, BusKind::kPQ);
  EXPECT_NEAR(c.buses[1].pd, 0.4, 1e-12);
}

TEST(RawImport, AGeneratorWithoutAMachineRecordIsRefusedNamingIt) {
  const std::string dyr = "1 'GENCLS' 1 4.0 0.5 /\n";
  try {
    ReadPsseImport(kRaw, "t.raw", dyr, "t.dyr", 60.0);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(e.reason(), "t.dyr: el generador de la barra 2 'W' (t.raw:13) no tiene registro de "
                          "maquina");
  }
  // A machine model the reader does not know is named with it.
  const std::string unknown = std::string(kDyr).replace(std::string(kDyr).find("3 'GENROU' 1"),
                                                        12, "3 'GENQEC' 1");
  try {
    ReadPsseImport(kRaw, "t.raw", unknown, "u.dyr", 60.0);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(e.reason(), "u.dyr: el generador de la barra 3 '1' (t.raw:14) no tiene registro de "
                          "maquina (su modelo 'GENQEC', en la linea 5, no se conoce)");
  }
}

}  // namespace
}  // namespace kirvo
