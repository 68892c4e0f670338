// What `kirvo run` makes of a network file and its dynamic data before the
// sparse engine runs: small RAW and DYR files written here, planned, and
// the plan run where the behaviour shows only in the study.
#include "frontend/network_setup.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "sparse/bus_admittance.h"
#include "sparse/load_flow.h"
#include "sparse/sparse_study.h"
#include "testing/files.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

using testing::ScratchFolder;
using testing::WriteFile;

// Three buses: a machine at the reference bus 1, a wind plant (its
// generator record at PV bus 2) and a load at bus 3.
const char* const kThreeBusRaw =
    "0, 100.0, 33, 0, 1, 60.0\n"
    "CONVERTER TEST\n"
    "SECOND TITLE\n"
    "1,'ONE',230.0,3,1,1,1,1.02,0.0\n"
    "2,'TWO',230.0,2,1,1,1,1.01,-2.0\n"
    "3,'THREE',230.0,1,1,1,1,0.98,-6.0\n"
    "0 / END OF BUS DATA\n"
    "3,'1',1,1,1,100.0,30.0,0,0,0,0,1,1,0\n"
    "0 / END OF LOAD DATA\n"
    "0 / END OF FIXED SHUNT DATA\n"
    "1,'1',40.0,10.0,200,-200,1.02,0,200.0,0,0.3,0,0,1,1,100,300,0,1,1\n"
    "2,'W',60.0,15.0,100,-100,1.01,0,100.0,0,0.2,0,0,1,1,100,100,0,1,1\n"
    "0 / END OF GENERATOR DATA\n"
    "1,2,'1',0.01,0.1,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "2,3,'1',0.01,0.1,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "1,3,'1',0.02,0.2,0.04,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "0 / END OF BRANCH DATA\n"
    "0 / END OF TRANSFORMER DATA\n"
    "Q\n";

const char* const kThreeBusDyr =
    "1 'GENCLS' 1 4.0 0.0 /\n"
    "1 'SEXS' 1 0.1 10 100 0.1 0 5 /\n"
    "2 'REGCA1' W 1 0.02 10.0 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02\n"
    "   0.0 100.0 -100.0 0.7 /\n"
    "2 'REECA1' W 0 0 1 0 0 0 /\n";

bool HasNote(const PlannedNetworkStudy& p, const std::string& text) {
  for (const std::string& note : p.notes) {
    if (note.find(text) != std::string::npos) return true;
  }
  return false;
}

// A converter-interfaced unit is no machine: its prefault output becomes a
// negative constant-admittance load at its bus, and the prefault point is
// an equilibrium of the network so built (the remaining machine does not
// move without an event, which it would if the admittance drew anything
// but the unit's P and Q at the prefault voltage).
TEST(NetworkSetup, ConverterUnitsBecomeNegativeLoadsAtTheirPrefaultOutput) {
  ScratchFolder folder;
  WriteFile(folder / "three.raw", kThreeBusRaw);
  WriteFile(folder / "three.dyr", kThreeBusDyr);
  NetworkRunOptions options;
  options.network_path = (folder / "three.raw").string();
  options.dyr_path = (folder / "three.dyr").string();
  options.end = 0.5;
  const PlannedNetworkStudy p = PlanNetworkStudy(options);
  ASSERT_EQ(p.part.generators.size(), 1u);
  EXPECT_EQ(p.machine_names, std::vector<std::string>{"G1:1"});
  EXPECT_EQ(p.typical_machines, 0);
  EXPECT_FALSE(p.model.generators[1].in_service);
  const NetworkBus& wind_bus = p.model.buses[FindBus(p.model, 2)];
  EXPECT_EQ(wind_bus.pd, -60.0);
  EXPECT_EQ(wind_bus.qd, -15.0);
  EXPECT_EQ(p.part.kind[p.part.bus_node[FindBus(p.model, 2)]], BusType::kPQ);
  EXPECT_TRUE(HasNote(p, "1 unidades con convertidor (REGCA1 1) como cargas de admitancia "
                         "constante negativa a su P y Q prefalla (60.0 MW, 15.0 MVAr"));
  EXPECT_TRUE(HasNote(p, "modelos de control de convertidores omitidos: REECA1 1"));
  EXPECT_TRUE(HasNote(p, "omitidos: SEXS 1"));

  const SparseRunResult run = RunSparseStudy(p.model, p.constants, p.study);
  // What the network takes from bus 2 at the solved voltages: the unit's
  // output, 0.6 + j 0.15 pu.
  const std::vector<std::complex<double>> current =
      NodeCurrents(BuildBusAdmittance(p.model, p.part), run.flow.v);
  const int node = p.part.bus_node[FindBus(p.model, 2)];
  const std::complex<double> injected = run.flow.v[node] * std::conj(current[node]);
  EXPECT_NEAR(injected.real(), 0.6, 1e-9);
  EXPECT_NEAR(injected.imag(), 0.15, 1e-9);
  ASSERT_EQ(run.angle.size(), 1u);
  for (std::size_t k = 0; k < run.time.size(); ++k) {
    EXPECT_NEAR(run.angle[0][k], run.angle[0][0], 1e-7) << run.time[k];
    EXPECT_NEAR(run.electrical[0][k], run.mechanical[0][k], 1e-9) << run.time[k];
  }
  // The machine supplies what the unit does not: the load's 1.0 pu less
  // the unit's 0.6, and the losses.
  EXPECT_GT(run.mechanical[0][0], 0.4);
  EXPECT_LT(run.mechanical[0][0], 0.45);
}

// A generator without a machine record is refused, naming it, unless
// --machines typical fills it in; an in-service device the engine does not
// model is refused unless --ignore-unsupported, which names it left out.
TEST(NetworkSetup, MissingMachinesAndUnsupportedDevicesNeedTheirOption) {
  ScratchFolder folder;
  std::string raw = kThreeBusRaw;
  raw.replace(raw.find("0 / END OF TRANSFORMER DATA\n"), std::string::npos,
              "0 / END OF TRANSFORMER DATA\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
              "'SVC',2,0,1,0,0\n0 / END OF FACTS DATA\nQ\n");
  WriteFile(folder / "three.raw", raw);
  WriteFile(folder / "wind.dyr", "2 'REGCA1' W 1 0.02 10.0 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02\n"
                                 "   0.0 100.0 -100.0 0.7 /\n"
                                 "1 'GENQEC' 1 1 2 3 /\n");
  NetworkRunOptions options;
  options.network_path = (folder / "three.raw").string();
  options.dyr_path = (folder / "wind.dyr").string();
  const long svc_line = 1 + std::count(raw.begin(), raw.begin() + raw.find("'SVC'"), '\n');
  auto refusal = [&] {
    try {
      PlanNetworkStudy(options);
    } catch (const StudyStopped& stopped) {
      return stopped.reason;
    }
    return std::string("planned");
  };
  EXPECT_EQ(refusal(), options.network_path + ":" + std::to_string(svc_line) +
                           ": dispositivo FACTS 'SVC' en servicio: no se modela "
                           "(--ignore-unsupported lo deja fuera del caso)");
  options.ignore_unsupported = true;
  EXPECT_EQ(refusal(), options.dyr_path + ": el generador G1:1 (" + options.network_path +
                           ":11) no tiene registro de maquina (su modelo 'GENQEC', en la linea 3, "
                           "no se conoce) (--machines typical le da datos tipicos)");
  options.machines = "typical";
  const PlannedNetworkStudy p = PlanNetworkStudy(options);
  EXPECT_EQ(p.typical_machines, 1);
  ASSERT_EQ(p.constants.size(), 1u);
  EXPECT_EQ(p.constants[0].h, 5.0);
  EXPECT_EQ(p.constants[0].xd, 0.25);
  EXPECT_EQ(p.constants[0].rating_mva, 200.0);  // the case's MBASE
  EXPECT_TRUE(HasNote(p, options.network_path + ":" + std::to_string(svc_line) +
                             ": dispositivo FACTS 'SVC' omitido"));
  EXPECT_TRUE(HasNote(p, options.dyr_path + ": modelos desconocidos omitidos: GENQEC 1 (primero "
                         "en la linea 3)"));
}

// A MATPOWER case takes a DYR file where its bus numbers are the DYR's:
// a generator's ID is its row among its bus's rows, a record of a row out
// of service is left out, a converter's row becomes a negative load, and
// GENCLS, whose X'd is the RAW's ZX, has none to take.
TEST(NetworkSetup, MatpowerCasesTakeDynamicDataByBusAndRow) {
  ScratchFolder folder;
  std::string text = testing::ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" /
                                       "matpower" / "case9.m");
  const std::string last_row = "\t3\t85\t-10.95\t300\t-300\t1.025\t100\t1\t270\t10";
  const std::size_t at = text.find(last_row);
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1,
              "\t2\t20\t0\t50\t-50\t1.025\t100\t0\t50\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0;\n"
              "\t3\t30\t5\t50\t-50\t1.025\t50\t1\t50\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0;\n");
  WriteFile(folder / "nine.m", text);
  WriteFile(folder / "nine.dyr",
            "1 'GENROU' 1 8.0 0.03 0.4 0.05 6.0 1.5 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n"
            "2 'GENSAL' 1 5.0 0.05 0.1 4.0 0.5 1.2 0.7 0.22 0.18 0.1 0.0 0.0 /\n"
            "2 'GENROU' 2 8.0 0.03 0.4 0.05 9.0 0.0 1.8 1.7 0.9 0.55 0.25 0.2 0.0 0.0 /\n"
            "3 'GENTRA' 1 6.0 3.5 1.0 1.1 1.0 0.35 0.0 0.0 /\n"
            "3 'REGCA1' 2 1 0.02 10.0 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02 0 100 -100 0.7 /\n"
            "9 'GENCLS' 1 3.0 0.0 /\n");
  NetworkRunOptions options;
  options.network_path = (folder / "nine.m").string();
  options.dyr_path = (folder / "nine.dyr").string();
  const PlannedNetworkStudy p = PlanNetworkStudy(options);
  EXPECT_EQ(p.machine_names, (std::vector<std::string>{"G1", "G2:1", "G3:1"}));
  ASSERT_EQ(p.constants.size(), 3u);
  const MachineConstants expected[] = {{.h = 6.0, .xd = 0.3, .d = 1.5, .rating_mva = 100.0},
                                       {.h = 4.0, .xd = 0.22, .d = 0.5, .rating_mva = 100.0},
                                       {.h = 3.5, .xd = 0.35, .d = 1.0, .rating_mva = 100.0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p.constants[k].h, expected[k].h) << k;
    EXPECT_EQ(p.constants[k].xd, expected[k].xd) << k;
    // D per pu speed in the records, per electrical rad/s at 60 Hz.
    EXPECT_EQ(p.constants[k].d, expected[k].d / (2.0 * std::numbers::pi * 60.0)) << k;
    EXPECT_EQ(p.constants[k].rating_mva, expected[k].rating_mva) << k;
  }
  EXPECT_EQ(p.typical_machines, 0);
  EXPECT_EQ(p.model.buses[FindBus(p.model, 3)].pd, -30.0);
  EXPECT_EQ(p.model.buses[FindBus(p.model, 3)].qd, -5.0);
  EXPECT_TRUE(HasNote(p, "1 unidades con convertidor (REGCA1 1)"));
  EXPECT_TRUE(HasNote(p, "GENROU 1, GENSAL 1, GENTRA 1"));
  EXPECT_TRUE(HasNote(p, "por pu de velocidad) dividida por 2 pi f = 376.99 rad/s"));
  EXPECT_TRUE(HasNote(p, "1 registros de generadores que la red no tiene, omitidos"));

  WriteFile(folder / "classical.dyr", "1 'GENCLS' 1 3.0 0.0 /\n");
  options.dyr_path = (folder / "classical.dyr").string();
  try {
    PlanNetworkStudy(options);
    ADD_FAILURE() << "GENCLS taken without its X'd";
  } catch (const StudyStopped& stopped) {
    EXPECT_EQ(stopped.reason, options.dyr_path +
                                  ":1: GENCLS de la barra 1: X'd 0 (ZX del generador en el caso "
                                  "de red) no es positiva");
  }
}

std::filesystem::path SharedData(const char* folder) {
  return std::filesystem::path(KIRVO_SOURCE_DIR).parent_path() / "shared" / "data" / folder;
}

// ACTIVSg2000's DYR on its RAW and on its MATPOWER case: the same 334
// machines with the same constants in per unit of their rating, the same
// 98 converter units.
TEST(NetworkSetup, Activsg2000DynamicDataFitsItsRawAndItsMatpowerCase) {
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  const std::filesystem::path psse = given ? std::filesystem::path(given) : SharedData("psse");
  const std::filesystem::path matpower = psse.parent_path() / "matpower";
  if (!std::filesystem::exists(psse / "ACTIVSg2000.dyr") ||
      !std::filesystem::exists(matpower / "case_ACTIVSg2000.m")) {
    GTEST_SKIP() << "no " << (psse / "ACTIVSg2000.dyr") << " or its MATPOWER case";
  }
  NetworkRunOptions options;
  options.dyr_path = (psse / "ACTIVSg2000.dyr").string();
  options.network_path = (psse / "ACTIVSg2000.raw").string();
  const PlannedNetworkStudy raw = PlanNetworkStudy(options);
  options.network_path = (matpower / "case_ACTIVSg2000.m").string();
  const PlannedNetworkStudy m = PlanNetworkStudy(options);
  for (const PlannedNetworkStudy* p : {&raw, &m}) {
    EXPECT_EQ(p->part.generators.size(), 334u);
    EXPECT_EQ(p->typical_machines, 0);
    EXPECT_TRUE(HasNote(*p, "98 unidades con convertidor (REGCA1 98)"));
    EXPECT_TRUE(HasNote(*p, "GENROU 334"));
  }
  ASSERT_EQ(raw.part.generators.size(), m.part.generators.size());
  for (std::size_t k = 0; k < raw.part.generators.size(); ++k) {
    // The RAW names each machine with its ID; MATPOWER only where its bus
    // has several rows.
    const std::string name = m.machine_names[k];
    EXPECT_EQ(raw.machine_names[k].substr(0, name.size()), name) << k;
    EXPECT_EQ(raw.constants[k].h, m.constants[k].h) << name;
    EXPECT_EQ(raw.constants[k].xd, m.constants[k].xd) << name;
    // On each case's own MBASE: the two files rate the machines apart
    // (bus 1004: 744.65 MVA in the RAW, 253.2 in the MATPOWER case).
    EXPECT_EQ(m.constants[k].rating_mva, m.model.generators[m.part.generators[k]].mbase) << name;
    EXPECT_EQ(raw.constants[k].rating_mva, raw.model.generators[raw.part.generators[k]].mbase);
  }
}

}  // namespace
}  // namespace kirvo
