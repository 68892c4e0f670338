/*
 * Checks, character for character, what a run writes: the heading lines and value rows of the five
 * result files, and the dump heading and rows of the report. The row tests fill a case record in
 * memory, build the format texts for its machine count, compile them and compare the records each
 * memory unit received with expected lines. The repeat counts are fixed when the texts are built,
 * so the count passed there has to agree with the machines set in the record.
 */
#include "simulation/result_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_study.h"

namespace kirvo {
namespace {

using testing::MemoryStudy;
using testing::Padded;
using testing::Records;

// Machines are numbered from 1 in the record, so names[0] goes to node_name[1]. Nothing but the
// count and the names is set; a test that writes values fills in the machine states itself.
void NameMachines(CaseData& data, const std::vector<std::string>& names) {
  data.ng = static_cast<std::int32_t>(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) data.node_name[i + 1] = Name(names[i]);
}

// The case name stands in a 34-character field: the nine characters of CASO1.EST are followed by
// 25 blanks, and these take part in the comparison.
const std::string kFirstLine =
    "// Archivo generado por el KIRVOPAX, a partir del " + Padded("CASO1.EST", 34);

TEST(ResultHeaders, ThreeMachinesGiveTheCaseLineAndOneNameColumnPerMachine) {
  MemoryStudy study;
  CaseData& data = study.d();
  data.file_names.case_file = FileName34("CASO1.EST");
  NameMachines(data, {"GEN1", "GEN2", "G3LONGNM"});

  WriteResultHeaders(data, study.units);

  // Each name is four blanks and an eight-character field, so GEN1 is followed by eight blanks:
  // four of padding and four before GEN2. G3LONGNM fills its field, which leaves no trailing
  // blanks on this line.
  const std::string names = "  tiempo    GEN1        GEN2        G3LONGNM";
  for (const MemoryUnit& file : study.results) {
    EXPECT_EQ(Records(file.output()), (std::vector<std::string>{kFirstLine, names}))
        << file.Describe();
  }
}

TEST(ResultHeaders, TenMachinesStillGiveTenNameColumns) {
  MemoryStudy study;
  CaseData& data = study.d();
  data.file_names.case_file = FileName34("CASO1.EST");
  std::vector<std::string> names;
  std::string line = "  tiempo";
  for (int i = 1; i <= 10; ++i) {
    names.push_back("M" + std::to_string(i));
    // The padding applies to the last name too, so the expected line ends in the five blanks after
    // M10.
    line += "    " + Padded(names.back(), 8);
  }
  NameMachines(data, names);

  WriteResultHeaders(data, study.units);

  EXPECT_EQ(Records(study.result(ResultFile::kAcceleratingPower).output()),
            (std::vector<std::string>{kFirstLine, line}));
}

struct BuiltTexts {
  int ng;
  std::string header, report_names, report_labels, report_data, file_data;
};

TEST(BuildResultFormats, WritesTheCountIntoEachText) {
  // The report repeats its names and values five times per machine, in a count two columns wide: 3
  // machines give 15, and 1 gives 5 with a leading blank. The labels are one 40-character group
  // per machine, so their count is NG itself.
  const BuiltTexts cases[] = {
      {3, "(2X,'tiempo',3(4X,A8))", "('  tiempo  ',15(A8))", "(7X, 3A40)",
       "(2X,F6.3,15(F8.3))", "(2X,F6.3,3(2X,F9.3))"},
      {1, "(2X,'tiempo',1(4X,A8))", "('  tiempo  ', 5(A8))", "(7X, 1A40)",
       "(2X,F6.3, 5(F8.3))", "(2X,F6.3,1(2X,F9.3))"},
      // A one-digit count of 10 is an asterisk: the unlimited group.
      {10, "(2X,'tiempo',*(4X,A8))", "('  tiempo  ',50(A8))", "(7X,10A40)",
       "(2X,F6.3,50(F8.3))", "(2X,F6.3,*(2X,F9.3))"},
  };
  for (const BuiltTexts& c : cases) {
    ResultFormats formats;
    // The header format and the data format share the text formats.file. The header has to be
    // checked before BuildResultFormats replaces it with the row format.
    BuildResultFileHeaderFormat(formats, c.ng);
    EXPECT_EQ(formats.file.view(), Padded(c.header, 50)) << c.ng;
    BuildResultFormats(formats, c.ng);
    EXPECT_EQ(formats.report_names.view(), Padded(c.report_names, 50)) << c.ng;
    EXPECT_EQ(formats.report_labels.view(), Padded(c.report_labels, 50)) << c.ng;
    EXPECT_EQ(formats.report_data.view(), Padded(c.report_data, 50)) << c.ng;
    EXPECT_EQ(formats.file.view(), Padded(c.file_data, 50)) << c.ng;
  }
}

// Three machines whose values exercise rounding, the minus sign of a
// negative zero and a field too narrow for its value.
// Returns the result-row texts built for three machines.
ResultFormats SetThreeMachineSample(CaseData& data) {
  NameMachines(data, {"GEN1", "GEN2", "G3LONGNM"});
  ResultFormats texts;
  BuildResultFormats(texts, 3);
  data.t = 0.25;
  // The angle is held in radians and written in degrees, so pi/4 becomes 45.000. The speed rounds
  // to zero but keeps its sign, as -0.000. The accelerating power 12345.678 takes nine characters,
  // which fit the F9.3 of the result files but not the F8.3 of the report.
  data.machine[1] = {.delta = kPi / 4, .omega = -0.00001, .alfa = 123.25, .pacel = 12345.678};
  data.machine[1].pelec = 1.5f;
  // -1.0625 is exact in binary and lies halfway between two three-decimal values, so the expected
  // -1.063 fixes that ties round away from zero.
  data.machine[2] = {.delta = -kPi / 2, .omega = 2.5, .alfa = -0.0004, .pacel = -1.0625};
  data.machine[2].pelec = -0.25f;
  // The members not named here take their defaults, which the expected rows show as 0.000.
  data.machine[3] = {.pacel = 0.125};
  return texts;
}

TEST(WriteResultSamples, OneLinePerFileWithItsQuantityPerMachine) {
  MemoryStudy study;
  CaseData& data = study.d();
  const ResultFormats texts = SetThreeMachineSample(data);
  const ResultRowFormats formats = CompileResultRowFormats(texts);

  WriteResultSamples(study.units, *formats.file_data, data);

  struct Expected {
    ResultFile file;
    std::string line;
  };
  const Expected expected[] = {
      {ResultFile::kAngle, "   0.250     45.000    -90.000      0.000"},
      {ResultFile::kSpeed, "   0.250     -0.000      2.500      0.000"},
      {ResultFile::kAcceleration, "   0.250    123.250     -0.000      0.000"},
      {ResultFile::kElectricalPower, "   0.250      1.500     -0.250      0.000"},
      {ResultFile::kAcceleratingPower, "   0.250  12345.678     -1.063      0.125"},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(Records(study.result(e.file).output()), std::vector<std::string>{e.line})
        << study.result(e.file).Describe();
  }
}

TEST(WriteResultSamples, TenMachinesGiveTenValueColumns) {
  MemoryStudy study;
  CaseData& data = study.d();
  data.ng = 10;
  ResultFormats texts;
  BuildResultFormats(texts, 10);
  data.t = 1.5;
  std::string line = "   1.500";
  for (int i = 1; i <= 10; ++i) {
    // The rows carry no names, so the machine count and the values are enough here.
    data.machine[i].omega = i;  // speed deviation i rad/s
    // Two blanks come before a nine-column field. 1.000 needs four more blanks to fill it and
    // 10.000 three, hence the change of padding at i = 10.
    line += "  " + std::string(i < 10 ? "    " : "   ") + std::to_string(i) + ".000";
  }
  const ResultRowFormats formats = CompileResultRowFormats(texts);

  WriteResultSamples(study.units, *formats.file_data, data);

  EXPECT_EQ(Records(study.result(ResultFile::kSpeed).output()), std::vector<std::string>{line});
}

TEST(WriteReportSample, FiveValuesPerMachineInEightColumnFields) {
  MemoryStudy study;
  CaseData& data = study.d();
  const ResultFormats texts = SetThreeMachineSample(data);
  const ResultRowFormats formats = CompileResultRowFormats(texts);

  WriteReportSample(study.report, *formats.report_data, data);

  // Per machine the order is angle, speed, acceleration, accelerating power, electrical power. The
  // fields have no separator, so the asterisks of the value that does not fit touch the 123.250
  // before them.
  const std::string line = std::string("   0.250") +
                           "  45.000  -0.000 123.250********   1.500" +
                           " -90.000   2.500  -0.000  -1.063  -0.250" +
                           "   0.000   0.000   0.000   0.125   0.000";
  EXPECT_EQ(Records(study.report.output()), std::vector<std::string>{line});
}

TEST(WriteDumpHeading, NamesFiveTimesAndLabelsOncePerMachine) {
  MemoryStudy study;
  CaseData& data = study.d();
  NameMachines(data, {"GEN1", "GEN2"});
  ResultFormats texts;
  BuildResultFormats(texts, 2);

  WriteDumpHeading(study.report, data, texts);

  // Five labels of eight columns make the 40 characters of one A40 group, which is why each
  // machine's name is repeated five times above them.
  const std::string label = "   DELTA   OMEGA   ALFA    PACEL   PELEC";
  EXPECT_EQ(Records(study.report.output()),
            (std::vector<std::string>{
                "",
                "  VOLCANDO RESULTADOS DEL CALCULO EN EL TIEMPO ...",
                "",
                "  tiempo  GEN1    GEN1    GEN1    GEN1    GEN1    "
                "GEN2    GEN2    GEN2    GEN2    GEN2    ",
                "       " + label + label,
            }));
}

}  // namespace
}  // namespace kirvo
