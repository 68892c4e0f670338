#include "network/generated_power.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "network/network_fixture.h"

namespace kirvo {
namespace {

using testing::MakeCase;

// With one machine SG = E conj(Ykron E) = |E|^2 conj(Ykron):
// E = 1 + j0.5, Ykron = 0.5 - j2: |E|^2 = 1.25, SG = 0.625 + j2.5.
TEST(GeneratedPower, OneMachineDeliversItsVoltageSquaredTimesTheConjugateAdmittance) {
  auto data = MakeCase(1, {"A"});
  data->ywork(1, 1) = {0.5, -2.0};
  data->egen[1] = {1.0f, 0.5f};
  EXPECT_EQ(GeneratedPower(*data, 1), (ComplexF{0.625f, 2.5f}));
}

// S is single precision after every term: 1 + 2^-30 rounds to 1, and then
// 1 + 2^-24 is a tie that rounds to 1.  Summed in double first, the total
// would round up to 1 + 2^-23.
TEST(GeneratedPower, TheCurrentIsRoundedToSinglePrecisionAfterEveryTerm) {
  auto data = MakeCase(2, {"A"});
  data->ywork(1, 1) = {1.0 + std::ldexp(1.0, -30), 0.0};
  data->ywork(1, 2) = {std::ldexp(1.0, -24), 0.0};
  data->egen[1] = {1.0f, 0.0f};
  data->egen[2] = {1.0f, 0.0f};
  EXPECT_EQ(GeneratedPower(*data, 1), (ComplexF{1.0f, 0.0f}));
}

TEST(GeneratedPowerTable, PrintsEachMachineAndSetsItsShaftPower) {
  auto data = MakeCase(2, {"A"});
  data->node_name[1] = Name("NORTE");
  data->node_name[2] = Name("SUR");
  // Two machines, E1 = 1, E2 = j; Ykron = [[1 - 2j, 2j], [2j, 0.5 - 2j]]:
  // S1 = (1 - 2j) + 2j j = -1 - 2j, SG1 = conj(S1) = -1 + 2j;
  // S2 = 2j + (0.5 - 2j) j = 2 + 2.5j, SG2 = j (2 - 2.5j) = 2.5 + 2j.
  data->ywork(1, 1) = {1.0, -2.0};
  data->ywork(1, 2) = {0.0, 2.0};
  data->ywork(2, 1) = {0.0, 2.0};
  data->ywork(2, 2) = {0.5, -2.0};
  data->egen[1] = {1.0f, 0.0f};
  data->egen[2] = {0.0f, 1.0f};
  data->machine[1].pacel = 7.0;
  data->machine[2].previous_pacel = 7.0;
  MemoryUnit report;
  GeneratedPowerTable(*data, report);
  EXPECT_EQ(report.output(),
            "                    1  NORTE       -1.0000     2.0000\r\n"
            "                    2  SUR          2.5000     2.0000\r\n"
            "                  -------------------------------------\r\n");
  EXPECT_EQ(data->sg[1], (ComplexF{-1.0f, 2.0f}));
  EXPECT_EQ(data->sg[2], (ComplexF{2.5f, 2.0f}));
  EXPECT_EQ(data->pmec[1], -1.0);
  EXPECT_EQ(data->pmec[2], 2.5);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(data->machine[i].pacel, 0.0);
    EXPECT_EQ(data->machine[i].previous_pacel, 0.0);
  }
}

TEST(GeneratedPowerTable, APowerTooWideForItsFieldPrintsAsterisks) {
  auto data = MakeCase(1, {"A"});
  data->node_name[1] = Name("G");
  data->ywork(1, 1) = {200000.0, -50000.0};
  data->egen[1] = {1.0f, 0.0f};
  MemoryUnit report;
  GeneratedPowerTable(*data, report);
  EXPECT_EQ(report.output().substr(0, 53),
            "                    1  G        ********** 50000.0000");
}

std::string Heading(std::string_view case_file) {
  auto data = MakeCase(1, {"A"});
  data->file_names.case_file.Assign(case_file);
  MemoryUnit report;
  WriteGeneratedPowerHeading(report, *data);
  return report.output();
}

TEST(WriteGeneratedPowerHeading, WritesNotaTwoWithTheFirstTwelveCharactersOfTheCaseFile) {
  const std::string rule = std::string(18, ' ') + std::string(37, '-') + "\r\n";
  const std::string expected =
      "\r\n\r\n"
      "     NOTA 2: Las Potencias Electricas Activas Generadas  y  anotadas en\r\n"
      "             la Tabla siguiente, se calcularon en base a la ecuacion ...\r\n"
      "\r\n"
      "             SG(i) = E`(i) * CONGJ {SUMATORIA [Ykron(i,j) * E`(j)]}\r\n"
      "                 con i = 1, 2, ..., NG  y  j = 1, 2, ..., NG\r\n"
      "\r\n"
      "             y deben concordar con los valores de  \"PG\"  que  figuran\r\n"
      "             en el lote de \"Datos de Barras\" del archivo CASO_LARGO_N\r\n"
      "\r\n" +
      rule +
      "                  < GENERADOR >< POTENCIAS  GENERADAS >\r\n"
      "                   ID  NOMBRE  <  ACTIVA  >< REACTIVA >\r\n" +
      rule;
  EXPECT_EQ(Heading("CASO_LARGO_NOMBRE.EST"), expected);
  const std::string short_name = Heading("C1.EST");
  EXPECT_NE(short_name.find("del archivo C1.EST      \r\n"), std::string::npos) << short_name;
}

}  // namespace
}  // namespace kirvo
