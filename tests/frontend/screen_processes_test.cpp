// `kirvo screen` over the processes of an MPI job (mpirun, skipped when the
// build has no MPI or mpirun is not on PATH): the same bytes as one process
// for any count of processes and threads, a worker killed midway failing
// the whole job with nothing written, a refusal of the case said once; and
// the launcher's count of processes read from its environment.
#include "frontend/screen_processes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "program_run.h"
#include "units/study_units.h"

namespace kirvo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

#if defined(__SANITIZE_ADDRESS__)
// Open MPI keeps some of its memory until the process ends.
constexpr const char* kSanitizerOptions = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* kSanitizerOptions = "";
#endif

// "mpirun -np N ..." as the prefix of a kirvo command line; the flags let
// root run it and put more processes than cores on a small machine, and
// keep the messages in shared memory, as between processes of one host
// (Open MPI's TCP transport, not needed here, takes its locks in an order
// ThreadSanitizer reports as a possible deadlock of its own).
std::string Mpirun(int processes) {
  return std::string(kSanitizerOptions) + "timeout 300 mpirun -np " + std::to_string(processes) +
         " --allow-run-as-root --oversubscribe --mca btl self,vader ";
}

class MpiScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BuiltWithMpi()) GTEST_SKIP() << "built without MPI";
    if (std::system("command -v mpirun > /dev/null 2>&1") != 0) {
      GTEST_SKIP() << "mpirun is not on PATH";
    }
  }
};

// The outputs of one run: standard output and the two files.
struct Outputs {
  int status;
  std::string out, err, csv, html;
  // A network's other outputs (its swing curves' pages), by name.
  std::map<std::string, std::string> others = {};
};

Outputs ScreenCase39(const std::string& options, const std::string& prefix = "") {
  ScratchFolder folder;
  CopyExample(folder, "CASE39");
  ProgramResult run = RunKirvo(folder, nullptr, "screen CASE39 " + options, prefix);
  return {run.status, run.out, run.err, ReadFile(folder / "CASE39_screen.csv"),
          ReadFile(folder / "CASE39_screen.html")};
}

TEST_F(MpiScreen, SameBytesAsOneProcessForAnyCountOfProcessesAndThreads) {
  const Outputs one = ScreenCase39("--jobs 1");
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_TRUE(Has(one.out, "131 contingencias")) << one.out;
  const Outputs four = ScreenCase39("--jobs 4");
  struct Run {
    const char* what;
    Outputs outputs;
  };
  const Run runs[] = {
      {"--jobs 4", four},
      {"3 processes of 1 thread", ScreenCase39("", Mpirun(3))},
      {"3 processes of 2 threads", ScreenCase39("--jobs 2", Mpirun(3))},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.outputs.status, 0) << r.outputs.err;
    EXPECT_EQ(r.outputs.err, "");
    EXPECT_EQ(r.outputs.out, one.out);
    EXPECT_EQ(r.outputs.csv, one.csv);
    EXPECT_EQ(r.outputs.html, one.html);
  }
  // The JSON array, with a scan's every trial, likewise (NUEVEBAR's faults
  // at one bus, scanned).
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  const std::string scan = "screen NUEVEBAR --json --scan --bus BARRA_7";
  ProgramResult json_one = RunKirvo(folder, nullptr, scan + " --jobs 1");
  ProgramResult json_job = RunKirvo(folder, nullptr, scan + " --jobs 2", Mpirun(3));
  ASSERT_EQ(json_one.status, 0) << json_one.err;
  EXPECT_EQ(json_job.status, 0) << json_job.err;
  EXPECT_TRUE(Has(json_one.out, "\"stable_intervals_s\":[[")) << json_one.out;
  EXPECT_EQ(json_job.out, json_one.out);
}

// The workers need no file: here they run in an empty folder (as on a host
// without the case), the case named by a path only the writer can follow.
TEST_F(MpiScreen, WorkersNeedNoCopyOfTheCase) {
  ScratchFolder writer, elsewhere;
  std::filesystem::create_directory(writer / "casos");
  std::filesystem::copy_file(ExamplesFolder() / "NUEVEBAR.EST", writer / "casos/NUEVEBAR.EST");
  ProgramResult one = RunKirvo(writer, nullptr, "screen casos/NUEVEBAR --jobs 1");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string csv = ReadFile(writer / "casos/NUEVEBAR_screen.csv");
  // mpirun's two parts: process 0 in the case's folder, two workers elsewhere.
  const std::string parts = Mpirun(1) + "-wdir '" + writer.path().string() + "' '" KIRVO_BINARY
                            "' screen casos/NUEVEBAR : -np 2 -wdir '" +
                            elsewhere.path().string() + "' ";
  ProgramResult job = RunKirvo(writer, nullptr, "screen casos/NUEVEBAR", parts);
  EXPECT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(job.out, one.out);
  EXPECT_EQ(ReadFile(writer / "casos/NUEVEBAR_screen.csv"), csv);
  EXPECT_EQ(elsewhere.Files(), std::set<std::string>{});
}

// A worker killed by SIGKILL half a second after its start: the job ends
// with a failure status, nothing on standard output, the earlier CSV as it
// was and no page.
TEST_F(MpiScreen, AKilledWorkerFailsTheJobAndNothingIsWritten) {
  ScratchFolder folder;
  CopyExample(folder, "CASE39");
  WriteFile(folder / "CASE39_screen.csv", "rank,antes\n");
  const std::string kill_rank_1 =
      "sh -c 'if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then (sleep 0.5; kill -9 $$) & fi; "
      "exec \"$0\" \"$@\"' ";
  ProgramResult run =
      RunKirvo(folder, nullptr, "screen CASE39 --jobs 1", Mpirun(3) + kill_rank_1);
  EXPECT_NE(run.status, 0) << run.err;
  EXPECT_NE(run.status, 124) << "timed out";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(folder / "CASE39_screen.csv"), "rank,antes\n");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"CASE39.EST", "CASE39_screen.csv"}));
}

struct Refused {
  const char* args;
  int status;
  const char* said;
};

// Each refusal, by a job of three processes, said once on standard error
// with its status and nothing on standard output; the help printed once.
void ExpectEachSaidOnce(const ScratchFolder& folder, std::span<const Refused> refused,
                        const char* help_args, const char* help_head) {
  for (const Refused& r : refused) {
    ProgramResult run = RunKirvo(folder, nullptr, r.args, Mpirun(3));
    EXPECT_EQ(run.status, r.status) << r.args << "\n" << run.err;
    EXPECT_EQ(Count(run.err, r.said), 1u) << r.args << "\n" << run.err;
    EXPECT_EQ(run.out, "") << r.args;
  }
  ProgramResult help = RunKirvo(folder, nullptr, help_args, Mpirun(3));
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(Count(help.out, help_head), 1u) << help.out;
}

// What process 0 refuses before the work (a missing case, a bad option) it
// says once; the workers end with it instead of waiting.
TEST_F(MpiScreen, ARefusalBeforeTheWorkIsSaidOnceAndEndsEveryProcess) {
  ScratchFolder folder;
  CopyExample(folder, "CASE39");
  const Refused refused[] = {
      {"screen NOHAY", 1, "NOHAY"},
      {"screen CASE39 --jobs 0", 3, "--jobs"},
      {"screen CASE39 --bus NINGUNA", 3, "el caso no tiene la barra NINGUNA"},
  };
  ExpectEachSaidOnce(folder, refused, "screen --help", "uso: kirvo screen");
}

// A network screening (the sparse engine) over the processes of a job.
namespace fs = std::filesystem;

const fs::path kMatpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";

// The files of writer whose names start with NAME_ (the outputs; the
// inputs are kept in a folder of their own).
std::vector<fs::path> OutputsOf(const ScratchFolder& writer, const std::string& name) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(writer.path())) {
    if (e.path().filename().string().starts_with(name + "_")) found.push_back(e.path());
  }
  return found;
}

// The outputs of kirvo screen ARGS run in writer: by one process (prefix
// empty) or by mpirun, process 0 in writer and the two workers in an
// empty folder of their own (as on hosts without the files), which they
// must leave empty.  The outputs of an earlier run are removed first.
Outputs ScreenNetwork(const ScratchFolder& writer, const std::string& name,
                      const std::string& args, bool in_a_job) {
  for (const fs::path& output : OutputsOf(writer, name)) fs::remove(output);
  std::string prefix;
  ScratchFolder elsewhere;
  if (in_a_job) {
    prefix = Mpirun(1) + "-wdir '" + writer.path().string() + "' '" KIRVO_BINARY "' screen " +
             args + " : -np 2 -wdir '" + elsewhere.path().string() + "' ";
  }
  ProgramResult run = RunKirvo(writer, nullptr, "screen " + args, prefix);
  EXPECT_EQ(elsewhere.Files(), std::set<std::string>{}) << args;
  Outputs outputs{run.status, run.out, run.err, ReadFile(writer / (name + "_screen.csv")),
                  ReadFile(writer / (name + "_screen.html"))};
  // The record of the command holds its words, which differ from run to run.
  for (const fs::path& output : OutputsOf(writer, name)) {
    const std::string file = output.filename().string();
    if (file != name + "_screen.csv" && file != name + "_screen.html" &&
        file != name + "_screen_command.txt") {
      outputs.others[file] = ReadFile(output);
    }
  }
  return outputs;
}

// The runs of one screening: --jobs 1, --jobs 4, and jobs of 3 processes
// of 1 and 2 threads, all the same bytes.
void ExpectSameBytesEverywhere(const ScratchFolder& writer, const std::string& name,
                               const std::string& args) {
  const Outputs one = ScreenNetwork(writer, name, args + " --jobs 1", false);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_NE(one.csv, "");
  struct Run {
    const char* what;
    Outputs outputs;
  };
  const Run runs[] = {
      {"--jobs 4", ScreenNetwork(writer, name, args + " --jobs 4", false)},
      {"3 processes of 1 thread", ScreenNetwork(writer, name, args, true)},
      {"3 processes of 2 threads", ScreenNetwork(writer, name, args + " --jobs 2", true)},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.outputs.status, 0) << r.outputs.err;
    EXPECT_EQ(r.outputs.err, "");
    EXPECT_EQ(r.outputs.out, one.out);
    EXPECT_EQ(r.outputs.csv, one.csv);
    EXPECT_EQ(r.outputs.html, one.html);
    EXPECT_EQ(r.outputs.others, one.others);
  }
}

// Every bus-branch pair of IEEE 39 (the openings that split it among
// them), the machines from a table in a folder only process 0 sees.
TEST_F(MpiScreen, ANetworkGivesTheSameBytesForAnyCountOfProcessesAndThreads) {
  ScratchFolder writer;
  fs::create_directory(writer / "red");
  fs::copy_file(kMatpower / "case39.m", writer / "red/case39.m");
  fs::copy_file(kMatpower / "case39_machines.csv", writer / "red/case39_machines.csv");
  const std::string args = "red/case39.m --machines red/case39_machines.csv --end 1";
  ExpectSameBytesEverywhere(writer, "case39", args);
  EXPECT_TRUE(fs::exists(writer / "case39_c21_critica.html")) << "no swing curves compared";
  const std::string csv = ReadFile(writer / "case39_screen.csv");
  EXPECT_NE(csv.find(",1,"), std::string::npos) << "no opening that splits the network";
  EXPECT_TRUE(Has(ReadFile(writer / ".kirvo-out"), "case39: 92 contingencias"));
}

// The other inputs a worker must be sent: MATPOWER's contingency table
// with a scan's every trial in the JSON, and a PSS/E network with its DYR
// file (when the shared data is there).
TEST_F(MpiScreen, ANetworksTablesAndMachineRecordsReachTheWorkers) {
  ScratchFolder writer;
  fs::create_directory(writer / "red");
  fs::copy_file(kMatpower / "case9.m", writer / "red/case9.m");
  fs::copy_file(kMatpower / "case9_machines.csv", writer / "red/case9_machines.csv");
  // The outage of branch 4 (5-6) and of generator 2.
  WriteFile(writer / "red/tabla.m",
            "function chgtab = t\n%\tlabel prob table row col chgtype newval\nchgtab = [\n"
            "\t1\t0\tCT_TBRCH\t4\tBR_STATUS\tCT_REP\t0;\n"
            "\t2\t0\tCT_TGEN\t2\tGEN_STATUS\tCT_REP\t0;\n];\n");
  {
    SCOPED_TRACE("contingency table");
    ExpectSameBytesEverywhere(writer, "case9",
                              "red/case9.m --machines red/case9_machines.csv --contab red/tabla.m "
                              "--end 1.5 --scan --json");
  }
  EXPECT_TRUE(Has(ReadFile(writer / ".kirvo-out"), "\"stable_intervals_s\":[["));
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  const fs::path data =
      given ? fs::path(given) : fs::path(KIRVO_SOURCE_DIR).parent_path() / "shared/data/psse";
  if (!fs::exists(data / "kundur-twoarea.raw") || !fs::exists(data / "kundur-twoarea.dyr")) {
    GTEST_SKIP() << "no " << (data / "kundur-twoarea.raw");
  }
  fs::copy_file(data / "kundur-twoarea.raw", writer / "red/kundur-twoarea.raw");
  fs::copy_file(data / "kundur-twoarea.dyr", writer / "red/kundur-twoarea.dyr");
  SCOPED_TRACE("PSS/E network and DYR file");
  ExpectSameBytesEverywhere(
      writer, "kundur-twoarea",
      "red/kundur-twoarea.raw --dyr red/kundur-twoarea.dyr --bus 7,8 --end 2");
}

// As for a case file: a worker killed midway fails the job, with nothing
// on standard output, the earlier CSV as it was and no page.
TEST_F(MpiScreen, AKilledWorkerFailsANetworksScreening) {
  ScratchFolder folder;
  fs::copy_file(kMatpower / "case39.m", folder / "case39.m");
  WriteFile(folder / "case39_screen.csv", "rank,antes\n");
  const std::string kill_rank_1 =
      "sh -c 'if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then (sleep 0.5; kill -9 $$) & fi; "
      "exec \"$0\" \"$@\"' ";
  // About ten seconds of work for the three processes.
  ProgramResult run = RunKirvo(folder, nullptr,
                               "screen case39.m --machines typical --end 3 --jobs 1",
                               Mpirun(3) + kill_rank_1);
  EXPECT_NE(run.status, 0) << run.err;
  EXPECT_NE(run.status, 124) << "timed out";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(folder / "case39_screen.csv"), "rank,antes\n");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"case39.m", "case39_screen.csv"}));
}

// What process 0 refuses in a network's screening it says once, and every
// process ends; so does its help.
TEST_F(MpiScreen, ARefusalOfANetworksScreeningIsSaidOnce) {
  ScratchFolder folder;
  fs::copy_file(kMatpower / "case39.m", folder / "case39.m");
  WriteFile(folder / "lista.txt", "16 16-99\n");
  const Refused refused[] = {
      {"screen nohay.m --machines typical", 1, "nohay.m"},
      {"screen case39.m --machines typical --bus 999", 3, "999"},
      {"screen case39.m --machines typical --list lista.txt", 1, "lista.txt:1:"},
  };
  ExpectEachSaidOnce(folder, refused, "screen case39.m --help", "uso: kirvo screen RED.m");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"case39.m", "lista.txt"}));
}

// The launchers' variables, and the refusal of a build without MPI.
TEST(LauncherProcesses, ReadFromTheLaunchersEnvironment) {
  struct Case {
    const char* ompi;
    const char* pmi;
    int processes;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0}, {"3", nullptr, 3}, {nullptr, "2", 2}, {"1", nullptr, 1},
      {"tres", nullptr, 0},  {"", "4", 4},      {"-2", nullptr, 0}, {"5x", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ompi ? c.ompi : "-") + " " + (c.pmi ? c.pmi : "-"));
    c.ompi ? ::setenv("OMPI_COMM_WORLD_SIZE", c.ompi, 1) : ::unsetenv("OMPI_COMM_WORLD_SIZE");
    c.pmi ? ::setenv("PMI_SIZE", c.pmi, 1) : ::unsetenv("PMI_SIZE");
    EXPECT_EQ(LauncherProcesses(), c.processes);
    if (c.processes > 1) {
      try {
        RefuseCopiesWithoutMpi(false);
        ADD_FAILURE() << "not refused";
      } catch (const UsageError& e) {
        EXPECT_TRUE(Has(e.what(), "uno de " + std::to_string(c.processes) + " procesos"))
            << e.what();
      }
    } else {
      EXPECT_NO_THROW(RefuseCopiesWithoutMpi(false));
    }
    EXPECT_NO_THROW(RefuseCopiesWithoutMpi(true));
  }
  ::unsetenv("OMPI_COMM_WORLD_SIZE");
  ::unsetenv("PMI_SIZE");
}

// A build without MPI started by a launcher refuses before reading
// anything (here the launcher's variable is set by hand).
TEST(LauncherProcesses, ABuildWithoutMpiRefusesToRunAsOneOfSeveralCopies) {
  if (BuiltWithMpi()) GTEST_SKIP() << "built with MPI";
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  std::filesystem::copy_file(kMatpower / "case9.m", folder / "case9.m");
  for (const char* args : {"screen UNAMAQ", "screen case9.m --machines typical"}) {
    ProgramResult run = RunKirvo(folder, nullptr, args, "OMPI_COMM_WORLD_SIZE=4 ");
    EXPECT_EQ(run.status, 3) << args;
    EXPECT_TRUE(Has(run.err, "se construyo sin MPI")) << args << run.err;
    EXPECT_EQ(run.out, "") << args;
  }
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"UNAMAQ.EST", "case9.m"}));
}

// Every other command, started as one of several processes, refuses
// before it reads or writes anything, in any build.
TEST(LauncherProcesses, OnlyTheScreeningRunsAsOneOfSeveralProcesses) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  for (const char* args : {"UNAMAQ", "cct UNAMAQ", "modes UNAMAQ", "plot UNAMAQ", "--version"}) {
    ProgramResult run = RunKirvo(folder, nullptr, args, "env PMI_SIZE=2 ");
    EXPECT_EQ(run.status, 3) << args;
    EXPECT_TRUE(Has(run.err, "uno de 2 procesos (mpirun): solo kirvo screen")) << args << run.err;
    EXPECT_EQ(run.out, "") << args;
  }
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"UNAMAQ.EST"}));
}

}  // namespace
}  // namespace kirvo::testing
