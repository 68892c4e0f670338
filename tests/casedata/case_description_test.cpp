// The case file's reader and writer: every bundled example and every case
// fixture reads, writes and reads back to the same description; the text the
// writer makes is its own fixed point; an imported case (written by the
// writer's rules) comes back byte for byte.
#include "casedata/case_reader.h"
#include "casedata/case_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every case file shipped or used as a fixture.
std::vector<fs::path> CaseFiles() {
  std::vector<fs::path> files;
  const fs::path source(KIRVO_SOURCE_DIR);
  for (const fs::path& folder : {source / "examples", source / "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() == ".EST") files.push_back(entry.path());
    }
  }
  return files;
}

CaseDescription Read(const std::string& text) { return ReadCaseFromText(text, "case file 'X.EST'"); }

// Field by field, values compared as doubles: -0.0 equals 0.0, NaN never
// reads (the reader refuses it).
void ExpectSame(const CaseDescription& a, const CaseDescription& b, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(a.titles, b.titles);
  EXPECT_EQ(a.frequency, b.frequency);
  ASSERT_EQ(a.buses.size(), b.buses.size());
  for (std::size_t i = 0; i < a.buses.size(); ++i) {
    const CaseBus &x = a.buses[i], &y = b.buses[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(std::vector<double>({x.v, x.th, x.pg, x.qg, x.pl, x.ql}),
              std::vector<double>({y.v, y.th, y.pg, y.qg, y.pl, y.ql}))
        << "bus " << i + 1;
  }
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t k = 0; k < a.lines.size(); ++k) {
    const CaseLine &x = a.lines[k], &y = b.lines[k];
    EXPECT_EQ(x.from + "-" + x.to, y.from + "-" + y.to);
    EXPECT_EQ(std::vector<double>({x.r, x.x, x.g, x.b}), std::vector<double>({y.r, y.x, y.g, y.b}))
        << "line " << k + 1;
  }
  ASSERT_EQ(a.transformers.size(), b.transformers.size());
  for (std::size_t k = 0; k < a.transformers.size(); ++k) {
    const CaseTransformer &x = a.transformers[k], &y = b.transformers[k];
    EXPECT_EQ(x.from + "-" + x.to, y.from + "-" + y.to);
    EXPECT_EQ(std::vector<double>({x.r, x.x, x.n1, x.n2, x.phi}),
              std::vector<double>({y.r, y.x, y.n1, y.n2, y.phi}))
        << "transformer " << k + 1;
  }
  ASSERT_EQ(a.machines.size(), b.machines.size());
  for (std::size_t k = 0; k < a.machines.size(); ++k) {
    const CaseMachine &x = a.machines[k], &y = b.machines[k];
    EXPECT_EQ(x.name + "@" + x.bus, y.name + "@" + y.bus);
    EXPECT_EQ(std::vector<double>({x.xd, x.h, x.d}), std::vector<double>({y.xd, y.h, y.d}))
        << "machine " << k + 1;
  }
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t k = 0; k < a.events.size(); ++k) {
    const CaseEvent &x = a.events[k], &y = b.events[k];
    EXPECT_EQ(x.word + "|" + x.bus1 + "|" + x.bus2, y.word + "|" + y.bus1 + "|" + y.bus2);
    EXPECT_EQ(std::vector<double>({x.start, x.step, x.fault_r, x.fault_x}),
              std::vector<double>({y.start, y.step, y.fault_r, y.fault_x}))
        << "event " << k + 1;
    EXPECT_EQ(x.report_interval, y.report_interval);
    EXPECT_EQ(x.file_interval, y.file_interval);
  }
}

TEST(CaseDescription, EveryCaseFileReadsWritesAndReadsBackTheSame) {
  const std::vector<fs::path> files = CaseFiles();
  ASSERT_GE(files.size(), 15u) << "the examples or the fixtures are missing";
  for (const fs::path& file : files) {
    const CaseDescription read = Read(ReadFile(file));
    const std::string written = WriteCaseText(read);
    const CaseDescription again = Read(written);
    ExpectSame(read, again, file.filename().string());
    EXPECT_EQ(WriteCaseText(again), written) << file.filename();
  }
}

TEST(CaseDescription, ImportedCasesComeBackByteForByte) {
  for (const char* name : {"CASE9.EST", "CASE39.EST"}) {
    const std::string text = ReadFile(fs::path(KIRVO_SOURCE_DIR) / "examples" / name);
    EXPECT_EQ(WriteCaseText(Read(text)), text) << name;
  }
}

// A title that ends in a carriage return, which a line's end would take for
// its own, comes back whole.
TEST(CaseDescription, ATextEndingInACarriageReturnComesBackWhole) {
  std::string text = ReadFile(fs::path(KIRVO_SOURCE_DIR) / "examples" / "UNAMAQ.EST");
  text.replace(text.find('\n'), 1, "\r \n");  // the first title ends in CR
  const CaseDescription read = Read(text);
  ASSERT_EQ(read.titles[0].back(), '\r');
  const CaseDescription again = Read(WriteCaseText(read));
  EXPECT_EQ(again.titles[0], read.titles[0]);
  EXPECT_EQ(WriteCaseText(again), WriteCaseText(read));
}

TEST(CaseDescription, KeepsValuesAsWrittenWithoutTheStudysDefaults) {
  const std::string text = ReadFile(fs::path(KIRVO_SOURCE_DIR) / "examples" / "NUEVEBAR.EST");
  const CaseDescription c = Read(text);
  EXPECT_EQ(c.titles[0], "SISTEMA DE 9 BARRAS Y 3 MAQUINAS (ESTILO WSCC), BASE 100 MVA, 60 HZ");
  EXPECT_EQ(c.frequency, 60.0);
  ASSERT_EQ(c.buses.size(), 9u);
  EXPECT_EQ(c.buses[1].name, "BARRA_2");
  EXPECT_EQ(c.buses[1].v, 1.025);
  EXPECT_EQ(c.transformers[0].r, 0.0);  // a blank field
  EXPECT_EQ(c.transformers[0].n2, 0.0);
  ASSERT_EQ(c.events.size(), 6u);
  EXPECT_EQ(c.events[3].word, "AE");
  EXPECT_EQ(c.events[3].bus2, "BARRA_7");
  EXPECT_EQ(c.events.back().word, "FS");
  EXPECT_EQ(c.events.back().report_interval, 0);  // not the schedule's 9999
  EXPECT_EQ(c.heading(CaseHeading::kBuses),
            "BARRA          V      TH      PG      QG      PL      QL");
}

TEST(WriteRealField, WritesTheMostDecimalsThatFitAndReadsBackTheValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
    double read_back;
  };
  const Case cases[] = {
      {0.0, 2, "     0.0", 0.0},
      {1.025, 2, "   1.025", 1.025},
      {500.0, 2, "   500.0", 500.0},
      {0.0035, 2, "  0.0035", 0.0035},     // the leading zero kept: no decimal to gain
      {0.9983972, 2, ".9983972", 0.9983972},  // dropped: it makes room for the seventh
      {-13.536602, 2, "-13.5366", -13.5366},
      {-0.0000671234567, 4, "-.000067", -0.000067},  // no form holds it: rounded
      {-0.0000671, 4, "-6.71E-5", -0.0000671},  // exact in the exponent form
      {0.12345678, 4, ".1234568", 0.1234568},
      {1234567.0, 2, "1234567.", 1234567.0},
      {-2.22936, 2, "-2.22936", -2.22936},
      // Eight digits hold what seven and a point cannot: F8.2 reads them as
      // hundredths.
      {123456.78, 2, "12345678", 123456.78},
      // Beyond the fixed forms, the exponent form.
      {1e-300, 2, " 1.E-300", 1e-300},
      {-2.5e-12, 4, "-2.5E-12", -2.5e-12},
      {1.015e-83, 2, "1.015-83", 1.015e-83},  // the sign alone starts the exponent
      {1.2345e-97, 2, "12345-99", 1.2345e-97},  // digits alone, the implied decimals placing them
  };
  for (const Case& c : cases) {
    const RealField field = WriteRealField(c.value, c.decimals);
    EXPECT_EQ(field.text, c.text) << c.value;
    EXPECT_EQ(field.value, c.read_back) << c.value;
    EXPECT_EQ(field.fault, RealField::Fault::kNone);
  }
  EXPECT_EQ(WriteRealField(123456789.0, 2).text, "1.2346E8");  // the one form that fits
  EXPECT_EQ(WriteRealField(1.0 / 0.0, 2).fault, RealField::Fault::kNotFinite);
}

TEST(WriteCaseText, AValueThatCannotBeWrittenNamesItsLineAndField) {
  CaseDescription c = Read(ReadFile(fs::path(KIRVO_SOURCE_DIR) / "examples" / "UNAMAQ.EST"));
  c.lines[0].x = std::nan("");
  try {
    WriteCaseText(c);
    FAIL() << "written";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.record(), 9);  // the line record
    EXPECT_EQ(failure.reason(), "Value is not finite");
    EXPECT_EQ(failure.value().substr(0, 4), "X = ");
  }
}

TEST(AsWrittenWith, GivesTheTimeAnF84FieldHolds) {
  EXPECT_EQ(AsWrittenWith(0.1 + 0.07, "(F8.4)", 4), 0.17);
  EXPECT_EQ(AsWrittenWith(0.123456, "(F8.4)", 4), 0.1235);
}

}  // namespace
}  // namespace kirvo
