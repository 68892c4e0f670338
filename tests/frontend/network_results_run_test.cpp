// `kirvo run NETWORK` and its results file NAME.h5, end to end: what h5py
// reads from it agrees with the run's own summary, the file is the same
// bytes run after run and is left only by a run that finished, `kirvo
// export` and `kirvo plot` read it, and refuse one that is cut, foreign or
// missing a part with status 2 naming it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/json_value.h"
#include "frontend/program_run.h"
#include "testing/chromium.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(KIRVO_SOURCE_DIR);
const std::string kMatpower = (kSource / "examples" / "matpower").string() + "/";
const std::string kCase9 = "'" + kMatpower + "case9.m'";
const std::string kCase39 = "'" + kMatpower + "case39.m'";
const std::string kRun9 = "run " + kCase9 + " --machines '" + kMatpower +
                          "case9_machines.csv' --fault 8 --fault-time 0.1 --clear 0.183 --open 8-9 --end 2";
const std::string kRun39 = "run " + kCase39 + " --machines '" + kMatpower +
                           "case39_machines.csv' --fault 16 --clear 0.2 --open 16-17 --end 3";

// Runs a Python script with Debian's interpreter (h5py, numpy) in folder;
// its standard output, or "" with the failure reported.
std::string Python(const ScratchFolder& folder, const std::string& script) {
  WriteFile(folder / "check.py", script);
  const std::string command = "cd '" + folder.path().string() +
                              "' && /usr/bin/python3 check.py > check.out 2> check.err";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadFile(folder / "check.err");
  return ReadFile(folder / "check.out");
}

bool HavePython() {
  return std::system("/usr/bin/python3 -c 'import h5py, numpy' >/dev/null 2>&1") == 0;
}

TEST(NetworkResultsRun, TheFileHoldsTheSamplesTheSummaryJudged) {
  if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3 with h5py";
  ScratchFolder folder;
  // Every step kept, so that the largest separation the summary reports
  // is found again in the file's angles.
  const ProgramResult r = RunKirvo(folder, nullptr, kRun9 + " --save-every 1 --save-buses 8,9 --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue summary = ParseJson(r.out);
  EXPECT_EQ(folder.Files(), std::set<std::string>{"case9.h5"});
  const std::string out = Python(folder, R"py(
import h5py, json, numpy as np
f = h5py.File("case9.h5", "r")
a = f["machines/angle_deg"][:]
x = a - a[0]
spread = (x.max(axis=1) - x.min(axis=1))[1:]
print(json.dumps({
  "samples": int(f["time_s"].shape[0]),
  "steps": [int(s) for s in f["steps"][[0, 1, -1]]],
  "names": [n.decode() for n in f["machines/name"][:]],
  "shape": list(a.shape),
  "buses": [int(b) for b in f["buses/number"][:]],
  "vm_ok": bool(((f["buses/vm_pu"][:] >= 0) & (f["buses/vm_pu"][:] < 1.5)).all()),
  "largest": float(spread.max()),
  "largest_t": float(f["time_s"][1 + int(spread.argmax())]),
  "verdict": f.attrs["verdict"].decode(),
  "criterion": f.attrs["criterion"].decode(),
  "summary": f.attrs["summary_json"].decode(),
  "events": [e.decode() for e in f["events/kind"][:]],
  "event_t": [float(t) for t in f["events/time_s"][:]],
  "pm_constant": bool((f["machines/pm_pu"][:] == f["machines/pm_pu"][0]).all()),
}))
)py");
  const JsonValue got = ParseJson(out);
  EXPECT_EQ(got["samples"].number, 2001);
  EXPECT_EQ(got["steps"].items[0].number, 0);
  EXPECT_EQ(got["steps"].items[1].number, 1);
  EXPECT_EQ(got["steps"].items[2].number, 2000);
  ASSERT_EQ(got["names"].items.size(), summary["machines"].items.size());
  for (std::size_t m = 0; m < got["names"].items.size(); ++m) {
    EXPECT_EQ(got["names"].items[m].text, summary["machines"].items[m].text);
  }
  EXPECT_EQ(got["shape"].items[1].number, 3);
  EXPECT_EQ(got["buses"].items[0].number, 8);
  EXPECT_EQ(got["buses"].items[1].number, 9);
  EXPECT_TRUE(got["vm_ok"].boolean);
  EXPECT_EQ(got["largest"].number, summary["largest_separation_deg"].number);
  EXPECT_EQ(got["largest_t"].number, summary["largest_separation_time_s"].number);
  EXPECT_EQ(got["verdict"].text, summary["verdict"].text);
  EXPECT_EQ(got["criterion"].text, "relative");
  EXPECT_EQ(got["summary"].text, r.out);
  ASSERT_EQ(got["events"].items.size(), 3u);
  EXPECT_EQ(got["events"].items[0].text, "fault");
  EXPECT_EQ(got["event_t"].items[1].number, 0.183);
  EXPECT_TRUE(got["pm_constant"].boolean);

  // The summary is the same with and without the file.
  ScratchFolder bare;
  const ProgramResult without = RunKirvo(bare, nullptr, kRun9 + " --no-results --json");
  EXPECT_EQ(without.out, r.out);
  EXPECT_TRUE(bare.Files().empty());
}

TEST(NetworkResultsRun, SamplesEveryTenMillisecondsByDefaultWithEachEventAndTheLast) {
  if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3 with h5py";
  ScratchFolder folder;
  // Step 0.004 s: 10 ms is not a whole number of steps (3 are taken), the
  // clearing at 0.183 s falls inside a step of its own piece, the end at
  // 2.001 s after a last step that is not a multiple.
  const ProgramResult r = RunKirvo(
      folder, nullptr,
      "run " + kCase9 + " --machines typical --fault 8 --clear 0.183 --open 8-9 --end 2.001 "
      "--step 0.004 --output sub/../nueve.h5");
  ASSERT_NE(r.status, 0);  // sub/ does not exist
  fs::create_directory(folder / "sub");
  const ProgramResult ok = RunKirvo(
      folder, nullptr,
      "run " + kCase9 + " --machines typical --fault 8 --clear 0.183 --open 8-9 --end 2.001 "
      "--step 0.004 --output sub/../nueve.h5");
  ASSERT_EQ(ok.status, 0) << ok.err;
  const std::string out = Python(folder, R"py(
import h5py
f = h5py.File("nueve.h5", "r")
t = f["time_s"][:]
s = f["steps"][:]
print(int(f.attrs["save_every_steps"]), len(t))
print(" ".join("%.3f" % v for v in t[:4]), "|", " ".join("%.3f" % v for v in t[-2:]))
print(bool((abs(t - 0.1) < 1e-12).any()), bool((abs(t - 0.183) < 1e-12).any()))
)py");
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> v;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      v.push_back(out.substr(start, end - start));
    }
    return v;
  }();
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_EQ(lines[0].substr(0, 2), "3 ");
  EXPECT_EQ(lines[1].substr(0, 23), "0.000 0.012 0.024 0.036");
  EXPECT_NE(lines[1].find("| "), std::string::npos);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "2.001");
  EXPECT_EQ(lines[2], "True True");
}

// The peak memory of a run, KB, as /usr/bin/time reports it; -1 without it.
// A sanitized build holds freed memory back for a while (its quarantine),
// which would count as growth: it is kept small here.
long PeakMemory(const ScratchFolder& folder, const std::string& args) {
  if (access("/usr/bin/time", X_OK) != 0) return -1;
  const ProgramResult r = RunKirvo(folder, nullptr, args,
                                   "ASAN_OPTIONS=quarantine_size_mb=1 /usr/bin/time -f %M -o rss ");
  EXPECT_EQ(r.status, 0) << r.err;
  return std::stol(ReadFile(folder / "rss"));
}

TEST(NetworkResultsRun, MemoryDoesNotGrowWithTheRun) {
  ScratchFolder folder;
  const std::string run = "run " + kCase39 + " --machines '" + kMatpower + "case39_machines.csv'";
  const long short_run = PeakMemory(folder, run + " --end 10");
  if (short_run < 0) GTEST_SKIP() << "no /usr/bin/time";
  // A million steps, a hundred thousand samples kept: kept in memory they
  // would take 32 MB, and 320 MB had every step been kept.
  const long long_run = PeakMemory(folder, run + " --end 1000");
  EXPECT_LT(long_run, short_run + 8 * 1024) << short_run << " KB for 10 s";
  EXPECT_GT(fs::file_size(folder / "case39.h5"), 32'000'000u);
}

TEST(NetworkResultsRun, TheSameRunGivesTheSameBytes) {
  ScratchFolder one, two;
  const ProgramResult a = RunKirvo(one, nullptr, kRun39 + " --save-buses all");
  const ProgramResult b = RunKirvo(two, nullptr, kRun39 + " --save-buses all");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  const std::string bytes = ReadFile(one / "case39.h5");
  EXPECT_GT(bytes.size(), 100000u);
  EXPECT_EQ(bytes, ReadFile(two / "case39.h5"));
}

TEST(NetworkResultsRun, ExportAndPlotReadTheFile) {
  ScratchFolder folder;
  const ProgramResult run = RunKirvo(folder, nullptr, kRun39 + " --save-buses 16,17 --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramResult csv = RunKirvo(folder, nullptr, "export case39");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string header = csv.out.substr(0, csv.out.find('\n'));
  EXPECT_EQ(header.rfind("time_s,angle_deg[G30],speed_rad_per_s[G30],electrical_power_pu[G30],"
                        "mechanical_power_pu[G30],angle_deg[G31],",
                        0),
            0u)
      << header;
  const std::string buses =
      "voltage_pu[16],voltage_angle_deg[16],voltage_pu[17],voltage_angle_deg[17]";
  EXPECT_EQ(header.substr(header.size() - buses.size()), buses);
  std::size_t commas = 0, rows = 0;
  for (char c : header) commas += c == ',';
  for (char c : csv.out) rows += c == '\n';
  EXPECT_EQ(commas, 4u * 10 + 2 * 2);
  EXPECT_EQ(rows, 1u + 301);  // 3 s every 10 ms, and the start
  EXPECT_EQ(csv.out.substr(header.size() + 1, 2), "0,");

  const ProgramResult json = RunKirvo(folder, nullptr, "export case39 --format json -o case39.json");
  ASSERT_EQ(json.status, 0) << json.err;
  const JsonValue table = ParseJson(ReadFile(folder / "case39.json"));
  EXPECT_EQ(table["schema_version"].number, 1);
  EXPECT_EQ(table["case"].text, "case39");
  EXPECT_EQ(table["case_file"].text, kMatpower + "case39.m");
  EXPECT_EQ(table["machines"].items.size(), 10u);
  EXPECT_EQ(table["columns"].items.size(), 1u + 4 * 10 + 2 * 2);
  const JsonValue& angle = table["data"]["angle_deg[G39]"];
  ASSERT_EQ(angle.items.size(), 301u);
  // The CSV's last row holds the same last angle of G39 (column 37).
  const std::string last = csv.out.substr(csv.out.rfind('\n', csv.out.size() - 2) + 1);
  std::size_t at = 0;
  for (int c = 0; c < 37; ++c) at = last.find(',', at) + 1;
  EXPECT_EQ(std::stod(last.substr(at, last.find(',', at) - at)), angle.items.back().number);

  const ProgramResult reference = RunKirvo(folder, nullptr, "plot case39 --reference G30");
  EXPECT_EQ(reference.status, 3);
  EXPECT_EQ(reference.err,
            "kirvo plot: --reference no se aplica a case39.h5: sus angulos van respecto del centro "
            "de inercia (vea kirvo plot --help)\n");
  const ProgramResult plot = RunKirvo(folder, nullptr, "plot case39");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out, "case39.html\n");
  const std::string page = ReadFile(folder / "case39.html");
  EXPECT_NE(page.find("Angulos de rotor respecto del centro de inercia"), std::string::npos);
  EXPECT_NE(page.find("VEREDICTO: " + ParseJson(run.out)["verdict"].text + "</p>"),
            std::string::npos);
  for (const char* name : {"G30", "G35", "G39"}) {
    EXPECT_NE(page.find("<td>" + std::string(name) + "</td>"), std::string::npos) << name;
  }
}

// A run of hundreds of machines: the page names the ten of largest swing
// against the centre of inertia, as h5py and numpy find them, and stays
// small.
TEST(NetworkResultsRun, APageOfHundredsOfMachinesNamesTheTenOfLargestSwing) {
  const fs::path network = kSource / "examples" / "matpower" / "case_ACTIVSg2000.m";
  if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3 with h5py";
  ScratchFolder folder;
  const ProgramResult run = RunKirvo(
      folder, nullptr,
      "run '" + network.string() +
          "' --machines typical --fault 1002 --clear 0.15 --open 1002-1007 --end 3 --save-every 2 --output g");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(RunKirvo(folder, nullptr, "plot g").status, 0);
  const std::string page = ReadFile(folder / "g.html");
  EXPECT_LT(page.size(), 5u << 20);
  const std::string out = Python(folder, R"py(
import h5py, numpy as np
f = h5py.File("g.h5", "r")
a = f["machines/angle_deg"][:]
h = f["machines/inertia_s"][:]
theta = a - (a @ h / h.sum())[:, None]
swing = theta.max(axis=0) - theta.min(axis=0)
names = [n.decode() for n in f["machines/name"][:]]
print(len(names), " ".join(names[k] for k in np.argsort(-swing, kind="stable")[:10]))
)py");
  std::vector<std::string> named;
  for (std::size_t at = 0; (at = page.find("</td><td>", at)) != std::string::npos;) {
    at += 9;
    const std::string cell = page.substr(at, page.find('<', at) - at);
    if (cell.empty() || cell[0] != 'G') continue;
    named.push_back(cell);
  }
  std::string listed = "432";
  for (const std::string& n : named) listed += " " + n;
  EXPECT_EQ(listed + "\n", out);
}

// The page as a browser shows it: both charts drawn by its script, with
// their titles.
TEST(NetworkResultsRun, ThePageDrawsItsChartsInABrowser) {
  const std::string chromium = ChromiumOnPath();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH";
  ScratchFolder folder;
  ASSERT_EQ(RunKirvo(folder, nullptr, kRun39).status, 0);
  ASSERT_EQ(RunKirvo(folder, nullptr, "plot case39").status, 0);
  fs::create_directory(folder / "profile");
  const std::string command =
      "timeout 120 '" + chromium +
      "' --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --user-data-dir='" +
      (folder / "profile").string() + "' " + (::geteuid() == 0 ? "--no-sandbox " : "") +
      "--dump-dom --virtual-time-budget=3000 'file://" + (folder / "case39.html").string() +
      "' > '" + (folder / "dom").string() + "' 2> /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string dom = ReadFile(folder / "dom");
  std::size_t canvases = 0;
  for (std::size_t at = 0; (at = dom.find("<canvas", at)) != std::string::npos; ++at) ++canvases;
  EXPECT_EQ(canvases, 2u) << dom.substr(0, 400);
  EXPECT_NE(dom.find("class=\"u-title\">Angulos de rotor respecto del centro de inercia<"),
            std::string::npos);
  EXPECT_NE(dom.find("class=\"u-title\">Desviacion de velocidad de las maquinas nombradas<"),
            std::string::npos);
}

TEST(NetworkResultsRun, PlotAndExportRefuseACutForeignOrIncompleteFileWithStatusTwo) {
  if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3 with h5py";
  ScratchFolder folder;
  ASSERT_EQ(RunKirvo(folder, nullptr, kRun39 + " --output whole").status, 0);
  const std::string bytes = ReadFile(folder / "whole.h5");
  WriteFile(folder / "cut.h5", bytes.substr(0, bytes.size() * 2 / 3));
  WriteFile(folder / "text.h5", "t [s],DELTA G30 [grados]\n");
  Python(folder, R"py(
import h5py, shutil
with h5py.File("foreign.h5", "w") as f:
    f["time_s"] = [0.0, 0.01]
    f.attrs["format"] = "otro programa"
for name, part in (("nope", "machines/pe_pu"), ("notime", "time_s"), ("nonames", "machines/name")):
    shutil.copy("whole.h5", name + ".h5")
    with h5py.File(name + ".h5", "r+") as f:
        del f[part]
)py");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"cut", "no es un archivo HDF5 entero (cortado, o de otro programa)"},
      {"text", "no es un archivo HDF5 entero (cortado, o de otro programa)"},
      {"foreign", "no es un archivo de resultados de kirvo run"},
      {"nope", "falta /machines/pe_pu"},
      {"notime", "falta /time_s"},
      {"nonames", "falta /machines/name"},
  };
  for (const auto& c : cases) {
    for (const std::string command : {"plot ", "export "}) {
      const std::set<std::string> before = folder.Files();
      const ProgramResult got =
          RunKirvo(folder, nullptr, command + c.name + (command == "export " ? " -o x.csv" : ""));
      EXPECT_EQ(got.status, 2) << command << c.name << ": " << got.err;
      EXPECT_EQ(got.err, "kirvo " + command.substr(0, command.size() - 1) + ": '" + c.name +
                             ".h5' no es un resultado completo de kirvo run: " + c.why + "\n")
          << command << c.name;
      EXPECT_EQ(got.out, "");
      EXPECT_EQ(folder.Files(), before) << command << c.name;
    }
  }
}

TEST(NetworkResultsRun, AnInterruptedOrRefusedRunLeavesNoResultsFile) {
  ScratchFolder folder;
  ASSERT_EQ(RunKirvo(folder, nullptr, kRun39).status, 0);
  const std::string old = ReadFile(folder / "case39.h5");
  // A bus that the network does not have: refused before anything is written.
  const ProgramResult bad = RunKirvo(folder, nullptr, kRun39 + " --save-buses 16,4000");
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("--save-buses 4000: no hay barra con ese numero en"), std::string::npos)
      << bad.err;
  // A long run stopped by SIGTERM while it writes.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(99);
    const std::string command = "exec '" KIRVO_BINARY "' run " + kCase39 + " --machines '" +
                                kMatpower + "case39_machines.csv' --end 1000 --save-every 1 "
                                "> out 2> err";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  kill(child, SIGTERM);
  int raw = 0;
  waitpid(child, &raw, 0);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 143) << ReadFile(folder / "err");
  EXPECT_EQ(ReadFile(folder / "err"), "kirvo run: interrumpido por SIGTERM\n");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"case39.h5", "err", "out"}));
  EXPECT_EQ(ReadFile(folder / "case39.h5"), old);

  // A disk that fills while the file grows (a file size limit, its signal
  // ignored, so that the write fails as on a full disk).  The HDF5 library
  // does not free the chunk of a write that failed: the leak check of a
  // sanitized build is off for this run alone.
  const ProgramResult full = RunKirvo(folder, nullptr, kRun39 + " --end 1000 --save-every 1",
                                      "trap '' XFSZ; ulimit -f 512; ASAN_OPTIONS=detect_leaks=0 ");
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_EQ(full.err, "kirvo: file 'case39.h5'\nkirvo: Cannot write file\n");
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"case39.h5", "err", "out"}));
  EXPECT_EQ(ReadFile(folder / "case39.h5"), old);
}

}  // namespace
}  // namespace kirvo::testing
