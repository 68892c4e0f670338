/*
 * Checks how a bus record becomes a voltage phasor, an injected current and a load admittance, and
 * how these are printed and stored. ConvertBus does the arithmetic without a case record, and
 * WriteBusRow prints its result. ProcessBusRecord joins the two for one node and adds the load to
 * the diagonal of the Ybus. Several checks pin down where values are rounded to single precision
 * and which sign a zero carries, since both can reach the printed report.
 */
#include "network/load_conversion.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "network/network_fixture.h"

namespace kirvo {
namespace {

using testing::MakeCase;
using testing::Single;

// The arguments are the voltage magnitude, its angle in degrees, the generated P and Q, and the
// load P and Q.
BusRecord Bus(double v, double th, double pg, double qg, double pl, double ql) {
  return BusRecord{.name = Name("SUR"), .v = v, .th = th, .pg = pg, .qg = qg, .pl = pl, .ql = ql};
}

std::string Row(int node, const BusRecord& bus) {
  MemoryUnit report;
  WriteBusRow(report, node, bus.name, ConvertBus(bus));
  return report.output();
}

TEST(ConvertBus, GenerationAtUnitVoltageInjectsItsConjugatePower) {
  const BusConversion c = ConvertBus(Bus(1.0, 0.0, 1.0, 0.5, 0.0, 0.0));
  EXPECT_EQ(c.vbus, (ComplexF{1.0f, 0.0f}));
  // I = conj(S / V), which at V = 1 is conj(1 + j0.5).
  EXPECT_EQ(c.iinj, (ComplexF{1.0f, -0.5f}));
  EXPECT_DOUBLE_EQ(c.modulo, std::sqrt(1.25));
  EXPECT_NEAR(c.angulo, -26.565051, 1e-5);  // atan(1/2) in degrees
  EXPECT_EQ(c.gl, 0.0);
  EXPECT_EQ(c.bl, 0.0);
  // A bus without load must give +0, since a negative zero would print as -0.0000.
  EXPECT_FALSE(std::signbit(c.bl));
}

// sin(TH pi / 180) at TH = 180 with the single-precision pi, which lies
// 8.74e-8 above pi: sin(pi + e) = -e.
TEST(ConvertBus, ConvertsTheAngleWithTheSinglePrecisionPi) {
  const double e = static_cast<double>(3.14159274101257324f) - 3.14159265358979323846;
  const BusConversion c = ConvertBus(Bus(1.0, 180.0, 0.0, 0.0, 0.0, 0.0));
  // The cosine misses -1 by about e^2 / 2 = 4e-15, which single precision rounds away, while the
  // sine keeps the whole of e.
  EXPECT_EQ(c.vbus.re, -1.0f);
  EXPECT_EQ(c.vbus.im, static_cast<float>(-e));
}

// W is formed from the double-precision products |V| cos th and |V| sin th,
// not from the single-precision phasor: GL = 1 / 1.1025 to double accuracy.
TEST(ConvertBus, LoadAdmittanceUsesTheUnroundedVoltageSquared) {
  const BusConversion c = ConvertBus(Bus(1.05, 30.0, 0.0, 0.0, 1.0, 0.0));
  // 1.05 rounded to single is off by about 5e-8, so a W taken from the stored phasor would miss
  // this limit by far.
  EXPECT_NEAR(c.gl, 1.0 / 1.1025, 1e-15);
  EXPECT_EQ(c.bl, 0.0);
  // With active load alone, BL = -QL / W keeps the minus sign of its zero, unlike the bus without
  // any load.
  EXPECT_TRUE(std::signbit(c.bl));
}

TEST(ConvertBus, LoadPowersAreRoundedToSinglePrecisionBeforeTheDivision) {
  const BusConversion c = ConvertBus(Bus(1.0, 0.0, 0.0, 0.0, 0.5, 0.2));
  // 0.5 is exact in single precision, while 0.2 becomes about 0.200000003; at V = 1 the division
  // leaves that difference visible in BL.
  EXPECT_EQ(c.gl, 0.5);
  EXPECT_EQ(c.bl, -Single(0.2));
}

TEST(ConvertBus, AnInjectedCurrentWithoutRealPartHasAngleZero) {
  const BusConversion c = ConvertBus(Bus(1.0, 0.0, 0.0, 1.0, 0.0, 0.0));
  EXPECT_EQ(c.iinj.re, 0.0f);
  EXPECT_EQ(c.iinj.im, -1.0f);
  // The true angle of -j1 is -90 degrees. Without a real part the conversion gives 0 instead,
  // though the modulus is still 1.
  EXPECT_EQ(c.angulo, 0.0);
  EXPECT_EQ(c.modulo, 1.0);
}

TEST(WriteBusRow, PrintsTheCurrentAndTheLoadAdmittanceInTheirColumns) {
  // The third case, V = 1.05 with PL = 1, prints GL = 1 / 1.1025 as 0.9070 and carries the
  // negative zero of BL into the row as -0.0000.
  struct {
    BusRecord bus;
    const char* row;
  } const cases[] = {
      {Bus(1.0, 0.0, 1.0, 0.5, 0.0, 0.0),
       "    3   SUR          1.000   -0.500    1.118  -26.565     0.0000     0.0000\r\n"},
      {Bus(1.0, 0.0, 0.0, 0.0, 0.5, 0.2),
       "    3   SUR          0.000    0.000    0.000    0.000     0.5000    -0.2000\r\n"},
      {Bus(1.05, 0.0, 0.0, 0.0, 1.0, 0.0),
       "    3   SUR          0.000    0.000    0.000    0.000     0.9070    -0.0000\r\n"},
      {Bus(1.0, 0.0, 0.0, 1.0, 0.0, 0.0),
       "    3   SUR          0.000   -1.000    1.000    0.000     0.0000     0.0000\r\n"},
      // A capacitor (negative QL) gives a positive susceptance.
      {Bus(1.0, 0.0, 0.0, 0.0, 0.0, -0.25),
       "    3   SUR          0.000    0.000    0.000    0.000     0.0000     0.2500\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Row(3, c.bus), c.row);
}

// Both calls write the rule, the heading last and the closing first, so the rows of a filled table
// fall between them.
TEST(WriteBusTable, HeadingAndClosingRuleStandAloneWithoutBuses) {
  MemoryUnit report;
  WriteBusTableHeading(report);
  WriteBusTableClosing(report);
  const std::string rule = " " + std::string(76, '-') + "\r\n";
  EXPECT_EQ(report.output(),
            "\r\n\r\n\r\n"
            "   CONVERSION DE LAS DEMANDAS DE POTENCIA EN ADMITANCIAS:\r\n"
            "\r\n\r\n"
            " " + std::string(17, '-') + " R E S U L T A D O S   E N   B A R R A S  " +
                std::string(17, '-') + "\r\n"
            "\r\n"
            "  <- EN BARRA ->   <---- CORRIENTES  INYECTADAS ----> <-ADMITACIAS DE CARGA->\r\n"
            "   ID   NOMBRE     P. REAL  P.IMAG.   MODULO   ANGULO     G-LOAD     B-LOAD\r\n" +
                rule + rule + "\r\n");
}

TEST(ProcessBusRecord, KeepsThePhasorsAndStampsTheLoadAfterTheRow) {
  auto data = MakeCase(1, {"NORTE", "SUR"});
  // A value already on the diagonal shows that the load is added and not assigned: 0.25 + 0.5 =
  // 0.75. The row still prints the load's own 0.5000.
  data->ybus(3, 3) = {0.25, 0.0};
  MemoryUnit report;
  ProcessBusRecord(*data, report, 3, Bus(1.0, 0.0, 1.0, 0.5, 0.5, 0.2));
  EXPECT_EQ(data->vbus[3], (ComplexF{1.0f, 0.0f}));
  EXPECT_EQ(data->iinj[3], (ComplexF{1.0f, -0.5f}));
  EXPECT_EQ(data->ybus(3, 3), (ComplexD{0.75, -Single(0.2)}));
  EXPECT_EQ(report.output(),
            "    3   SUR          1.000   -0.500    1.118  -26.565     0.5000    -0.2000\r\n");
}

}  // namespace
}  // namespace kirvo
