/*
 * Checks how the text of a result file becomes times and one curve per machine, and how bad text
 * is reported. Most tests build a small file in memory with Lines from the shared banner and names
 * line, parse it and compare the series or the diagnostic. Others read files from disk, where the
 * five files of a run must also agree on their machines. The last one subtracts a reference
 * machine's angles from all the curves.
 */
#include "plot/result_series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plot_fixture.h"
#include "recordio/io_failure.h"

namespace kirvo {
namespace {

using plot_test::FixtureDir;

const std::string kBanner =
    "// Archivo generado por el KIRVOPAX, a partir del CASO2.EST                         ";
// Names start at columns 13 and 25, twelve apart, after the time heading in columns 1-8 and four
// blanks. G2 NORTE holds a blank itself, so the names can only be told apart by column.
const std::string kNames = "  tiempo    GEN_1       G2 NORTE";

// Puts end after every line, the last one too; a test that wants an unfinished last line appends
// it to the result.
std::string Lines(std::initializer_list<std::string> lines, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

// Parses text that should fail and returns the diagnostic. Text that parses gives "no failure", so
// a missing error shows up as an ordinary string mismatch.
std::string DiagnosticOf(std::string_view text, const std::string& name = "CASO2_d.ADF") {
  try {
    ParseResultText(text, name);
  } catch (const IoFailure& failure) {
    return failure.Diagnostic();
  }
  return "no failure";
}

TEST(ResultFile, ReadsCaseNameMachineNamesByColumnAndValues) {
  // The four blanks added after the last name must not count as a third machine.
  ResultSeries s = ParseResultText(Lines({kBanner, kNames + "    ",
                                          "   0.000     25.000     -0.000",
                                          "   0.010  -1234.567  12345.678"}),
                                   "CASO2_d.ADF");
  EXPECT_EQ(s.file_name, "CASO2_d.ADF");
  EXPECT_EQ(s.case_file, "CASO2.EST");
  EXPECT_EQ(s.machine_names, (std::vector<std::string>{"GEN_1", "G2 NORTE"}));
  EXPECT_EQ(s.times, (std::vector<double>{0.0, 0.01}));
  ASSERT_EQ(s.values.size(), 2u);
  EXPECT_EQ(s.values[0], (std::vector<double>{25.0, -1234.567}));
  EXPECT_EQ(s.values[1], (std::vector<double>{-0.0, 12345.678}));
  // -0.0 compares equal to 0.0, so the comparison above cannot tell whether the sign was kept.
  EXPECT_TRUE(std::signbit(s.values[1][0]));
  EXPECT_EQ(s.gaps, 0);
}

TEST(ResultFile, LineEndsMayBeCrLfOrLfAndTheLastMayBeMissing) {
  std::string rows[] = {"   0.000      1.000      2.000", "   0.010      3.000      4.000"};
  // The third text ends its first three lines with CRLF and leaves the last row without any line
  // end.
  for (std::string text : {Lines({kBanner, kNames, rows[0], rows[1]}, "\r\n"),
                           Lines({kBanner, kNames, rows[0], rows[1]}, "\n"),
                           Lines({kBanner, kNames, rows[0]}) + rows[1]}) {
    ResultSeries s = ParseResultText(text, "X");
    EXPECT_EQ(s.machine_names, (std::vector<std::string>{"GEN_1", "G2 NORTE"}));
    EXPECT_EQ(s.times, (std::vector<double>{0.0, 0.01}));
    EXPECT_EQ(s.values[1], (std::vector<double>{2.0, 4.0}));
  }
}

TEST(ResultFile, AsterisksAndNonFiniteValuesAreGapsAndAnAsteriskTimeDropsTheSample) {
  ResultSeries s = ParseResultText(Lines({kBanner, kNames,
                                          "   0.000  *********      2.000",
                                          "  99.990        NaN       -Inf",
                                          "  ******      5.000      6.000",
                                          "   0.020      7.000  *********"}),
                                   "X");
  // The row with the asterisk time is gone together with its 5.000 and 6.000, so index 2 below is
  // the row at 0.020.
  EXPECT_EQ(s.times, (std::vector<double>{0.0, 99.99, 0.02}));
  EXPECT_TRUE(std::isnan(s.values[0][0]));
  EXPECT_TRUE(std::isnan(s.values[0][1]));
  EXPECT_EQ(s.values[0][2], 7.0);
  EXPECT_EQ(s.values[1][0], 2.0);
  EXPECT_TRUE(std::isnan(s.values[1][1]));
  EXPECT_TRUE(std::isnan(s.values[1][2]));
  // Asterisks and non-finite values both read as NaN but are counted apart: the asterisks of the
  // first and last rows here, NaN and -Inf in the next count.
  EXPECT_EQ(s.gaps, 2);
  EXPECT_EQ(s.not_finite, 2);
  EXPECT_EQ(s.dropped_samples, 1);
}

// Every value reads as the nearest double to its decimal text, whichever
// path reads it (the run's plain F edit output, or anything else).
TEST(ResultFile, ValuesReadAsTheNearestDoubleToTheirDigits) {
  // Mixes plain three-decimal fields with signs, an integer, an exponent and numbers of 16 and 17
  // digits, so that both short and long forms are compared with strtod.
  const char* fields[] = {"0.000",    "-0.000",   "0.100",    "123456.789", "-999.999",
                          "1569.088", "0.001",    "-12.3",    "7",          "+2.5",
                          "1.5E+02",  "123456789012345.6", "0.30000000000000004"};
  for (const char* field : fields) {
    // The added 1.0 fills the second machine's field; without it the row would be refused for
    // having two fields instead of three.
    ResultSeries s = ParseResultText(Lines({kBanner, kNames, std::string("   0.000 ") + field + " 1.0"}),
                                     "CASO2_d.ADF");
    ASSERT_EQ(s.values[0].size(), 1u) << field;
    const double expected = std::strtod(field, nullptr);
    EXPECT_EQ(s.values[0][0], expected) << field;
    EXPECT_EQ(std::signbit(s.values[0][0]), std::signbit(expected)) << field;
  }
}

TEST(ResultFile, AHeaderWithoutSamplesIsAnEmptySeries) {
  ResultSeries s = ParseResultText(Lines({kBanner, kNames}), "X");
  EXPECT_EQ(s.machine_count(), 2u);
  EXPECT_TRUE(s.times.empty());
  // Each machine still has its curve, only with no values, so values[0] can be indexed.
  EXPECT_TRUE(s.values[0].empty());
}

TEST(ResultFile, AMalformedFileIsAnIoFailureNamingFileLineAndValue) {
  struct Case {
    std::string text;
    std::string diagnostic;
  };
  const Case cases[] = {
      {"", "kirvo: file 'CASO2_d.ADF', line 1\nkirvo: End of file: the file is empty\n"},
      {Lines({"tiempo GEN_1"}),
       "kirvo: file 'CASO2_d.ADF', line 1\n"
       "kirvo: Not a result file: line 1 is not the KIRVOPAX banner: 'tiempo GEN_1'\n"},
      {Lines({kBanner}),
       "kirvo: file 'CASO2_d.ADF', line 2\nkirvo: End of file before the machine names\n"},
      {Lines({kBanner, "  TIEMPO    GEN_1"}),
       "kirvo: file 'CASO2_d.ADF', line 2\n"
       "kirvo: Bad header line: expected '  tiempo' in columns 1-8: '  TIEMPO    GEN_1'\n"},
      {Lines({kBanner, "  tiempo    "}),
       "kirvo: file 'CASO2_d.ADF', line 2\nkirvo: Header line names no machine: '  tiempo    '\n"},
      {Lines({kBanner, "  tiempo  x GEN_1"}),
       "kirvo: file 'CASO2_d.ADF', line 2\n"
       "kirvo: Bad header line: columns 9-12 must be blank: '  tiempo  x GEN_1'\n"},
      {Lines({kBanner, kNames, "   0.000      1.000      2.000", "   0.010      3.0"}),
       "kirvo: file 'CASO2_d.ADF', line 4\n"
       "kirvo: Wrong number of fields: expected 3 (tiempo and 2 machines), found 2: "
       "'   0.010      3.0'\n"},
      {Lines({kBanner, kNames, "   0.000      1.000      2.000      9.000"}),
       "kirvo: file 'CASO2_d.ADF', line 3\n"
       "kirvo: Wrong number of fields: expected 3 (tiempo and 2 machines), found 4: "
       "'   0.000      1.000      2.000      9.000'\n"},
      {Lines({kBanner, kNames, "   0.000      1.000      2.0x0"}),
       "kirvo: file 'CASO2_d.ADF', line 3\n"
       "kirvo: Bad value in field 3 (machine G2 NORTE): '2.0x0'\n"},
      {Lines({kBanner, kNames, "   0.0.0      1.000      2.000"}),
       "kirvo: file 'CASO2_d.ADF', line 3\nkirvo: Bad value in field 1 (tiempo): '0.0.0'\n"},
      {Lines({kBanner, kNames, "   0.000      1.000      2.000", "", "   0.010      3.000      4.000"}),
       "kirvo: file 'CASO2_d.ADF', line 4\nkirvo: Empty sample line\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiagnosticOf(c.text), c.diagnostic) << c.text;
  }
}

TEST(ResultFile, AMissingFileIsAnIoFailureNamingIt) {
  try {
    ReadResultFile("/nonexistent-folder/CASO2_d.ADF");
    // Reached only when nothing was thrown; without it the test would pass on a reader that
    // accepts a missing file.
    FAIL() << "no failure";
  } catch (const IoFailure& failure) {
    // The file was never opened, so the diagnostic names no line, and its reason is the system's
    // own error text.
    EXPECT_EQ(failure.Diagnostic(),
              "kirvo: file '/nonexistent-folder/CASO2_d.ADF'\n"
              "kirvo: Cannot open file: No such file or directory\n");
  }
}

TEST(ResultSet, ReadsTheFiveFilesOfTheFixtureRun) {
  ResultSet set = ReadResultSet((FixtureDir() / "TRES").string());
  for (ResultQuantity q : kResultQuantities) {
    const ResultSeries& s = set.of(q);
    EXPECT_EQ(s.case_file, "TRES.EST");
    EXPECT_EQ(s.machine_names, (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
    // Stops here on a wrong count, because front and back need at least one sample and the check
    // after the loop reads index 3.
    ASSERT_EQ(s.times.size(), 11u) << s.file_name;
    EXPECT_EQ(s.times.front(), 0.0);
    EXPECT_EQ(s.times.back(), 0.5);
    EXPECT_EQ(s.gaps, q == ResultQuantity::kAcceleration ? 1 : 0) << s.file_name;
  }
  // The acceleration of G2 NORTE at 0.150 s was too wide for F9.3.
  EXPECT_TRUE(std::isnan(set.of(ResultQuantity::kAcceleration).values[1][3]));
  EXPECT_EQ(set.of(ResultQuantity::kAngle).values[0][1], 34.896);
}

TEST(ResultSet, FilesThatNameOtherMachinesAreRefusedAtTheirNamesLine) {
  plot_test::TempDir dir;
  plot_test::CopyFixture(dir.path());
  std::string speed = plot_test::ReadFile(dir.path() / "TRES_w.ADF");
  // Eight characters replace eight, so the columns stay as they were and only the name differs.
  speed.replace(speed.find("MAQ3    "), 8, "MAQ4    ");
  plot_test::WriteFile(dir.path() / "TRES_w.ADF", speed);
  std::string stem = (dir.path() / "TRES").string();
  try {
    ReadResultSet(stem);
    FAIL() << "no failure";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.Diagnostic(), "kirvo: file '" + stem + "_w.ADF', line 2\n" +
                                        "kirvo: Machine names differ from those of " + stem +
                                        "_d.ADF: 'GEN_1, G2 NORTE, MAQ4'\n");
  }
}

TEST(RelativeAngles, AreEachAngleMinusTheReferenceWithGapsFromEither) {
  // The four blanks put MAQ3 at column 37, the next step of twelve after 13 and 25.
  ResultSeries angles = ParseResultText(Lines({kBanner, kNames + "    MAQ3",
                                               "   0.000     30.500     12.250     -7.000",
                                               "   0.010  *********     10.000      2.500",
                                               "   0.020     40.000  *********      1.000"}),
                                        "X_d.ADF");
  // The reference is an index from 0, so 1 is the second machine.
  ResultSeries rel = RelativeAngles(angles, 1);  // relative to G2 NORTE
  EXPECT_EQ(rel.machine_names, angles.machine_names);
  EXPECT_EQ(rel.times, angles.times);
  // 30.5 - 12.25 = 18.25 and -7 - 12.25 = -19.25 exactly; 2.5 - 10 = -7.5.
  EXPECT_EQ(rel.values[0][0], 18.25);
  EXPECT_EQ(rel.values[1][0], 0.0);
  EXPECT_EQ(rel.values[2][0], -19.25);
  EXPECT_TRUE(std::isnan(rel.values[0][1]));
  EXPECT_EQ(rel.values[1][1], 0.0);
  EXPECT_EQ(rel.values[2][1], -7.5);
  // The reference itself has no value at 0.020, so no difference can be formed there, not even its
  // own zero.
  for (std::size_t m = 0; m < 3; ++m) EXPECT_TRUE(std::isnan(rel.values[m][2])) << m;
  // One gap at 0.010, where only GEN_1 is unknown, and three at 0.020 from the unknown reference:
  // two gaps in the angles become four.
  EXPECT_EQ(rel.gaps, 4);
}

}  // namespace
}  // namespace kirvo
