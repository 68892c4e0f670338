// Whole runs of the example cases: the built kirvo in batch mode in a
// scratch folder, its files compared with the golden copies under
// tests/frontend/golden/<CASE>/ (see the README there), and the physics of
// the runs checked against the independent references under tests/data/.
//
// KIRVO_UPDATE_GOLDEN=1 rewrites the golden copies from the current build
// instead of comparing; check the new numbers before committing them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "events/event_section.h"
#include "events/network_states.h"
#include "frontend/program_run.h"
#include "network/network_sections.h"
#include "network/prefault_report.h"
#include "simulation/result_files.h"
#include "study/run_study.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunKirvo;
using testing::ScratchFolder;
using testing::WriteFile;

const fs::path kSource = KIRVO_SOURCE_DIR;
const fs::path kGolden = kSource / "tests" / "frontend" / "golden";

std::vector<std::string> OutputNames(const std::string& name) {
  return {name + ".SAL",   name + "_d.ADF", name + "_w.ADF", name + "_a.ADF",
          name + "_E.ADF", name + "_P.ADF", "KIRVOPAX.DBG"};
}

// Runs examples/<name>.EST in batch mode and returns the folder.
std::unique_ptr<ScratchFolder> RunExample(const std::string& name) {
  auto folder = std::make_unique<ScratchFolder>();
  const fs::path input = kSource / "examples" / (name + ".EST");
  EXPECT_TRUE(fs::exists(input)) << input;
  fs::copy_file(input, *folder / (name + ".EST"));
  const testing::ProgramResult result = RunKirvo(*folder, "", name);
  EXPECT_EQ(result.status, 0) << name << ": " << result.err;
  return folder;
}

// One time series file: the rows after the two header lines, as numbers.
std::vector<std::vector<double>> Series(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::vector<std::string> records = testing::Records(text);
  for (std::size_t r = 2; r < records.size(); ++r) {
    std::istringstream in(records[r]);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The maxima and minima of a sampled curve.
std::vector<double> Extremes(const std::vector<double>& y) {
  std::vector<double> found;
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    if ((y[i] - y[i - 1]) * (y[i + 1] - y[i]) < 0) found.push_back(y[i]);
  }
  return found;
}

// Values of a "key value" reference file (tests/data/unamaq/equal_area.txt).
std::map<std::string, std::vector<std::string>> ReferenceLines(const fs::path& path) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::string rest;
    std::getline(words, rest);
    lines[key].push_back(rest);
  }
  return lines;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, EveryOutputFileEqualsItsGoldenCopy) {
  const std::string name = GetParam();
  const fs::path golden = kGolden / name;
  const bool update = std::getenv("KIRVO_UPDATE_GOLDEN") != nullptr;
  ASSERT_TRUE(update || fs::is_directory(golden)) << "golden folder missing: " << golden;

  auto folder = RunExample(name);

  for (const std::string& file : OutputNames(name)) {
    const std::string produced = ReadFile(*folder / file);
    if (update) {
      fs::create_directories(golden);
      WriteFile(golden / file, produced);
      continue;
    }
    ASSERT_TRUE(fs::exists(golden / file)) << golden / file;
    const std::string expected = ReadFile(golden / file);
    if (produced == expected) continue;
    // Name the first differing line rather than dumping whole files.
    const std::vector<std::string> a = testing::Records(produced);
    const std::vector<std::string> b = testing::Records(expected);
    std::size_t line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
    ADD_FAILURE() << file << " differs from its golden copy at line " << line + 1 << ":\n  got  ["
                  << (line < a.size() ? a[line] : "<end>") << "]\n  want ["
                  << (line < b.size() ? b[line] : "<end>") << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenRun,
                         ::testing::Values("UNAMAQ", "UNAMAQI", "DOSMAQ", "NUEVEBAR", "MAXIMO9"));

TEST(WholeRun, FaultOnAnglesFollowTheIndependentParabolaAndTheSwingKeepsItsEnergy) {
  const auto ref = ReferenceLines(kSource / "tests" / "data" / "unamaq" / "equal_area.txt");
  ASSERT_FALSE(ref.empty()) << "missing tests/data/unamaq/equal_area.txt";
  auto folder = RunExample("UNAMAQ");
  const auto angles = Series(ReadFile(*folder / "UNAMAQ_d.ADF"));
  ASSERT_FALSE(angles.empty());

  // The fault-on rows: GEN's angle at the reference's time labels.
  ASSERT_EQ(ref.at("fault_row").size(), 5u);
  for (const std::string& row : ref.at("fault_row")) {
    double t = 0, delta = 0;
    int n = 0;
    std::istringstream(row) >> t >> n >> delta;
    bool found = false;
    for (const auto& a : angles) {
      if (std::fabs(a[0] - t) < 1e-9) {
        EXPECT_NEAR(a[1], delta, 0.0005 + 1e-9) << "t = " << t;
        found = true;
      }
    }
    EXPECT_TRUE(found) << "no row at t = " << t;
  }

  // After clearing (undamped): the angle of GEN against RED swings between
  // limits that stay put, the largest near the equal-area value (the
  // averaged first step after clearing adds a few tenths of a degree).
  std::vector<double> relative;
  for (const auto& a : angles) {
    if (a[0] > 0.26) relative.push_back(a[1] - a[2]);
  }
  const std::vector<double> extremes = Extremes(relative);
  ASSERT_GE(extremes.size(), 3u);
  const double largest = std::stod(ref.at("largest_angle_deg").front());
  EXPECT_NEAR(extremes[0], largest, 0.6);
  EXPECT_NEAR(extremes[2], extremes[0], 0.05);
  // The back swing lies where the energy of the first maximum is spent:
  // -P d - Pmax cos d equal at both limits.
  const double p = std::stod(ref.at("Pm_pu").front());
  const double pmax = std::stod(ref.at("Pmax_pu").front());
  auto energy = [&](double deg) { return -p * deg * kPi / 180 - pmax * std::cos(deg * kPi / 180); };
  EXPECT_NEAR(energy(extremes[1]), energy(extremes[0]), 2e-3);
}

TEST(WholeRun, ClearingAfterTheCriticalTimeLosesSynchronism) {
  auto folder = RunExample("UNAMAQI");
  const auto angles = Series(ReadFile(*folder / "UNAMAQI_d.ADF"));
  ASSERT_FALSE(angles.empty());
  double previous = -1e9;
  for (const auto& a : angles) {
    if (a[0] < 0.36) continue;
    const double relative = a[1] - a[2];
    EXPECT_GT(relative, previous) << "t = " << a[0];  // the angle only grows
    previous = relative;
  }
  EXPECT_GT(previous, 360.0);
}

TEST(WholeRun, ClearedFaultLeavesADampedSwingThatSettles) {
  auto folder = RunExample("DOSMAQ");
  const auto angles = Series(ReadFile(*folder / "DOSMAQ_d.ADF"));
  ASSERT_FALSE(angles.empty());
  // The first row is the prefault angle of each E' (tests/data/dosmaq).
  EXPECT_NEAR(angles[0][1], 1.6374463, 0.0005 + 1e-6);
  EXPECT_NEAR(angles[0][2], 9.6954516, 0.0005 + 1e-6);
  std::vector<double> relative;
  for (const auto& a : angles) {
    if (a[0] > 0.25) relative.push_back(a[2] - a[1]);
  }
  const double prefault = angles[0][2] - angles[0][1];
  const std::vector<double> extremes = Extremes(relative);
  ASSERT_GE(extremes.size(), 4u);
  for (std::size_t i = 1; i < extremes.size(); ++i) {
    EXPECT_LT(std::fabs(extremes[i] - prefault), std::fabs(extremes[i - 1] - prefault))
        << "swing " << i;
  }
}

// The rotor angles against the independent classical-model tables of
// tests/data (tools/swing.py: RK4 with steps of at most 2 ms, the periods
// timed as MAXIT steps of PASO, no averaging of the first step).  The
// tolerances cover what the study's scheme itself does differently: the
// averaged first step of every period shifts each network change by about
// half a step, and the trapezoidal corrector with NUEVEBAR's 10 ms steps
// drifts in phase over its 3 s (about 1.3 degrees without the averaging).
TEST(WholeRun, RotorAnglesFollowTheIndependentClassicalModelTables) {
  struct Case {
    std::string name, table;
    double tolerance_degrees;
  };
  const Case cases[] = {{"DOSMAQ", "dosmaq/swing.txt", 0.5},
                        {"UNAMAQ", "unamaq/swing.txt", 0.4},
                        {"NUEVEBAR", "nuevebar/swing.txt", 4.5},
                        {"MAXIMO9", "maximo/swing.txt", 0.05}};
  for (const Case& c : cases) {
    const std::string table = ReadFile(kSource / "tests" / "data" / c.table);
    ASSERT_FALSE(table.empty()) << c.table;
    std::map<long, std::vector<double>> reference;  // by time in ms
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream values(line);
      std::vector<double> row;
      for (double v; values >> v;) row.push_back(v);
      reference[std::lround(row[0] * 1000)] = row;
    }
    auto folder = RunExample(c.name);
    int compared = 0;
    std::map<long, bool> seen;
    for (const auto& row : Series(ReadFile(*folder / (c.name + "_d.ADF")))) {
      const long ms = std::lround(row[0] * 1000);
      const auto ref = reference.find(ms);
      if (ref == reference.end() || seen[ms]) continue;
      seen[ms] = true;  // the first row of a label, as the table was sampled
      ASSERT_EQ(ref->second.size(), row.size()) << c.name;
      for (std::size_t m = 1; m < row.size(); ++m) {
        EXPECT_NEAR(row[m], ref->second[m], c.tolerance_degrees)
            << c.name << " machine " << m << " at t = " << row[0];
      }
      ++compared;
    }
    EXPECT_GE(compared, 20) << c.name;
  }
}

// The built program, run interactively with piped answers, on DOSMAQ's
// network with event sections that end the run early: the messages on
// the console and at the end of the report, no end message, status 2.
TEST(WholeRun, AbortsAndRefusalsEndTheProgramWithStatusTwo) {
  struct Case {
    std::string what;
    std::vector<std::string> events;
    std::string last_report_line;
    bool pauses;  // the console shows the pause prompt after the message
  };
  const std::string pause = "                  PRESIONE CUALQUIER TECLA PARA PROSEGUIR";
  const Case cases[] = {
      {"unrecognised word",
       {"  0.0000  0.0050       0       0cn", "  0.5000                        FS"},
       "   PRESIONE CUALQUIER TECLA PARA PROSEGUIR", true},
      {"opening of no link",
       {"  0.0000  0.0050       0       0AE             CENTRAL PLANTA",
        "  0.5000                        FS"},
       " *** CORRIDA ABORTADA: SE INTENTO ABRIR UN ENLACE INEXISTENTE ***", true},
      {"extinction without a fault",
       {"  0.0000  0.0050       0       0EF             SUBEST",
        "  0.5000                        FS"},
       " *** CORRIDA ABORTADA: SE INTENTO EXTINGUIR UNA FALLA INEXISTENTE ***", false},
      {"zero step",
       {"  0.0000  0.0000       0       0CN", "  0.5000                        FS"},
       " *** CASO RECHAZADO: EVENTO 1 (LINEA 17 DEL ARCHIVO): PASO = 0.0000", false},
      {"negative step",
       {"  0.5000 -0.0050       0       0CN", "  0.0000                        FS"},
       " *** CASO RECHAZADO: EVENTO 1 (LINEA 17 DEL ARCHIVO): PASO DE CALCULO NEGATIVO "
       "(PASO = -0.0050)", false},
  };
  std::string network = ReadFile(kSource / "examples" / "DOSMAQ.EST");
  ASSERT_FALSE(network.empty());
  network = network.substr(0, network.find(" TINICIO"));
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string text = network + " TINICIO    PASO  NIMPRE NVUELCO EVENTO\r\n";
    for (const std::string& line : c.events) text += line + "\r\n";
    WriteFile(folder / "CORTO.EST", text);

    const testing::ProgramResult result = RunKirvo(folder, "CORTO\n\n\n");

    EXPECT_EQ(result.status, 2) << c.what << ": " << result.err;
    const std::vector<std::string> report = testing::Records(ReadFile(folder / "CORTO.SAL"));
    ASSERT_FALSE(report.empty()) << c.what;
    EXPECT_EQ(report.back(), c.last_report_line) << c.what;
    for (const std::string& line : report) {
      EXPECT_EQ(line.find("FIN DEL CASO"), std::string::npos) << c.what;
    }
    const std::vector<std::string> console = testing::Records(result.out);
    ASSERT_FALSE(console.empty()) << c.what;
    EXPECT_EQ(console.back(), c.pauses ? pause : c.last_report_line) << c.what;
  }
}

// A normal-configuration run on the prefault network of a real case: the
// machines stay at their initial angles up to a small single-precision
// residue.
TEST(WholeRun, NormalConfigurationAloneKeepsTheInitialAngles) {
  std::string text = ReadFile(kSource / "examples" / "NUEVEBAR.EST");
  ASSERT_FALSE(text.empty());
  text = text.substr(0, text.find(" TINICIO"));
  text += " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA\r\n";
  text += "  0.0000  0.0100       0       0CN\r\n";
  text += "  2.0000                        FS\r\n";
  testing::MemoryStudy study;
  study.case_file.SetInput(text);
  CaseData& data = study.d();
  ReadNetworkSections(data, study.units);
  PrefaultReport(data, study.units);
  WriteResultHeaders(data, study.units);
  ReadEventSection(data, study.units);
  BuildSchedule(data, study.units);
  ASSERT_GE(data.ng, 2);
  std::vector<double> initial;
  for (int i = 1; i <= data.ng; ++i) initial.push_back(data.machine[i].delta);

  RunPeriods(data, study.units);

  EXPECT_NEAR(data.t, 2.0, 1e-9);
  for (int i = 1; i <= data.ng; ++i) {
    EXPECT_NEAR(data.machine[i].delta, initial[i - 1], 1e-4) << "machine " << i;
    EXPECT_NEAR(data.machine[i].omega, 0.0, 1e-4) << "machine " << i;
    EXPECT_NEAR(data.machine[i].pacel, 0.0, 1e-5) << "machine " << i;
  }
}

}  // namespace
}  // namespace kirvo
