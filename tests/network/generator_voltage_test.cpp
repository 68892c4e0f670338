#include "network/generator_voltage.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "network/network_fixture.h"

namespace kirvo {
namespace {

using testing::MakeCase;

TEST(InternalVoltage, AddsJXdTimesTheInjectedCurrentToTheBusVoltage) {
  // E = 1 + j 0.25 (1 - j 0.5) = 1.125 + j 0.25.
  const GeneratorVoltage e = InternalVoltage({1.0f, 0.0f}, {1.0f, -0.5f}, 0.25);
  // Both parts are exact in single precision (0.25 * 0.5 = 0.125 is added to 1), so plain equality
  // holds.
  EXPECT_EQ(e.egen, (ComplexF{1.125f, 0.25f}));
  EXPECT_DOUBLE_EQ(e.magnitude, std::sqrt(1.125 * 1.125 + 0.25 * 0.25));
  EXPECT_TRUE(e.has_angle);
  EXPECT_DOUBLE_EQ(e.delta, std::atan(0.25 / 1.125));
}

TEST(InternalVoltage, WithoutGenerationTheInternalVoltageIsTheBusVoltage) {
  const GeneratorVoltage e = InternalVoltage({0.6f, -0.8f}, {0.0f, 0.0f}, 0.3);
  EXPECT_EQ(e.egen, (ComplexF{0.6f, -0.8f}));
  // 0.6 and 0.8 have no exact single value, so the modulus misses 1 by about 2e-8 and needs a
  // tolerance.
  EXPECT_NEAR(e.magnitude, 1.0, 1e-7);
}

// The magnitude and the angle come from the single-precision EGEN, not
// from the double sums it was rounded from (which are not single values
// here).
TEST(InternalVoltage, MagnitudeAndAngleAreTakenFromTheSinglePrecisionVoltage) {
  const ComplexF v{0.7f, 0.1f};
  const ComplexF i{0.3f, -1.0f / 3.0f};
  const GeneratorVoltage e = InternalVoltage(v, i, 0.3);
  // The sums are rebuilt with Xd rounded to single precision first; their results are rounded once
  // more for the comparison with EGEN.
  const double xd = 0.3f;
  const double re = v.re - xd * i.im;
  const double im = v.im + xd * i.re;
  ASSERT_EQ(e.egen, (ComplexF{static_cast<float>(re), static_cast<float>(im)}));
  // If the sum happened to be a single value already, both ways of taking the magnitude would
  // agree and the last two checks would prove nothing.
  ASSERT_NE(static_cast<double>(e.egen.re), re);
  const double fre = e.egen.re;
  const double fim = e.egen.im;
  EXPECT_EQ(e.magnitude, std::sqrt(fre * fre + fim * fim));
  EXPECT_EQ(e.delta, std::atan2(fim, fre));
}

TEST(InternalVoltage, AZeroRealPartLeavesTheAngleUnset) {
  // E = (0.5 + j) + j 0.25 (j 2) = j 1.
  const GeneratorVoltage e = InternalVoltage({0.5f, 1.0f}, {0.0f, 2.0f}, 0.25);
  // The real part is 0.5 - 0.25 * 2 = 0, where the quotient im / re does not exist; has_angle
  // reports that delta holds no result.
  EXPECT_EQ(e.egen, (ComplexF{0.0f, 1.0f}));
  EXPECT_FALSE(e.has_angle);
}

// One place is kept for the number, so 10 overflows it and becomes an asterisk; the name still
// fills its eight characters.
TEST(DefaultGeneratorName, IsGenAndTheDigitOfTheGeneratorWithAnAsteriskForTen) {
  const struct {
    int k;
    const char* name;
  } cases[] = {{1, "GEN_1   "}, {3, "GEN_3   "}, {9, "GEN_9   "}, {10, "GEN_*   "}};
  for (const auto& c : cases) EXPECT_EQ(DefaultGeneratorName(c.k).view(), c.name) << c.k;
}

// The heading ends with the rule and the closing begins with it, so a table without rows shows two
// rules back to back.
TEST(WriteGeneratorTable, HeadingAndClosingRule) {
  MemoryUnit report;
  WriteGeneratorTableHeading(report);
  WriteGeneratorTableClosing(report);
  const std::string rule = " " + std::string(78, '-') + "\r\n";
  EXPECT_EQ(report.output(),
            "\r\n\r\n\r\n"
            "   OBTENCION DE LAS TENSIONES DETRAS DE LAS REACTANCIAS TRANSITORIAS:\r\n"
            "\r\n"
            " " + std::string(13, '-') + " R E S U L T A D O S   E N   G E N E R A D O R E S  " +
                std::string(13, '-') + "\r\n"
            "\r\n"
            " < GENERADOR >< CONECTADO A >< Xd` ><  H  ><  D  ><-- TENSION DETRAS DE Xd` -->\r\n"
            "  ID  NOMBRE    ID  NOMBRE           [SEG]  [SEG] P. REAL P.IMAG. MODULO ANGULO\r\n" +
                rule + rule + "\r\n");
}

class ProcessGeneratorRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nodes 1 and 2 are the generators, which makes the bus NORTE node 3. Its phasors are set by
    // hand here, in place of a processed bus record.
    data_ = MakeCase(2, {"NORTE"});
    data_->vbus[3] = {1.0f, 0.0f};
    data_->iinj[3] = {1.0f, -0.5f};
  }
  std::unique_ptr<CaseData> data_;
  MemoryUnit report_;
};

TEST_F(ProcessGeneratorRecordTest, FillsTheMachineAndPrintsItsRowBeforeTheLink) {
  ProcessGeneratorRecord(*data_, report_, 2, 3,
                         {.name = Name("TURBO"), .bus_name = Name("NORTE"), .xd = 0.25, .h = 5.0,
                          .d = 1.0});
  EXPECT_EQ(data_->node_name[2], "TURBO");
  EXPECT_EQ(data_->damping[2], 1.0);
  // M = H / (f pi) with the single-precision pi, a little below H / (f pi).
  EXPECT_EQ(data_->inertia[2], 5.0 / (50.0 * static_cast<double>(3.14159274101257324f)));
  EXPECT_LT(data_->inertia[2], 5.0 / (50.0 * 3.14159265358979323846));
  EXPECT_EQ(data_->egen[2], (ComplexF{1.125f, 0.25f}));
  EXPECT_DOUBLE_EQ(data_->egen_magnitude[2], std::sqrt(1.328125));
  EXPECT_DOUBLE_EQ(data_->machine[2].delta, std::atan(0.25 / 1.125));
  // The link admittance is 1 / (j0.25) = -4j: it goes on the generator's diagonal as it is and
  // between generator and bus with the opposite sign.
  EXPECT_EQ(data_->ybus(2, 2), (ComplexD{0.0, -4.0}));
  EXPECT_EQ(data_->ybus(2, 3), (ComplexD{0.0, 4.0}));
  // atan(2/9) = 12.5288 degrees; |E| = 1.15244.
  EXPECT_EQ(report_.output(),
            "   2  TURBO      3  NORTE    0.25000  5.000 1.0000  1.125  0.250  1.1524  12.53\r\n");
}

TEST_F(ProcessGeneratorRecordTest, AnUnnamedGeneratorIsNamedAfterItsNumber) {
  ProcessGeneratorRecord(*data_, report_, 1, 3,
                         {.name = Name(), .bus_name = Name("NORTE"), .xd = 0.25, .h = 5.0, .d = 0.0});
  // The default name is stored in the case record as well as printed.
  EXPECT_EQ(data_->node_name[1].view(), "GEN_1   ");
  EXPECT_EQ(report_.output().substr(0, 14), "   1  GEN_1   ");
}

TEST_F(ProcessGeneratorRecordTest, NegativeValuesFillTheirFields) {
  // No current: E = V = -1 - j 0.05, |E| = 1.00125, angle
  // -(180 - atan(0.05)) = -177.14 degrees, which fills its F7.2 field; a
  // negative reactance prints as -.25000 and D = -1 fills F7.4.
  data_->vbus[3] = {-1.0f, -0.05f};
  data_->iinj[3] = {0.0f, 0.0f};
  ProcessGeneratorRecord(*data_, report_, 1, 3,
                         {.name = Name("G"), .bus_name = Name("NORTE"), .xd = -0.25, .h = 5.0,
                          .d = -1.0});
  // The pairs 5.000-1.0000 and 1.0012-177.14 run together because a full field leaves no blank in
  // front of it: the row can be split by column, not at blanks.
  EXPECT_EQ(report_.output(),
            "   1  G          3  NORTE    -.25000  5.000-1.0000 -1.000 -0.050  1.0012-177.14\r\n");
}

TEST_F(ProcessGeneratorRecordTest, AZeroRealPartStartsTheMachineAtAngleZero) {
  data_->vbus[3] = {0.0f, 1.0f};
  data_->iinj[3] = {0.0f, 0.0f};
  data_->machine[1].delta = 0.0;
  ProcessGeneratorRecord(*data_, report_, 1, 3,
                         {.name = Name("G1"), .bus_name = Name("NORTE"), .xd = 0.3, .h = 4.0,
                          .d = 0.0});
  // E = V = j1 has no angle for InternalVoltage to give, so the machine stands at 0 and the row
  // prints 0.00, not 90 degrees.
  EXPECT_EQ(data_->machine[1].delta, 0.0);
  EXPECT_EQ(report_.output(),
            "   1  G1         3  NORTE    0.30000  4.000 0.0000  0.000  1.000  1.0000   0.00\r\n");
}

}  // namespace
}  // namespace kirvo
