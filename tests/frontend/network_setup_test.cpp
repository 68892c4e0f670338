// What `kirvo run` makes of a network file and its dynamic data before the
// sparse engine runs: small RAW and DYR files written here, planned, and
// the plan run where the behaviour shows only in the study.
#include "frontend/network_setup.h"

#include <cmath>
#include <complex>
#include <string>

#include <gtest/gtest.h>

#include "sparse/bus_admittance.h"
#include "sparse/load_flow.h"
#include "sparse/sparse_study.h"
#include "testing/files.h"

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

}  // namespace
}  // namespace kirvo
