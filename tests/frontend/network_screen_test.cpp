// kirvo cct and kirvo screen on a network: the early stop of a trial
// changes no verdict of kirvo run's judgement, the screening's files and
// table are the same bytes for any count of threads, cct's answer is the
// screening's for the same contingency, the progress line on a terminal
// counts the contingencies, and bad input ends with its status and a
// message naming the option, the file and the value.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frontend/child_process.h"
#include "frontend/json_value.h"
#include "frontend/network_summary.h"
#include "frontend/program_run.h"
#include "sparse/sparse_fixture.h"
#include "study/network_clearing.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(KIRVO_SOURCE_DIR);
const std::string kMatpower = (kSource / "examples" / "matpower").string() + "/";
const std::string kCase9 = "'" + kMatpower + "case9.m' --machines '" + kMatpower +
                           "case9_machines.csv'";
const std::string kCase39 = "'" + kMatpower + "case39.m' --machines '" + kMatpower +
                            "case39_machines.csv'";

std::vector<int> BranchesBetween(const NetworkModel& model, long a, long b) {
  std::vector<int> found;
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    const NetworkBranch& br = model.branches[k];
    if ((br.from == a && br.to == b) || (br.from == b && br.to == a)) {
      found.push_back(static_cast<int>(k));
    }
  }
  return found;
}

TEST(NetworkScreen, EarlyStopChangesNoVerdictOfTheWholeRunsJudgement) {
  const ExampleNetwork e = ExampleWithMachines("case39");
  struct Case {
    long bus;
    std::vector<int> open;
    bool relative;
  };
  const std::vector<Case> cases = {{16, BranchesBetween(e.model, 16, 17), true},
                                   {4, {}, false},
                                   {21, BranchesBetween(e.model, 21, 22), true}};
  const NetworkClearingTimes times{.fault_time = 0.1, .step = 0.001, .end = 2.5};
  int stable = 0, unstable = 0;
  for (const Case& c : cases) {
    const NetworkClearingStudy study(e.model, e.constants, 60.0, times, c.relative, 180.0);
    SparseStepper stepper(study.network());
    NetworkContingency contingency;
    contingency.fault_bus = c.bus;
    contingency.open_branches = c.open;
    ContingencyTrials trials(study, stepper, contingency);
    for (int k : {0, 60, 120, 140, 150, 170, 210, 215, 400, 2000}) {
      SCOPED_TRACE("bus " + std::to_string(c.bus) + ", k = " + std::to_string(k));
      const RunVerdict early = trials.Trial(k);
      const SparseRunResult whole =
          RunSparseStudy(e.model, e.constants,
                         {.frequency = 60.0, .step = times.step, .end = times.end,
                          .events = study.TrialEvents(contingency, k), .load_flow = {}});
      EXPECT_FALSE(whole.stopped);
      const RunVerdict judged = JudgeNetworkRun(
          whole, std::vector<double>(whole.angle.size(), times.end + 1.0),
          c.relative ? VerdictCriterion::kRelative : VerdictCriterion::kAbsolute, 180.0);
      EXPECT_EQ(early.stable, judged.stable);
      EXPECT_EQ(early.reached, judged.reached);
      if (judged.stable) {
        EXPECT_EQ(early.largest, judged.largest);
        EXPECT_EQ(early.time_of_largest, judged.time_of_largest);
      } else {
        // Stopped where the threshold was first reached, between the same machines.
        EXPECT_EQ(early.time_reached, judged.time_reached);
        EXPECT_EQ(early.reached_ahead, judged.reached_ahead);
        EXPECT_EQ(early.reached_behind, judged.reached_behind);
        EXPECT_LE(early.largest, judged.largest);
      }
      (judged.stable ? stable : unstable)++;
    }
  }
  EXPECT_GT(stable, 0);
  EXPECT_GT(unstable, 0);
}

TEST(NetworkScreen, FilesAndTableAreTheSameBytesForAnyCountOfThreads) {
  ScratchFolder one, four;
  const ProgramResult a = RunKirvo(one, nullptr, "screen " + kCase39 + " --end 2 --jobs 1");
  const ProgramResult b = RunKirvo(four, nullptr, "screen " + kCase39 + " --end 2 --jobs 4");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  const std::string csv = ReadFile(one / "case39_screen.csv");
  EXPECT_EQ(csv, ReadFile(four / "case39_screen.csv"));
  EXPECT_EQ(ReadFile(one / "case39_screen.html"), ReadFile(four / "case39_screen.html"));
  // Each of the 46 branches from both ends: 92 contingencies, the split
  // ones marked.
  std::size_t lines = 0, isolating = 0;
  for (std::size_t at = 0; (at = csv.find('\n', at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 93u);
  for (std::size_t at = 0; (at = csv.find("aisla", at)) != std::string::npos; ++at) ++isolating;
  // The 11 branches whose opening splits the network, each from both ends:
  // nine generator transformers (G39 has two lines), 16-19 and 19-20.
  EXPECT_EQ(isolating, 22u);
  EXPECT_NE(a.out.find("CRIBADO DE CONTINGENCIAS DEL CASO case39: 92 contingencias"),
            std::string::npos);
}

TEST(NetworkScreen, CctAnswersWhatTheScreeningFindsForTheSameContingency) {
  ScratchFolder folder;
  WriteFile(folder / "l.txt", "# one contingency\n16 16-17\n\n4\n");
  const ProgramResult screen =
      RunKirvo(folder, nullptr, "screen " + kCase39 + " --list l.txt --json --jobs 2");
  ASSERT_EQ(screen.status, 0) << screen.err;
  const JsonValue rows = ParseJson(screen.out)["contingencies"];
  ASSERT_EQ(rows.items.size(), 2u);
  const ProgramResult cct =
      RunKirvo(folder, nullptr, "cct " + kCase39 + " --fault 16 --open 16-17 --json");
  ASSERT_EQ(cct.status, 0) << cct.err;
  const JsonValue answer = ParseJson(cct.out);
  EXPECT_EQ(answer["criterion"].text, "relative");
  EXPECT_EQ(answer["verdict"].text, "bracketed");
  bool found = false;
  for (const JsonValue& row : rows.items) {
    if (row["fault_bus"].text != "16") continue;
    found = true;
    EXPECT_EQ(row["critical_duration_s"].number, answer["critical_duration_s"].number);
    EXPECT_EQ(row["unstable_duration_s"].number, answer["unstable_duration_s"].number);
    EXPECT_EQ(row["opened"].items.at(0).text, "16-17");
  }
  EXPECT_TRUE(found);
  // The text opens with the answer, in the clearing instants.
  const ProgramResult text = RunKirvo(folder, nullptr, "cct " + kCase39 + " --fault 16 --open 16-17");
  EXPECT_EQ(text.out.rfind(" tiempo critico de despeje: entre ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("ramas que se abren al despejar: 16-17"), std::string::npos);
}

// A bus with nothing but its one branch: opening that branch leaves it
// dead (held at zero, nothing drives it).  The contingency is marked as a
// split and judged on the machines, and the screening ends normally.
TEST(NetworkScreen, MarksASplitThatLeavesABusDeadAndJudgesTheMachines) {
  ScratchFolder folder;
  std::string text = ReadFile(kSource / "examples" / "matpower" / "case9.m");
  const std::string last_bus = "\t9\t1\t125\t50\t0\t0\t1\t1\t0\t345\t1\t1.1\t0.9;\n";
  const std::string last_branch = "\t9\t4\t0.01\t0.085\t0.176\t250\t250\t250\t0\t0\t1\t-360\t360;\n";
  ASSERT_NE(text.find(last_bus), std::string::npos);
  ASSERT_NE(text.find(last_branch), std::string::npos);
  text.replace(text.find(last_bus), last_bus.size(),
               last_bus + "\t10\t1\t0\t0\t0\t0\t1\t1\t0\t345\t1\t1.1\t0.9;\n");
  text.replace(text.find(last_branch), last_branch.size(),
               last_branch + "\t4\t10\t0\t0.05\t0\t250\t250\t250\t0\t0\t1\t-360\t360;\n");
  WriteFile(folder / "spur.m", text);
  const ProgramResult r = RunKirvo(
      folder, nullptr,
      "screen spur.m --machines '" + kMatpower + "case9_machines.csv' --bus 4,10 --end 2 --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue rows = ParseJson(r.out)["contingencies"];
  ASSERT_EQ(rows.items.size(), 5u);
  int spurs = 0;
  for (const JsonValue& row : rows.items) {
    const std::string opened = row["opened"].items.at(0).text;
    const bool spur = opened == "4-10" || opened == "10-4";
    SCOPED_TRACE(opened);
    EXPECT_EQ(row["isolates"].boolean, spur || opened == "4-1");
    EXPECT_NE(row["verdict"].text, "error");
    spurs += spur ? 1 : 0;
  }
  EXPECT_EQ(spurs, 2);
  // The fault at the spur's far end, cleared by cutting the spur off, does
  // not disturb the machines.
  for (const JsonValue& row : rows.items) {
    if (row["opened"].items.at(0).text == "10-4") {
      EXPECT_EQ(row["verdict"].text, "stable_throughout");
    }
  }
}

// A signal stops the searches before their next trial: the line, 130 or
// 143, and the outputs of an earlier screening as they were.
TEST(NetworkScreen, StopsOnASignalBeforeTheNextTrial) {
  const std::string machines = "--machines=" + kMatpower + "case39_machines.csv";
  const std::string network = kMatpower + "case39.m";
  const struct {
    std::vector<std::string> args;  // each takes seconds
    int signal;
    const char* line;
    int status;
  } stops[] = {
      {{"screen", network, machines, "--scan", "--jobs", "2"}, SIGINT,
       "kirvo screen: interrumpido por SIGINT\n", 130},
      {{"cct", network, machines, "--fault", "16", "--scan"}, SIGTERM,
       "kirvo cct: interrumpido por SIGTERM\n", 143},
  };
  for (const auto& s : stops) {
    SCOPED_TRACE(s.args.front());
    ScratchFolder folder;
    WriteFile(folder / "case39_screen.csv", "anterior\n");
    const pid_t pid = StartKirvo(folder, s.args);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, s.signal);
    EXPECT_EQ(WaitKirvo(pid), s.status);
    EXPECT_EQ(ReadFile(folder / ".kirvo-err"), s.line);
    EXPECT_EQ(ReadFile(folder / ".kirvo-out"), "");
    EXPECT_EQ(ReadFile(folder / "case39_screen.csv"), "anterior\n");
    EXPECT_FALSE(fs::exists(folder / "case39_screen.html"));
  }
}

// On a terminal, standard error carries one line rewritten in place: the
// contingencies done, the rate and, until the last, the time left; it is
// blanked at the end and nothing of it reaches standard output (here
// script(1) gives standard error a terminal).
TEST(NetworkScreen, ShowsTheContingenciesDoneTheRateAndTheTimeLeftOnATerminal) {
  if (std::system("command -v script > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script is not on PATH";
  }
  ScratchFolder folder;
  const std::string screen = "screen " + kCase9 + " --jobs 1";
  const ProgramResult plain = RunKirvo(folder, nullptr, screen);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string command = "cd '" + folder.path().string() + "' && script -qec \"'" +
                              KIRVO_BINARY + "' " + screen +
                              " > table.txt\" terminal.txt > /dev/null 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string terminal = ReadFile(folder / "terminal.txt");
  const std::size_t first = terminal.find("\r contingencia 1 de 18, ");
  const std::size_t last = terminal.find("\r contingencia 18 de 18, ");
  ASSERT_NE(first, std::string::npos) << terminal;
  ASSERT_NE(last, std::string::npos) << terminal;
  // The text shown from a carriage return at `at` to the next.
  auto shown = [&](std::size_t at) {
    return terminal.substr(at + 1, terminal.find('\r', at + 1) - at - 1);
  };
  const std::string first_text = shown(first);
  const std::string last_text = shown(last);
  EXPECT_NE(first_text.find(" por s, quedan "), std::string::npos) << first_text;
  EXPECT_TRUE(last_text.ends_with(" por s ")) << last_text;
  EXPECT_EQ(last_text.find("quedan"), std::string::npos) << last_text;
  // Blanked over the widest text shown.
  const std::size_t blank = last + 1 + last_text.size();
  const std::string blanked = shown(blank);
  EXPECT_GE(blanked.size(), std::max(first_text.size(), last_text.size())) << terminal;
  EXPECT_EQ(blanked.find_first_not_of(' '), std::string::npos) << terminal;
  EXPECT_EQ(ReadFile(folder / "table.txt"), plain.out);
}

// The two-area system of the PSS/E data, whose areas are tied by double
// circuits: each circuit is a contingency of its own, named F-T:K, and
// opening one of the two leaves the network whole.
TEST(NetworkScreen, ScreensAPsseNetworkCircuitByCircuit) {
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  const fs::path data = given ? fs::path(given) : kSource.parent_path() / "shared" / "data" / "psse";
  if (!fs::exists(data / "kundur-twoarea.raw") || !fs::exists(data / "kundur-twoarea.dyr")) {
    GTEST_SKIP() << "no " << (data / "kundur-twoarea.raw");
  }
  ScratchFolder folder;
  const std::string network = "'" + (data / "kundur-twoarea.raw").string() + "' --dyr '" +
                              (data / "kundur-twoarea.dyr").string() + "' --end 3";
  const ProgramResult screen =
      RunKirvo(folder, nullptr, "screen " + network + " --bus 7,8 --json --jobs 2");
  ASSERT_EQ(screen.status, 0) << screen.err;
  std::map<std::string, const JsonValue*> by_opening;
  const JsonValue rows = ParseJson(screen.out)["contingencies"];
  for (const JsonValue& row : rows.items) {
    by_opening[row["fault_bus"].text + " " + row["opened"].items.at(0).text] = &row;
  }
  ASSERT_EQ(by_opening.size(), 7u);
  for (const char* key : {"7 7-8:1", "7 7-8:2", "8 8-9:1", "7 7-6"}) {
    ASSERT_EQ(by_opening.count(key), 1u) << key;
  }
  EXPECT_FALSE((*by_opening["7 7-8:1"])["isolates"].boolean);
  EXPECT_TRUE((*by_opening["7 7-6"])["isolates"].boolean);
  EXPECT_EQ((*by_opening["7 7-8:1"])["critical_duration_s"].number,
            (*by_opening["7 7-8:2"])["critical_duration_s"].number);
  const ProgramResult cct =
      RunKirvo(folder, nullptr, "cct " + network + " --fault 7 --open 7-8:1 --json");
  ASSERT_EQ(cct.status, 0) << cct.err;
  EXPECT_EQ(ParseJson(cct.out)["critical_duration_s"].number,
            (*by_opening["7 7-8:1"])["critical_duration_s"].number);
}

TEST(NetworkScreen, RefusesBadInputNamingTheOptionTheFileAndTheValue) {
  ScratchFolder folder;
  WriteFile(folder / "bad.txt", "16 16-17\n99 99-1\n");
  WriteFile(folder / "nobranch.txt", "# ok\n16 16-18\n");
  const struct {
    std::string args;
    int status;
    std::string message;
  } bad[] = {
      {"cct " + kCase9, 3, "kirvo cct: falta --fault BARRA"},
      {"cct " + kCase9 + " --fault 8 --clear 0.2", 3,
       "kirvo cct: --clear no se usa con kirvo cct sobre una red"},
      {"cct " + kCase9 + " --fault 8 --open 4-8", 3,
       "kirvo cct: --open 4-8: no hay rama en servicio entre esas barras en "},
      {"cct " + kCase9 + " --fault 8 --fault-time 1.9995 --end 2", 3,
       "kirvo cct: --fault-time debe ser positivo y dejar al menos un paso antes de --end"},
      {"cct " + kCase9 + " --fault 8 --tolerance 5 --end 2", 3,
       "kirvo cct: la tolerancia de --tolerance (5"},
      {"screen " + kCase9 + " --fault 8", 3,
       "kirvo screen: --fault no se usa con kirvo screen sobre una red"},
      {"screen " + kCase9 + " --bus 99", 3,
       "kirvo screen: --bus 99: no hay una barra energizada con ese numero en "},
      {"screen " + kCase9 + " --list bad.txt --no-open", 3,
       "kirvo screen: --list da las contingencias"},
      {"screen " + kCase39 + " --list bad.txt", 1,
       "kirvo screen: bad.txt:2: '99' no es el numero de una barra energizada de "},
      {"screen " + kCase39 + " --list nobranch.txt", 1,
       "kirvo screen: nobranch.txt:2: no hay rama en servicio entre las barras 16 y 18 en "},
      {"screen " + kCase39 + " --list missing.txt", 1, "missing.txt"},
  };
  for (const auto& b : bad) {
    const ProgramResult r = RunKirvo(folder, nullptr, b.args);
    EXPECT_EQ(r.status, b.status) << b.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << b.args;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << b.args << "\ngot: " << r.err;
  }
  // Nothing written by a refused screening.
  EXPECT_FALSE(fs::exists(folder / "case39_screen.csv"));
  EXPECT_FALSE(fs::exists(folder / "case9_screen.csv"));
}

}  // namespace
}  // namespace kirvo::testing
