/*
 * Checks the printed form of the admittance matrices, in which a row of real parts stands over a
 * row of imaginary parts for each node. BuildMatrixFormats puts the number of columns into four
 * row formats. PrintCompleteMatrix prints a matrix handed to it over all nodes of the case, and
 * PrintReducedMatrix prints the generator block of the case's own work matrix; both take the
 * column names from the case record.
 */
#include "network/matrix_report.h"

#include <string>

#include <gtest/gtest.h>

#include "network/kron_reduction.h"
#include "network/network_fixture.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::MakeCase;
using testing::Padded;

// The count fills two places, so 5 goes in with a leading blank and the formats keep their length.
// The slash that ends the numbers and imaginary formats gives the blank line after those rows.
TEST(BuildMatrixFormats, WritesTheCountIntoTheFourRowFormats) {
  const struct {
    int count;
    const char* names;
    const char* numbers;
    const char* real;
    const char* imaginary;
  } cases[] = {
      {5, "(6X, 5(1X,A8))", "(1X, 5(7X,I2)/)", "(I3, 5(1X,F8.4))", "(3X, 5(1X,F8.4)/)"},
      {12, "(6X,12(1X,A8))", "(1X,12(7X,I2)/)", "(I3,12(1X,F8.4))", "(3X,12(1X,F8.4)/)"},
      {20, "(6X,20(1X,A8))", "(1X,20(7X,I2)/)", "(I3,20(1X,F8.4))", "(3X,20(1X,F8.4)/)"},
  };
  for (const auto& c : cases) {
    MatrixFormats formats;
    BuildMatrixFormats(c.count, formats);
    // Each format is a field of 50 characters, so the expected text is filled up to that length
    // before comparing.
    EXPECT_EQ(formats.names_row.view(), Padded(c.names, 50));
    EXPECT_EQ(formats.numbers_row.view(), Padded(c.numbers, 50));
    EXPECT_EQ(formats.real_row.view(), Padded(c.real, 50));
    EXPECT_EQ(formats.imaginary_row.view(), Padded(c.imaginary, 50));
  }
}

TEST(PrintCompleteMatrix, PrintsRealPartsOverImaginaryPartsRowByRow) {
  auto data = MakeCase(1, {"BARRA 1"});
  data->node_name[1] = Name("GEN_1");
  Matrix y;
  y(1, 1) = {0.0, -4.0};
  y(1, 2) = {-0.00004, 4.0};       // a small negative keeps its sign
  y(2, 1) = {1000.0, -99.999951};  // too wide for F8.4 both, once rounded
  // Both values just fit the eight places: 123.453125 rounds to 123.4531, and -99.9999 needs its
  // sign, six digits and the point. In the row above, 1000.0000 and -100.0000 need nine places and
  // turn into asterisks.
  y(2, 2) = {123.453125, -99.9999};
  MemoryUnit report;
  // One generator and one bus give two columns, the generator first; elements beyond them are not
  // printed.
  PrintCompleteMatrix(report, *data, y);
  const std::string rule = std::string(8, ' ') + std::string(63, '-') + "\r\n";
  EXPECT_EQ(report.output(),
            "\r\n" + rule +
                "        M A T R I Z   A D M I T A N C I A   N O D A L   C O M P L E T A\r\n" +
                rule +
                "\r\n"
                "       GEN_1    BARRA 1 \r\n"
                "         1        2\r\n"
                "\r\n"
                "  1   0.0000  -0.0000\r\n"
                "     -4.0000   4.0000\r\n"
                "\r\n"
                "  2 ******** 123.4531\r\n"
                "    ******** -99.9999\r\n"
                "\r\n");
}

TEST(PrintReducedMatrix, PrintsTheGeneratorBlockOfTheWorkMatrix) {
  auto data = MakeCase(2, {"A", "B"});
  data->node_name[1] = Name("G1");
  data->node_name[2] = Name("G2");
  data->ywork(1, 1) = {0.5, -1.5};
  data->ywork(1, 2) = {0.25, 1.0};
  // This differs from the 0.25 at (1,2), so printing the block by columns instead of rows would
  // show.
  data->ywork(2, 1) = {0.125, 2.0};
  data->ywork(2, 2) = {1.0, -3.0};
  data->ywork(1, 3) = {9.0, 9.0};  // outside the block: not printed
  MemoryUnit report;
  PrintReducedMatrix(report, *data);
  const std::string rule = std::string(7, ' ') + std::string(64, '-') + "\r\n";
  EXPECT_EQ(report.output(),
            "\r\n\r\n" + rule +
                "       M A T R I Z    A D M I T A N C I A   N O D A L   R E D U C I D A\r\n"
                "            A   L O S   N U D O S   C O N   G E N E R A D O R E S\r\n" +
                rule +
                "\r\n"
                "       G1       G2      \r\n"
                "         1        2\r\n"
                "\r\n"
                "  1   0.5000   0.2500\r\n"
                "     -1.5000   1.0000\r\n"
                "\r\n"
                "  2   0.1250   1.0000\r\n"
                "      2.0000  -3.0000\r\n"
                "\r\n");
}

}  // namespace
}  // namespace kirvo
