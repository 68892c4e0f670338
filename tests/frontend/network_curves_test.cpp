// The swing curves of a network screening: the pages of its 20 most
// critical contingencies that keep the network whole (fewer when fewer
// qualify), the same bytes for any count of threads, and kirvo plot NAME
// --contingency N replaying the screening for any rank: the very pages the
// screening wrote, the screening's verdicts, and a refusal when the row,
// the network or the request is not the screening's.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/network_curves.h"
#include "program_run.h"
#include "testing/records.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kMatpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";

bool Has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// The CSV's rows by rank, each as its fields (notes may hold quoted commas).
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) rows.push_back(testing::CsvFields(line));
  return rows;
}

// The curve pages in the folder.
std::set<std::string> CurvePages(const fs::path& folder) {
  std::set<std::string> pages;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with("_critica.html") || name.ends_with("_inestable.html")) pages.insert(name);
  }
  return pages;
}

// The pages the rule asks for: for the first `count` rows in rank order
// that do not isolate and whose search ran, a page at each duration found.
std::set<std::string> ExpectedPages(const std::string& name, const std::string& csv,
                                    std::size_t count) {
  std::set<std::string> pages;
  std::size_t taken = 0;
  for (const std::vector<std::string>& row : CsvRows(csv)) {
    if (taken == count) break;
    if (row.at(13) == "1" || row.at(3) == "error") continue;
    ++taken;
    const std::string stem = name + "_c" + row[0];
    if (!row[5].empty()) pages.insert(stem + "_critica.html");
    if (!row[6].empty()) pages.insert(stem + "_inestable.html");
  }
  return pages;
}

class NetworkCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kMatpower / "case39.m", folder_ / "case39.m");
    const ProgramResult r = RunKirvo(folder_, nullptr, "screen case39.m " + kOptions + " --jobs 4");
    ASSERT_EQ(r.status, 0) << r.err;
    out_ = r.out;
    csv_ = ReadFile(folder_ / "case39_screen.csv");
  }

  const std::string kOptions = "--machines typical --end 1.5";
  ScratchFolder folder_;
  std::string out_, csv_;
};

// 92 contingencies, 22 of which split the network (ranked first, unstable
// at once): the pages of ranks 23 to 42, named on the terminal and linked
// as written from the page.
TEST_F(NetworkCurves, TheScreeningDrawsItsTwentyMostCriticalThatKeepTheNetworkWhole) {
  const std::set<std::string> expected = ExpectedPages("case39", csv_, 20);
  EXPECT_EQ(CurvePages(folder_.path()), expected);
  std::size_t critical = 0, unstable = 0;
  for (const std::string& page : expected) (page.ends_with("_critica.html") ? critical : unstable)++;
  EXPECT_EQ(critical, 20u);
  EXPECT_GE(unstable, 1u);
  EXPECT_FALSE(fs::exists(folder_ / "case39.h5"));
  std::string ranks;
  std::size_t taken = 0;
  for (const std::vector<std::string>& row : CsvRows(csv_)) {
    if (row[13] == "1" || taken == 20) continue;
    ++taken;
    ranks += (ranks.empty() ? "" : ", ") + row[0];
  }
  EXPECT_TRUE(Has(out_, "curvas de las 20 contingencias mas criticas: case39_cN_critica.html"))
      << out_;
  std::string flat = out_;
  for (std::size_t at; (at = flat.find("\n   ")) != std::string::npos;) flat.replace(at, 4, " ");
  EXPECT_TRUE(Has(flat, "N = " + ranks + "\n")) << flat;
  // The page marks exactly those rows' links as written.
  const std::string page = ReadFile(folder_ / "case39_screen.html");
  std::size_t written = 0;
  for (std::size_t at = 0; (at = page.find("<a class=\"curvas\" href=\"", at)) != std::string::npos;
       ++at) {
    const std::size_t start = at + 24;
    EXPECT_EQ(expected.count(page.substr(start, page.find('"', start) - start)), 1u);
    ++written;
  }
  EXPECT_EQ(written, expected.size());
  EXPECT_TRUE(Has(page, "Las de las 20 mas criticas que dejan la red entera (N " + ranks + ")"));
  // Each page is the run the screening found: stable at the critical
  // duration, unstable at the next.
  for (const std::string& name : expected) {
    const std::string text = ReadFile(folder_ / name);
    EXPECT_TRUE(Has(text, name.ends_with("_critica.html") ? "VEREDICTO: ESTABLE"
                                                          : "VEREDICTO: PIERDE SINCRONISMO"))
        << name;
  }
}

TEST_F(NetworkCurves, FewerContingenciesGiveAPairForEachThatQualifies) {
  // Bus 16's five branches, 16-19 splitting the network.
  ScratchFolder few;
  fs::copy_file(kMatpower / "case39.m", few / "case39.m");
  const ProgramResult r = RunKirvo(few, nullptr, "screen case39.m " + kOptions + " --bus 16");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = ReadFile(few / "case39_screen.csv");
  const std::vector<std::vector<std::string>> rows = CsvRows(csv);
  ASSERT_EQ(rows.size(), 5u);
  std::set<std::string> expected;
  for (const std::vector<std::string>& row : rows) {
    if (row[13] == "1") {
      EXPECT_EQ(row[2], "16-19");
      continue;
    }
    ASSERT_NE(row[3], "error");
    if (!row[5].empty()) expected.insert("case39_c" + row[0] + "_critica.html");
    if (!row[6].empty()) expected.insert("case39_c" + row[0] + "_inestable.html");
  }
  EXPECT_EQ(expected, ExpectedPages("case39", csv, 20));
  EXPECT_EQ(CurvePages(few.path()), expected);
  EXPECT_TRUE(Has(r.out, "curvas de las 4 contingencias mas criticas"));
}

TEST_F(NetworkCurves, PagesAreTheSameBytesForAnyCountOfThreads) {
  ScratchFolder one;
  fs::copy_file(kMatpower / "case39.m", one / "case39.m");
  const ProgramResult r = RunKirvo(one, nullptr, "screen case39.m " + kOptions + " --jobs 1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, out_);
  const std::set<std::string> pages = CurvePages(folder_.path());
  ASSERT_EQ(CurvePages(one.path()), pages);
  for (const std::string& name : pages) {
    EXPECT_EQ(ReadFile(one / name), ReadFile(folder_ / name)) << name;
  }
  EXPECT_EQ(ReadFile(one / "case39_screen.html"), ReadFile(folder_ / "case39_screen.html"));
}

// A written rank gives back the screening's own pages; a rank past the
// twenty gets its pair, with the screening's verdicts.
TEST_F(NetworkCurves, PlotOfARankReplaysTheScreening) {
  const std::vector<std::vector<std::string>> rows = CsvRows(csv_);
  const std::string stem = "case39_c" + rows.at(29)[0];
  ASSERT_TRUE(fs::exists(folder_ / (stem + "_critica.html")));
  const std::string critical = ReadFile(folder_ / (stem + "_critica.html"));
  const std::string unstable = ReadFile(folder_ / (stem + "_inestable.html"));
  fs::remove(folder_ / (stem + "_critica.html"));
  ProgramResult plot = RunKirvo(folder_, nullptr, "plot case39 --contingency 30");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out, stem + "_critica.html\n" + stem + "_inestable.html\n");
  EXPECT_EQ(ReadFile(folder_ / (stem + "_critica.html")), critical);
  EXPECT_EQ(ReadFile(folder_ / (stem + "_inestable.html")), unstable);

  // The network file named instead of its stem: the same pages.
  plot = RunKirvo(folder_, nullptr, "plot case39.m --contingency 30");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(ReadFile(folder_ / (stem + "_critica.html")), critical);

  // Rank 60 is beyond those drawn.
  const std::vector<std::string>& row = rows.at(59);
  ASSERT_EQ(row[3], "bracketed") << row[3];
  ASSERT_EQ(row[13], "0");
  ASSERT_FALSE(fs::exists(folder_ / "case39_c60_critica.html"));
  plot = RunKirvo(folder_, nullptr, "plot case39 --contingency 60");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out, "case39_c60_critica.html\ncase39_c60_inestable.html\n");
  const std::string page = ReadFile(folder_ / "case39_c60_inestable.html");
  EXPECT_TRUE(Has(page, "VEREDICTO: PIERDE SINCRONISMO"));
  EXPECT_TRUE(Has(page, "Contingencia 60 del cribado: falla trifasica franca en la barra " +
                            row[1] + " a los 0.1000 s, despejada abriendo " + row[2]))
      << page.substr(0, 3000);
  EXPECT_TRUE(Has(ReadFile(folder_ / "case39_c60_critica.html"), "VEREDICTO: ESTABLE"));
}

TEST_F(NetworkCurves, PlotRefusesWhatIsNotTheScreenings) {
  const struct {
    std::string args;
    int status;
    std::string message;
  } bad[] = {
      {"plot case39 --contingency 93", 3,
       "kirvo plot: case39_screen.csv no tiene la contingencia 93 (tiene 92)"},
      {"plot case39 --contingency 30 --end 3", 3,
       "kirvo plot: --fault-time, --end, --step y --threshold no se usan con el cribado de una "
       "red: case39_screen_command.txt guarda los suyos"},
      {"plot case39 --contingency 30 --threshold 90", 3,
       "kirvo plot: --fault-time, --end, --step y --threshold no se usan con el cribado de una "
       "red: case39_screen_command.txt guarda los suyos"},
  };
  for (const auto& b : bad) {
    const ProgramResult r = RunKirvo(folder_, nullptr, b.args);
    EXPECT_EQ(r.status, b.status) << b.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(b.message, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "") << b.args;
  }

  // A row whose separation is not the one its run gives: named, nothing written.
  std::vector<std::vector<std::string>> rows = CsvRows(csv_);
  const std::vector<std::string> row = rows.at(49);
  ASSERT_EQ(row[3], "bracketed");
  std::string csv = csv_;
  const std::size_t at = csv.find("\n50," + row[1] + ",");
  ASSERT_NE(at, std::string::npos);
  const std::size_t separation = csv.find("," + row[10] + ",", at);
  ASSERT_NE(separation, std::string::npos);
  csv.replace(separation + 1, row[10].size(), "200.5");
  WriteFile(folder_ / "case39_screen.csv", csv);
  ProgramResult r = RunKirvo(folder_, nullptr, "plot case39 --contingency 50");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "kirvo plot: la contingencia 50 con la falla de " )) << r.err;
  EXPECT_TRUE(Has(r.err, "no da lo que dio en el cribado (inestable, separacion maxima ")) << r.err;
  EXPECT_FALSE(fs::exists(folder_ / "case39_c50_critica.html"));
  EXPECT_FALSE(fs::exists(folder_ / "case39_c50_inestable.html"));

  // A row naming a contingency the screening did not have.
  csv = csv_;
  csv.replace(csv.find("\n50," + row[1] + "," + row[2]) + 1, 3 + row[1].size() + 1 + row[2].size(),
              "50," + row[1] + ",1-2");
  WriteFile(folder_ / "case39_screen.csv", csv);
  r = RunKirvo(folder_, nullptr, "plot case39 --contingency 50");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "la contingencia 50 de case39_screen.csv (falla en " + row[1] +
                             ", abriendo 1-2) no es una de las del cribado"))
      << r.err;
  WriteFile(folder_ / "case39_screen.csv", csv_);

  // The network changed since: refused before anything runs.
  WriteFile(folder_ / "case39.m", ReadFile(folder_ / "case39.m") + "% otra red\n");
  r = RunKirvo(folder_, nullptr, "plot case39 --contingency 50");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err.rfind("kirvo plot: case39.m cambio desde el cribado "
                        "(case39_screen_command.txt): criba la red de nuevo", 0),
            0u)
      << r.err;
  fs::remove(folder_ / "case39.m");
  r = RunKirvo(folder_, nullptr, "plot case39 --contingency 50");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "falta case39.m, que leyo el cribado")) << r.err;
  EXPECT_FALSE(fs::exists(folder_ / "case39_c50_critica.html"));
}

// A generator outage of MATPOWER's contingency table: the fault at its bus
// cleared by tripping it.  The machine leaves the judgement and the centre
// of inertia at the clearing; the pages are the screening's runs all the
// same, and plot gives them back.
TEST(NetworkCurvesOfATable, AGeneratorTripIsDrawnAsTheScreeningRanIt) {
  ScratchFolder folder;
  fs::copy_file(kMatpower / "case9.m", folder / "case9.m");
  WriteFile(folder / "t.m",
            "function chgtab = t\nchgtab = [\n\t1\t0\tCT_TGEN\t2\tGEN_STATUS\tCT_REP\t0;\n];\n");
  const ProgramResult r =
      RunKirvo(folder, nullptr,
               "screen case9.m --machines '" + (kMatpower / "case9_machines.csv").string() +
                   "' --contab t.m --end 2");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::vector<std::string>> rows = CsvRows(ReadFile(folder / "case9_screen.csv"));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0][2], "G2-disparo");
  ASSERT_EQ(rows[0][3], "bracketed");
  EXPECT_TRUE(Has(r.out, "curvas de la contingencia mas critica: case9_c1_critica.html,\n   "
                         "case9_c1_inestable.html\n"))
      << r.out;
  const std::string critical = ReadFile(folder / "case9_c1_critica.html");
  const std::string unstable = ReadFile(folder / "case9_c1_inestable.html");
  EXPECT_TRUE(Has(critical, "VEREDICTO: ESTABLE"));
  EXPECT_TRUE(Has(unstable, "VEREDICTO: PIERDE SINCRONISMO"));
  EXPECT_TRUE(Has(critical, ": sale de servicio el generador G2</li>")) << critical.substr(0, 3000);
  EXPECT_TRUE(Has(critical, "despejada abriendo G2-disparo, con la falla de " ));
  fs::remove(folder / "case9_c1_critica.html");
  const ProgramResult plot = RunKirvo(folder, nullptr, "plot case9 --contingency 1");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(ReadFile(folder / "case9_c1_critica.html"), critical);
  EXPECT_EQ(ReadFile(folder / "case9_c1_inestable.html"), unstable);
}

}  // namespace
}  // namespace kirvo::testing
