// The study's view of a MATPOWER case: machine table, bus and branch
// selection, the transformer mapping, combined machines, capacities, and
// the load flow on the study's own network.
#include "importer/imported_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "casedata/complex.h"
#include "importer/import_error.h"
#include "importer/load_flow.h"
#include "importer/machine_table.h"
#include "importer/matpower_reader.h"
#include "matpower_fixture.h"

namespace kirvo {
namespace {

using testing::SmallCase;

ImportedCase Build(const SmallCase& c) {
  const MatpowerCase mpc = ReadMatpowerCase(c.Text(), "small.m");
  MachineTable table = ReadMachineTable(c.machines, "maq.csv");
  return BuildImportedCase(mpc, table);
}

// The message and status of the failure that building c throws: an input
// failure, or the refusal of a count past the capacities.
std::pair<std::string, int> Failure(const SmallCase& c) {
  try {
    Build(c);
  } catch (const ImportError& e) {
    return {e.what(), kExitIoFailure};
  } catch (const StudyStopped& refused) {
    return {refused.reason, kExitRefused};
  }
  return {"", 0};
}

TEST(ReadMachineTable, TakesColumnsInAnyOrderAndRefusesBadCellsByLineAndColumn) {
  const MachineTable t = ReadMachineTable("D, xd ,bus,H,mbase\n\n0.5,0.25,7,3.5,200\n", "m.csv");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].bus, 7);
  EXPECT_EQ(t.rows[0].h, 3.5);
  EXPECT_EQ(t.rows[0].xd, 0.25);
  EXPECT_EQ(t.rows[0].d, 0.5);
  EXPECT_EQ(t.rows[0].mbase, 200.0);
  EXPECT_EQ(t.rows[0].line, 3);
  // As a spreadsheet saves it: a byte-order mark and CR LF line ends.
  const MachineTable saved =
      ReadMachineTable("\xEF\xBB\xBF" "bus,H,xd,D\r\n7,3.5,0.25,0\r\n", "m.csv");
  ASSERT_EQ(saved.rows.size(), 1u);
  EXPECT_EQ(saved.rows[0].bus, 7);
  EXPECT_EQ(saved.rows[0].d, 0.0);

  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"bus,H,xd,D\n1,5,abc,0\n", "m.csv:2:5: columna xd: 'abc' no es un numero finito"},
      {"bus,H,xd,D\n1,5,0.1,0\n2, nan,0.1,0\n", "m.csv:3:4: columna h: 'nan' no es un numero finito"},
      {"bus,H,xd,D\n1,5,0,0\n", "m.csv:2:5: columna xd: 0 debe ser positivo"},
      {"bus,H,xd,D\n1.5,5,0.1,0\n", "m.csv:2:1: columna bus: '1.5' no es un numero de barra"},
      // A fuzz finding: a number past any long was converted to one.
      {"bus,H,xd,D\n33888888888888888888,6,4,0\n",
       "m.csv:2:1: columna bus: '33888888888888888888' no es un numero de barra"},
      {"bus,H,xd\n", "m.csv:1: falta la columna 'D'"},
      {"bus,H,xd,D,peso\n", "m.csv:1:12: columna desconocida 'peso'"},
      {"bus,H,xd,D\n1,5,0.1\n", "m.csv:2: 3 columnas; el encabezado tiene 4"},
      {"", "m.csv: archivo vacio"},
  };
  for (const auto& b : bad) {
    std::string message;
    try {
      ReadMachineTable(b.text, "m.csv");
    } catch (const ImportError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.rfind(b.message, 0), 0u) << "got: " << message << "\nwanted: " << b.message;
  }
}

// The id column is text: a bus's generators told apart by it, an empty
// cell naming none, and a table without the column giving "" for each row.
TEST(ReadMachineTable, KeepsTheIdColumnAsTextAndEmptyWhereThereIsNone) {
  const MachineTable t = ReadMachineTable("bus,id,H,xd,D\n7, G1 ,3.5,0.25,0\n7,,4,0.3,0\n", "m.csv");
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].id, "G1");
  EXPECT_EQ(t.rows[0].h, 3.5);
  EXPECT_EQ(t.rows[1].id, "");
  EXPECT_EQ(t.rows[1].h, 4.0);
  const MachineTable plain = ReadMachineTable("bus,H,xd,D\n7,3.5,0.25,0\n", "m.csv");
  ASSERT_EQ(plain.rows.size(), 1u);
  EXPECT_EQ(plain.rows[0].id, "");
}

TEST(BuildImportedCase, WritesTransformersFromTheImpedanceSideWithTheTapAsDenominator) {
  SmallCase c;
  c.branch[3] = "1 4 0 0.0586 0.2 250 250 250 1.02 0 1 -360 360;";
  const ImportedCase ic = Build(c);
  ASSERT_EQ(ic.lines, 3);
  ASSERT_EQ(ic.transformers, 1);
  const ImportedLink& t = ic.links[3];
  EXPECT_TRUE(t.transformer);
  EXPECT_EQ(ic.buses[static_cast<std::size_t>(t.f)].number, 4);  // MATPOWER's to bus
  EXPECT_EQ(ic.buses[static_cast<std::size_t>(t.t)].number, 1);  // the tap side
  EXPECT_EQ(t.g_or_n1, 1.0);
  EXPECT_EQ(t.b_or_n2, 1.02);
  EXPECT_EQ(t.phi, 0.0);
  // The charging of a transformer goes to its end buses, as MATPOWER places it.
  EXPECT_NEAR(ic.buses[0].bs, 0.1 / (1.02 * 1.02), 1e-15);
  EXPECT_NEAR(ic.buses[3].bs, 0.05 + 0.1, 1e-15);  // with the bus's own BS = 5 MVAr

  // The network matrix the study builds has MATPOWER's Y_TT = y, Y_FF = y/TAP^2,
  // Y_FT = Y_TF = -y/TAP (no shift): here F = bus 1 (index 0), T = bus 4 (index 3).
  const Eigen::MatrixXcd y = StudyNetworkMatrix(ic);
  // R = 0 is taken as X/1000000 by the study.
  const std::complex<double> z(static_cast<float>(0.0586 / 1e6), static_cast<float>(0.0586));
  const std::complex<double> ys = 1.0 / z;
  const double ratio = static_cast<float>(1.0 / 1.02);
  const std::complex<double> line13 =
      1.0 / std::complex<double>(static_cast<float>(0.01), static_cast<float>(0.085));
  EXPECT_LT(std::abs(y(0, 3) - (-ratio * ys)), 1e-9);
  EXPECT_LT(std::abs(y(3, 0) - (-ratio * ys)), 1e-9);
  EXPECT_LT(std::abs(y(0, 0) - (line13 + std::complex<double>(0, static_cast<float>(0.176)) * 0.5 +
                                ratio * ratio * ys)),
            1e-6);
}

TEST(BuildImportedCase, LeavesOutIsolatedBusesAndOutOfServiceGeneratorsAndBranches) {
  SmallCase c;
  c.bus.push_back("5 4 0 0 0 0 1 1 0 230 1 1.1 0.9;");
  c.gen.push_back("5 10 0 300 -300 1 100 1 250 10;");  // on the isolated bus
  c.gen.push_back("3 10 0 300 -300 1 100 0 250 10;");  // out of service
  c.branch.push_back("4 5 0.01 0.1 0 0 0 0 0 0 1 -360 360;");  // to the isolated bus
  c.branch.push_back("2 4 0.01 0.1 0 0 0 0 0 0 0 -360 360;");  // out of service
  const ImportedCase ic = Build(c);
  EXPECT_EQ(ic.buses.size(), 4u);
  EXPECT_EQ(ic.machines.size(), 2u);
  EXPECT_EQ(ic.links.size(), 4u);
  EXPECT_EQ(ic.buses[2].kind, BusKind::kPQ);
}

TEST(BuildImportedCase, CombinesTheGeneratorsOfOneBusOnTheSystemBase) {
  SmallCase c;
  c.gen.push_back("2 40 0 100 -100 1.02 100 1 250 10;");
  c.machines = "bus,H,xd,D,mbase\n1,10,0.1,0,100\n2,5,0.2,1,100\n2,3,0.3,2,200\n";
  const ImportedCase ic = Build(c);
  ASSERT_EQ(ic.machines.size(), 2u);
  const ImportedMachine& m = ic.machines[1];
  EXPECT_EQ(m.name, "G2");
  EXPECT_EQ(m.generators, 2);
  EXPECT_NEAR(m.h, 5 + 3 * 2.0, 1e-12);  // H on 200 MVA is twice as much on 100
  EXPECT_NEAR(m.d, 1 + 2 * 2.0, 1e-12);
  // Xd' = 0.3 on 200 MVA is 0.15 on 100, in parallel with 0.2.
  EXPECT_NEAR(m.xd, 1.0 / (1 / 0.2 + 1 / 0.15), 1e-7);
  EXPECT_NEAR(ic.buses[1].pg, 1.2, 1e-15);
  ASSERT_EQ(ic.notes.size(), 1u);
  EXPECT_NE(ic.notes[0].find("2 generadores combinados en una maquina equivalente G2"),
            std::string::npos);
}

TEST(BuildImportedCase, RefusesBadNetworksAndMachineTablesByFileAndLine) {
  SmallCase base;
  auto change = [&](auto edit) {
    SmallCase c = base;
    edit(c);
    return c;
  };
  const struct {
    SmallCase c;
    std::string message;
  } cases[] = {
      {change([](SmallCase& c) { c.branch[2] = "3 9 0.01 0.1 0 0 0 0 0 0 1 -360 360;"; }),
       "small.m:18: T_BUS: la barra 9 no esta definida"},
      {change([](SmallCase& c) { c.bus[3] = "3 1 60 20 0 5 1 1 0 230 1 1.1 0.9;"; }),
       "small.m:9: la barra 3 esta definida dos veces"},
      {change([](SmallCase& c) { c.branch.pop_back(); c.branch[2] = "2 3 0.01 0.1 0 0 0 0 0 0 0 -360 360;"; }),
       "small.m:9: la barra 4 no tiene ninguna rama en servicio"},
      {change([](SmallCase& c) {
         c.bus.push_back("5 1 0 0 0 0 1 1 0 230 1 1.1 0.9;");
         c.bus.push_back("6 1 0 0 0 0 1 1 0 230 1 1.1 0.9;");
         c.branch.push_back("5 6 0.01 0.1 0 0 0 0 0 0 1 -360 360;");
       }),
       "small.m:10: la red forma islas: la barra 5 no esta unida a la barra de referencia 1"},
      {change([](SmallCase& c) { c.bus[0] = "1 2 0 0 0 0 1 1.04 0 230 1 1.1 0.9;"; }),
       "no hay barra de referencia"},
      {change([](SmallCase& c) { c.branch[0] = "1 3 0 0 0 0 0 0 0 0 1 -360 360;"; }),
       "small.m:16: rama de impedancia nula"},
      {change([](SmallCase& c) { c.branch[0] = "1 3 123456789 0.085 0 0 0 0 0 0 1 -360 360;"; }),
       "small.m:16: BR_R: 123456789.000000 no cabe en las 8 columnas de su campo"},
      {change([](SmallCase& c) { c.machines = "bus,H,xd,D\n1,10,0.1,0\n"; }),
       "maq.csv: no hay fila para el generador de la barra 2 (small.m:13)"},
      {change([](SmallCase& c) { c.machines += "3,1,0.1,0\n"; }),
       "maq.csv:4:1: la fila de la barra 3 no corresponde a ningun generador en servicio"},
  };
  for (const auto& k : cases) {
    const auto [message, status] = Failure(k.c);
    EXPECT_EQ(status, kExitIoFailure) << message;
    EXPECT_NE(message.find(k.message), std::string::npos)
        << "got: " << message << "\nwanted: " << k.message;
  }
}

// A ring of n buses, one generator on each of the first g.
SmallCase Ring(int n, int g, int extra_branches) {
  SmallCase c;
  c.bus.clear();
  c.gen.clear();
  c.branch.clear();
  c.machines = "bus,H,xd,D\n";
  for (int i = 1; i <= n; ++i) {
    c.bus.push_back(std::to_string(i) + (i == 1 ? " 3" : i <= g ? " 2" : " 1") +
                    " 10 2 0 0 1 1 0 230 1 1.1 0.9;");
    c.branch.push_back(std::to_string(i) + " " + std::to_string(i % n + 1) +
                        " 0.01 0.1 0 0 0 0 0 0 1 -360 360;");
  }
  for (int i = 1; i <= g; ++i) {
    c.gen.push_back(std::to_string(i) + " 10 0 300 -300 1 100 1 250 10;");
    c.machines += std::to_string(i) + ",5,0.2,0\n";
  }
  for (int k = 0; k < extra_branches; ++k) c.branch.push_back("1 2 0.01 0.1 0 0 0 0 0 0 1 -360 360;");
  return c;
}

TEST(BuildImportedCase, CountsPastTheStudysCapacitiesEndWithStatusTwo) {
  EXPECT_EQ(Failure(Ring(80, 19, 120)).second, 0);  // 99 nodes, 200 links: accepted
  const struct {
    SmallCase c;
    std::string message;
  } cases[] = {
      {Ring(30, 20, 0), "20 maquinas"},
      {Ring(81, 19, 0), "100 nudos"},
      {Ring(80, 19, 121), "201 ramas en servicio"},
  };
  for (const auto& k : cases) {
    const auto [message, status] = Failure(k.c);
    EXPECT_EQ(status, kExitRefused) << message;
    EXPECT_NE(message.find(k.message), std::string::npos) << message;
  }
}

TEST(SolveLoadFlow, ConvergesOnTheStudysNetworkAndReportsNonConvergenceWithItsBus) {
  SmallCase c;
  ImportedCase ic = Build(c);
  const Eigen::MatrixXcd y = StudyNetworkMatrix(ic);
  const LoadFlowResult flow = SolveLoadFlow(ic, y, {});
  EXPECT_LT(flow.mismatch, 1e-10);
  EXPECT_LE(flow.iterations, 6);
  // The solution balances every bus: S = V conj(Y V) with the bus shunts.
  Eigen::VectorXcd v(4);
  for (int i = 0; i < 4; ++i) v(i) = flow.v[static_cast<std::size_t>(i)];
  Eigen::MatrixXcd ys = y;
  for (int i = 0; i < 4; ++i) ys(i, i) += std::complex<double>(ic.buses[i].gs, ic.buses[i].bs);
  const Eigen::VectorXcd s = v.cwiseProduct((ys * v).conjugate());
  EXPECT_NEAR(s(1).real(), 0.8, 1e-10);
  EXPECT_NEAR(s(2).real(), -0.9, 1e-10);
  EXPECT_NEAR(s(2).imag(), -0.3, 1e-10);
  EXPECT_NEAR(std::abs(v(1)), 1.02, 1e-12);
  EXPECT_NEAR(std::abs(v(0)), 1.04, 1e-12);
  EXPECT_EQ(std::arg(v(0)), 0.0);

  ic.buses[3].pd = 40.0;  // far beyond what the network carries
  try {
    SolveLoadFlow(ic, y, {});
    ADD_FAILURE() << "converged";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("el flujo de carga no converge: 30 iteraciones, "
                                         "desbalance maximo"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("en la barra "), std::string::npos) << e.what();
  }
}

TEST(SolveLoadFlow, KeepsTheReferenceAngleOfTheCaseAndShiftsEveryAngleByIt) {
  SmallCase c;
  const ImportedCase at_zero = Build(c);
  c.bus[0] = "1 3 0 0 0 0 1 1.04 12.5 230 1 1.1 0.9;";
  const ImportedCase shifted = Build(c);
  const LoadFlowResult a = SolveLoadFlow(at_zero, StudyNetworkMatrix(at_zero), {});
  const LoadFlowResult b = SolveLoadFlow(shifted, StudyNetworkMatrix(shifted), {});
  // In the study's degrees, as the case writer writes them.
  auto degrees = [](std::complex<double> v) { return std::arg(v) * 180.0 / kPi; };
  EXPECT_NEAR(degrees(b.v[0]), 12.5, 1e-12);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_NEAR(degrees(b.v[i]) - degrees(a.v[i]), 12.5, 1e-9) << i;
    EXPECT_NEAR(std::abs(b.v[i]), std::abs(a.v[i]), 1e-12) << i;
  }
}

TEST(SolveLoadFlow, HoldsAGeneratorAtItsReactiveLimitOnlyWhenAsked) {
  SmallCase c;
  // At 1.06 pu generator 2 absorbs some 7 MVAr (its bus, with a load of
  // 10 + j3, some 10), past its QMIN of -5 MVAr.
  c.bus[1] = "2 2 10 3 0 0 1 1.02 0 230 1 1.1 0.9;";
  c.gen[1] = "2 80 0 5 -5 1.06 100 1 250 10;";
  const ImportedCase ic = Build(c);
  const Eigen::MatrixXcd y = StudyNetworkMatrix(ic);
  EXPECT_TRUE(SolveLoadFlow(ic, y, {}).held_at_limit.empty());
  LoadFlowOptions limits;
  limits.enforce_q_limits = true;
  const LoadFlowResult flow = SolveLoadFlow(ic, y, limits);
  ASSERT_EQ(flow.held_at_limit.size(), 1u);
  EXPECT_EQ(flow.held_at_limit[0], 1);
  EXPECT_GT(std::abs(std::abs(flow.v[1]) - 1.06), 1e-3);  // no longer at its setpoint
  // Its generation is the limit (the bus injects QG - QD), its PG unchanged.
  Eigen::VectorXcd v(4);
  for (int i = 0; i < 4; ++i) v(i) = flow.v[static_cast<std::size_t>(i)];
  Eigen::MatrixXcd ys = y;
  for (int i = 0; i < 4; ++i) ys(i, i) += std::complex<double>(ic.buses[i].gs, ic.buses[i].bs);
  const std::complex<double> s2 = v(1) * std::conj((ys * v)(1));
  EXPECT_NEAR(s2.imag() + ic.buses[1].qd, -0.05, 1e-10);
  EXPECT_NEAR(s2.real(), 0.8 - 0.1, 1e-10);
}

// The forms of the eight columns are WriteRealField's (casedata); the
// importer takes a value rounded only where the form with a point holds it,
// and names the MATPOWER row and field of a value that cannot be written.
TEST(WrittenValue, GivesWhatTheFieldHoldsAndRefusesWhatOnlyARoundedExponentFormWouldHold) {
  const struct {
    double value;
    int decimals;
    double written;
  } written[] = {
      {1.0393836, 2, 1.039384},    // rounded to the decimals that fit
      {-0.0000671, 4, -0.0000671},  // exact in the exponent form
      {2e7, 2, 2e7},               // past the form with a point, exact as "2.E7"
      {1234567.0, 2, 1234567.0},
  };
  for (const auto& k : written) EXPECT_EQ(WrittenValue(k.value, k.decimals, "x"), k.written);

  const struct {
    double value;
    const char* message;
  } refused[] = {
      {12345678.0, "x: 12345678.000000 no cabe en las 8 columnas de su campo"},
      {-1234567.0, "x: -1234567.000000 no cabe en las 8 columnas de su campo"},
      {NAN, "x: valor no finito"},
      {-INFINITY, "x: valor no finito"},
  };
  for (const auto& k : refused) {
    std::string message;
    try {
      WrittenValue(k.value, 2, "x");
    } catch (const ImportError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, k.message) << k.value;
  }
}

}  // namespace
}  // namespace kirvo
