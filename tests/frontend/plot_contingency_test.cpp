// `kirvo plot NAME --contingency N`: the swing curves of a screened
// contingency at its critical and first unstable fault durations, and the
// pair `kirvo screen` writes for its most critical one.  The runs must
// give the screening's own verdicts and, at the unstable duration, the very
// separation the screening found (NAME_screen.csv), so these tests compare
// the pages with the screening's table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "testing/records.h"

namespace kirvo::testing {
namespace {

std::vector<std::string> CsvRow(const std::string& csv, std::size_t rank) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields = CsvFields(line);
    if (fields[0] == std::to_string(rank)) return fields;
  }
  return {};
}

bool Has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

class PlotContingency : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyExample(folder_, "NUEVEBAR");
    ProgramResult screen = RunKirvo(folder_, nullptr, "screen NUEVEBAR --jobs 2");
    ASSERT_EQ(screen.status, 0) << screen.err;
    screen_out_ = screen.out;
    csv_ = ReadFile(folder_ / "NUEVEBAR_screen.csv");
  }

  ScratchFolder folder_;
  std::string screen_out_, csv_;
};

// Rank 12 is a bracketed contingency with a link opened.  Its two pages
// carry the screening's verdicts, the unstable one its separation.
TEST_F(PlotContingency, DrawsARowAtItsTwoDurationsAsTheScreeningFoundThem) {
  const std::vector<std::string> row = CsvRow(csv_, 12);
  ASSERT_EQ(row.size(), 20u) << csv_;
  ASSERT_EQ(row[3], "bracketed");
  ASSERT_FALSE(row[2].empty());
  ProgramResult plot = RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency 12");
  ASSERT_EQ(plot.status, 0) << plot.err;
  std::string listed;
  for (const char* kind : {"critica", "inestable"}) {
    const std::string stem = std::string("NUEVEBAR_c12_") + kind;
    listed += stem + ".html\n";
    for (const char* key : {"d", "rel", "w", "a", "E", "P"}) listed += stem + "_" + key + ".svg\n";
  }
  EXPECT_EQ(plot.out, listed);
  const std::string critical = ReadFile(folder_ / "NUEVEBAR_c12_critica.html");
  const std::string unstable = ReadFile(folder_ / "NUEVEBAR_c12_inestable.html");
  EXPECT_TRUE(Has(critical, "id=\"veredicto\">ESTABLE")) << critical.substr(0, 3000);
  EXPECT_TRUE(Has(unstable, "id=\"veredicto\">PIERDE SINCRONISMO"));
  char separation[32];
  std::snprintf(separation, sizeof separation, "la maxima es %.3f grados", std::stod(row[10]));
  EXPECT_TRUE(Has(unstable, separation)) << row[10];
  // A sample at every step, whatever the screening's case writes.
  EXPECT_TRUE(Has(critical, "Muestras escritas. Periodos 1 a 4: una muestra por paso de 0.0100 s."))
      << critical.substr(0, 4000);
  // Each page says which run it is, and its event labels name the places.
  const std::string fault = std::string("falla trifasica franca en ") + row[1];
  EXPECT_TRUE(Has(critical, fault + " a los 0.1000 s, despejada abriendo " + row[2]));
  char duration[96];
  std::snprintf(duration, sizeof duration, "con la falla de %.4f s (la duracion critica", std::stod(row[5]));
  EXPECT_TRUE(Has(critical, duration));
  std::snprintf(duration, sizeof duration, "con la falla de %.4f s (la primera", std::stod(row[6]));
  EXPECT_TRUE(Has(unstable, duration));
  EXPECT_TRUE(Has(critical, "\"label\":\"F3 " + row[1] + " 0.100 s\""));
  EXPECT_TRUE(Has(critical, "AE " + row[2]));
  // The case's own result files are neither written nor needed.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "NUEVEBAR_d.ADF"));
}

// The screening itself writes the pages of its most critical contingency,
// the first that leaves the network whole.
TEST_F(PlotContingency, TheScreeningWritesItsMostCriticalOne) {
  std::size_t first = 1;
  while (CsvRow(csv_, first).at(13) == "1") ++first;
  const std::string stem = "NUEVEBAR_c" + std::to_string(first);
  // The line wraps within 80 columns.
  EXPECT_TRUE(Has(screen_out_, " curvas de la contingencia mas critica: " + stem +
                                   "_critica.html,\n   " + stem + "_inestable.html\n"))
      << screen_out_;
  const std::string before = ReadFile(folder_ / (stem + "_inestable.html"));
  ProgramResult again = RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency " + std::to_string(first));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(folder_ / (stem + "_inestable.html")), before);  // the same run, the same page
}

TEST_F(PlotContingency, ScreeningTimesAreTakenAgainOrTheMismatchIsNamed) {
  ProgramResult screen =
      RunKirvo(folder_, nullptr, "screen NUEVEBAR --jobs 2 --fault-time 0.3 --end 2");
  ASSERT_EQ(screen.status, 0) << screen.err;
  const std::string page = ReadFile(folder_ / "NUEVEBAR_screen.html");
  EXPECT_TRUE(Has(page, "kirvo plot NUEVEBAR --contingency 10 --fault-time 0.3 --end 2")) << page;
  // Without the screening's times the runs are not the screening's: named,
  // and nothing written.
  ProgramResult other = RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency 10");
  EXPECT_EQ(other.status, 3);
  EXPECT_TRUE(Has(other.err, "kirvo plot: la contingencia 10 con la falla de ")) << other.err;
  EXPECT_TRUE(Has(other.err, "el cribado se hizo con otros tiempos")) << other.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "NUEVEBAR_c10_critica.html"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "NUEVEBAR_c10_inestable.html"));
  ProgramResult same =
      RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency 10 --fault-time 0.3 --end 2");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(Has(ReadFile(folder_ / "NUEVEBAR_c10_critica.html"), " a los 0.3000 s, despejada "));
}

TEST_F(PlotContingency, BadRequestsAreNamed) {
  const std::pair<std::string, std::string> cases[] = {
      {"plot NUEVEBAR --contingency 28",
       "kirvo plot: NUEVEBAR_screen.csv no tiene la contingencia 28 (tiene 27)"},
      {"plot NUEVEBAR --contingency 0",
       "kirvo plot: --contingency necesita un numero de fila del cribado (1, 2, ...), no '0'"},
      {"plot NUEVEBAR --contingency 2 --reference 2",
       "kirvo plot: --contingency dibuja una corrida nueva: no se combina con --reference ni "
       "--force"},
      {"plot NUEVEBAR --fault-time 0.2", "kirvo plot: --fault-time solo se usa con --contingency"},
  };
  for (const auto& [command, message] : cases) {
    ProgramResult r = RunKirvo(folder_, nullptr, command.c_str());
    EXPECT_EQ(r.status, 3) << command;
    EXPECT_EQ(r.err.rfind(message, 0), 0u) << command << "\n" << r.err;
  }
  std::filesystem::remove(folder_ / "NUEVEBAR_screen.csv");
  ProgramResult missing = RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency 2");
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err.rfind("kirvo plot: falta NUEVEBAR_screen.csv: criba el caso primero "
                              "(kirvo screen NUEVEBAR)", 0), 0u) << missing.err;
  // A row that names a link the case does not have.
  std::string csv = csv_;
  const std::vector<std::string> row = CsvRow(csv_, 12);
  csv.replace(csv.find("\n12," + row[1] + "," + row[2]) + 1, 3 + row[1].size() + 1 + row[2].size(),
              "12," + row[1] + ",NO-SUCH");
  WriteFile(folder_ / "NUEVEBAR_screen.csv", csv);
  ProgramResult bad = RunKirvo(folder_, nullptr, "plot NUEVEBAR --contingency 12");
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_TRUE(Has(bad.err, "NUEVEBAR_screen.csv")) << bad.err;
  EXPECT_TRUE(Has(bad.err, "NO-SUCH")) << bad.err;
}

}  // namespace
}  // namespace kirvo::testing
