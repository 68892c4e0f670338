// End-to-end tests of `kirvo screen` on the bundled examples and two small
// fixtures: the contingency list, the ranking and its files, the list file,
// split networks, refused cases and bad options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"
#include "testing/records.h"

namespace kirvo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}


std::vector<std::string> Fields(const std::string& line) { return testing::CsvFields(line); }

// UNAMAQ with a third bus hanging from the infinite bus by a line, with no
// load and no machine: opening that line leaves a bus the network cannot
// solve for.
constexpr const char* kBranchCase =
    "RAMAL SIN CARGA\n"
    "PRUEBA DE RED DIVIDIDA\n"
    "      NB      NL     NTR      NG  F [HZ]\n"
    "       3       2       0       2   50.00\n"
    "BARRA          V      TH      PG      QG      PL      QL\n"
    "MAQUINA     1.00 15.6643    0.90 0.12380    0.00    0.00\n"
    "INFINITA    1.00    0.00-0.90000 0.12380    0.00    0.00\n"
    "RAMAL       1.00    0.00    0.00    0.00    0.00    0.00\n"
    "DESDE   HASTA          R       X       G       B\n"
    "MAQUINA INFINITA  0.0000  0.3000  0.0000  0.0000\n"
    "INFINITARAMAL     0.0000  0.1000  0.0000  0.0000\n"
    "DESDE   HASTA          R       X      N1      N2     PHI\n"
    "MAQUINA BARRA        XD'       H       D\n"
    "GEN     MAQUINA     0.20    5.00    0.00\n"
    "RED     INFINITA    0.0599999.99    0.00\n"
    " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA\n"
    "  0.0000  0.0010      50       1CN\n"
    "  0.0500  0.0010      50       1F3             MAQUINA\n"
    "  0.2500  0.0010      50       1EF             MAQUINA\n"
    "  1.5000                        FS\n";

// NUEVEBAR: 9 buses, 6 lines and 3 transformers: 18 link ends and 9 faults
// cleared without opening.
TEST(ScreenCommand, EveryBusAndLinkRankedInTheTableAndTheFiles) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "CRIBADO DE CONTINGENCIAS DEL CASO NUEVEBAR: 27 contingencias"));
  const std::string csv = ReadFile(folder / "NUEVEBAR_screen.csv");
  std::vector<std::string> lines = Lines(csv);
  ASSERT_EQ(lines.size(), 28u) << csv;
  EXPECT_EQ(lines[0],
            "rank,fault_bus,opened,verdict,critical_duration_s,stable_duration_s,"
            "unstable_duration_s,resolution_s,range_low_s,range_high_s,unstable_separation_deg,"
            "unstable_leading,unstable_lagging,isolates,narrowed,monotone,trials,"
            "energy_estimate_s,energy_duration_s,note");
  double previous = -1.0;
  int isolating = 0, without_opening = 0, estimated = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 20u) << lines[i];
    EXPECT_EQ(f[0], std::to_string(i));
    ASSERT_NE(f[3], "error") << lines[i];
    // Opening a machine's step-up transformer leaves the machine alone:
    // no post-fault equilibrium, so no energy estimate, and the note says why.
    if (f[13] == "1") {
      ++isolating;
      EXPECT_TRUE(Has(f[19], "aisla parte de la red")) << lines[i];
      EXPECT_TRUE(f[17].empty() && f[18].empty()) << lines[i];
      EXPECT_TRUE(Has(f[19], "sin estimacion por energia: el metodo de Newton no converge"))
          << lines[i];
    } else if (f[3] == "bracketed") {
      // The estimate is the fault time plus the estimated duration, and the
      // classical energy function comes within 0.05 s of the whole-step
      // answer on this system (0.04 s at most; see the README).
      ++estimated;
      ASSERT_FALSE(f[17].empty()) << lines[i];
      EXPECT_NEAR(std::stod(f[17]) - 0.1, std::stod(f[18]), 1e-12) << lines[i];
      EXPECT_NEAR(std::stod(f[18]), std::stod(f[4]), 0.05) << lines[i];
    }
    if (f[2].empty()) ++without_opening;
    const double critical = f[4].empty() ? 0.0 : std::stod(f[4]);
    EXPECT_GE(critical, previous) << lines[i];  // shortest first
    previous = critical;
    if (f[3] == "bracketed") {
      EXPECT_NEAR(std::stod(f[6]) - std::stod(f[5]), 0.01, 1e-9) << lines[i];
      EXPECT_GT(std::stod(f[10]), 180.0) << lines[i];
    }
  }
  EXPECT_EQ(isolating, 6);
  EXPECT_EQ(without_opening, 9);
  EXPECT_EQ(estimated, 21);
  // The table holds the same ranking, the bracket and the estimate beside
  // the answer.
  const std::vector<std::string> row = Fields(lines[7]);
  ASSERT_EQ(row[2], "BARRA_5-BARRA_7");
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.4f", std::stod(row[18]));
  EXPECT_TRUE(Has(run.out, "\n 7 BARRA_7 BARRA_5-BARRA_7    0.2000 0.2100  " + std::string(shown) +
                               " "))
      << run.out;
  const std::string page = ReadFile(folder / "NUEVEBAR_screen.html");
  EXPECT_TRUE(Has(page, "<table id=\"contingencias\">"));
  EXPECT_TRUE(Has(page, ">Estimacion por energia (s)</th>"));
  EXPECT_TRUE(Has(page, "<td class=\"num energia\" data-valor=\"" + std::string(shown) + "\">" +
                            std::string(shown) + "</td>")) << page;

  ProgramResult json = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 3 --json --bus BARRA_7");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(Has(json.out, "\"energy_estimate_s\":" + row[17] + ",\"energy_duration_s\":" + row[18] +
                                ",\"energy_note\":null"))
      << json.out;
  EXPECT_TRUE(Has(json.out, "\"energy_estimate_s\":null,\"energy_duration_s\":null,"
                            "\"energy_note\":\"el metodo de Newton no converge"))
      << json.out;
}

// Every bundled example screens as the README runs it, each contingency's
// search finishing; the largest ones at the bus of their own first fault.
TEST(ScreenCommand, ScreensEveryBundledExample) {
  struct Example {
    const char* name;
    const char* options;
    std::size_t contingencies;
  };
  const Example examples[] = {
      {"NUEVEBAR", "", 27},           {"DOSMAQ", "", 7},
      {"UNAMAQ", "", 4},              {"UNAMAQI", "", 4},
      {"CASE9", "", 27},              {"CASE39", "", 131},
      {"GRANDE", "--bus BAR40", 6},   {"MAXIMO", "--bus BAR04", 5},
      {"MAXIMO9", "--bus BAR08", 5},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    ScratchFolder folder;
    CopyExample(folder, e.name);
    ProgramResult run =
        RunKirvo(folder, nullptr, std::string("screen ") + e.name + " --jobs 4 " + e.options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, std::string(e.name) + ": " + std::to_string(e.contingencies) +
                                 " contingencias"))
        << run.out;
    const std::string csv = ReadFile(folder / (std::string(e.name) + "_screen.csv"));
    std::vector<std::string> lines = Lines(csv);
    ASSERT_EQ(lines.size(), e.contingencies + 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_NE(Fields(lines[i])[3], "error") << lines[i];
    }
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedScreen = true;
#else
constexpr bool kSanitizedScreen = false;
#endif

// A thousand jobs run on the machine's threads: within 4 GiB of address
// space (a thread's stack is 8 MiB of it), and the same bytes as one job.
TEST(ScreenCommand, ManyJobsAreRunOnAPoolOfTheMachinesThreads) {
  if (kSanitizedScreen) GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
  ScratchFolder folder;
  CopyExample(folder, "CASE39");
  ProgramResult one = RunKirvo(folder, nullptr, "screen CASE39 --jobs 1");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string csv = ReadFile(folder / "CASE39_screen.csv");
  // Past the largest int too: as many as the machine can use.
  for (const char* jobs : {"1000", "2147483648"}) {
    ProgramResult many = RunKirvo(folder, nullptr, std::string("screen CASE39 --jobs ") + jobs,
                                  "ulimit -v 4194304; ");
    EXPECT_EQ(many.status, 0) << jobs << ": " << many.err;
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(ReadFile(folder / "CASE39_screen.csv"), csv) << jobs;
  }
}

TEST(ScreenCommand, BusesChosenAndTheFaultWithoutOpeningLeftOut) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult some = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --bus=BARRA_7,BARRA_5");
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_TRUE(Has(some.out, ": 7 contingencias")) << some.out;
  ProgramResult closed = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --no-open");
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_TRUE(Has(closed.out, ": 18 contingencias")) << closed.out;
  // Every contingency opens a link.
  const std::vector<std::string> lines = Lines(ReadFile(folder / "NUEVEBAR_screen.csv"));
  ASSERT_EQ(lines.size(), 19u);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(Fields(lines[i])[2], "") << lines[i];
}

TEST(ScreenCommand, TakesTheContingenciesFromAListFile) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  WriteFile(folder / "lista.txt",
            "# fault bus, then the links to open\n"
            "BARRA_7 BARRA_5-BARRA_7\n"
            "\n"
            "BARRA_7   BARRA_7-BARRA_8 BARRA_5-BARRA_7\n"
            "BARRA_5\n");
  ProgramResult run = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --json --list lista.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"schema_version\":1,\"contingencies\":[", 0), 0u) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 3), "]}\n");
  for (const char* part : {"\"opened\":[\"BARRA_5-BARRA_7\"]",
                           "\"opened\":[\"BARRA_7-BARRA_8\",\"BARRA_5-BARRA_7\"]",
                           "\"fault_bus\":\"BARRA_5\",\"opened\":[]", "\"critical_duration_s\":0.2,"}) {
    EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);  // three objects
  // The same contingency as the automatic list gives the same answer.
  ProgramResult automatic = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --json --bus BARRA_7");
  EXPECT_TRUE(Has(automatic.out,
                  "{\"fault_bus\":\"BARRA_7\",\"opened\":[\"BARRA_5-BARRA_7\"],\"fault_time_s\":0.1,"
                  "\"critical_duration_s\":0.2,"))
      << automatic.out;

  struct Bad {
    const char* list;
    const char* named;
  };
  // A line the case cannot take is an input failure at that line.
  const Bad bad[] = {
      {"BARRA_7 BARRA_5-BARRA_7\nNINGUNA\n",
       "kirvo: file 'mala.txt', line 2\nkirvo: el caso no tiene la barra NINGUNA\n"},
      {"BARRA_7 BARRA_5-BARRA_9\n",
       "kirvo: file 'mala.txt', line 1\n"
       "kirvo: el caso no tiene un enlace BARRA_5-BARRA_9 (se escribe DESDE-HASTA)\n"},
      {"# enlaces\n\nBARRA_7 BARRA_5\n",
       "kirvo: file 'mala.txt', line 3\n"
       "kirvo: el caso no tiene un enlace BARRA_5 (se escribe DESDE-HASTA)\n"},
  };
  for (const Bad& b : bad) {
    WriteFile(folder / "mala.txt", b.list);
    ProgramResult refused = RunKirvo(folder, nullptr, "screen NUEVEBAR --list mala.txt");
    EXPECT_EQ(refused.status, 1) << b.list;
    EXPECT_EQ(refused.err, b.named);
    EXPECT_EQ(refused.out, "");
  }
  ProgramResult missing = RunKirvo(folder, nullptr, "screen NUEVEBAR --list nohay.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.err, "nohay.txt")) << missing.err;
}

// A split network is screened and said to be split, whether the machines
// fall apart (UNAMAQ's only line) or a bus is left that the network cannot
// solve for (the study refuses its reduction).
TEST(ScreenCommand, SplitNetworksAreScreenedAndMarked) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  WriteFile(folder / "RAMAL.EST", kBranchCase);
  ProgramResult one = RunKirvo(folder, nullptr, "screen UNAMAQ --jobs 1");
  ASSERT_EQ(one.status, 0) << one.out << one.err;
  EXPECT_TRUE(Has(one.out, "MAQUINA-INFINITA inestable 0.0000       - 1731.9 GEN-RED 1,2,3\n"))
      << one.out;
  EXPECT_TRUE(Has(one.out, "\n   1  aisla parte de la red\n   2  inestable aun con el despeje "
                           "inmediato\n"))
      << one.out;
  ProgramResult branch = RunKirvo(folder, nullptr, "screen RAMAL --jobs 1 --bus INFINITA");
  ASSERT_EQ(branch.status, 0) << branch.out << branch.err;
  const std::string csv = ReadFile(folder / "RAMAL_screen.csv");
  std::vector<std::string> lines = Lines(csv);
  ASSERT_EQ(lines.size(), 4u) << csv;
  EXPECT_EQ(Fields(lines[1])[2], "MAQUINA-INFINITA");
  EXPECT_EQ(Fields(lines[1])[3], "unstable_at_once");
  EXPECT_EQ(Fields(lines[2])[3], "bracketed");
  std::vector<std::string> split = Fields(lines[3]);  // errors rank last
  EXPECT_EQ(split[2], "INFINITA-RAMAL");
  EXPECT_EQ(split[3], "error");
  EXPECT_EQ(split[13], "1");
  EXPECT_TRUE(Has(split[19], "aisla parte de la red; el caso no puede simularse: REDUCCION DE "
                             "KRON: PIVOTE NULO"))
      << csv;
}

TEST(ScreenCommand, RefusedCasesAndBadOptions) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  std::string text = ReadFile(ExamplesFolder() / "UNAMAQ.EST");
  text.replace(text.find("  0.0500  0.0010"), 16, "  0.0500  0.0000");  // a zero step
  WriteFile(folder / "CERO.EST", text);
  ProgramResult refused = RunKirvo(folder, nullptr, "screen CERO");
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Has(refused.err, "el caso no puede simularse")) << refused.err;

  struct Bad {
    const char* args;
    const char* named;
  };
  const Bad bad[] = {
      {"screen NUEVEBAR --jobs 0", "--jobs"},
      {"screen NUEVEBAR --jobs=dos", "--jobs"},
      {"screen NUEVEBAR --target -1", "--target"},
      {"screen NUEVEBAR --bus NINGUNA", "el caso no tiene la barra NINGUNA"},
      {"screen NUEVEBAR --bus BARRA_7,", "--bus"},
      {"screen NUEVEBAR --fault-time 4", "posterior a la falla"},
      {"screen NUEVEBAR --step 0.00005", "--step"},
      {"screen NUEVEBAR --tolerance 3", "mayor que el rango de duraciones de la falla (2.9000 s)"},
      {"screen NUEVEBAR --tolerance=inf", "--tolerance"},
      {"screen NUEVEBAR --end", "--end"},
      {"screen NUEVEBAR --list x --no-open", "--list"},
      {"screen NUEVEBAR --abrir X", "--abrir"},
      {"screen", "falta el nombre del caso"},
  };
  for (const Bad& b : bad) {
    ProgramResult run = RunKirvo(folder, nullptr, b.args);
    EXPECT_EQ(run.status, 3) << b.args << "\n" << run.err;
    EXPECT_TRUE(Has(run.err, b.named)) << b.args << "\n" << run.err;
  }
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"CERO.EST", "NUEVEBAR.EST"}));
}

// The WSCC 9-bus system faulted at B6 and cleared by opening B6-B7 is stable
// up to 235 steps of 1 ms, unstable at 236 and 237, stable again at 238 and
// unstable from 239 on (the second swing just reaches 180 degrees or not;
// tools/contingency_clearing.py's RK4 puts the first edge one step earlier,
// at 234/235, and finds no second interval).  Bisection lands on the later
// edge and says that it did not look; the scan finds the first edge and
// notes the second interval.
TEST(ScreenCommand, TheScanFindsTheFirstEdgeOfANonMonotoneContingency) {
  ScratchFolder folder;
  CopyExample(folder, "CASE9");
  WriteFile(folder / "b6.txt", "B6 B6-B7\n");
  ProgramResult bisected = RunKirvo(folder, nullptr, "screen CASE9 --jobs 1 --list b6.txt");
  ASSERT_EQ(bisected.status, 0) << bisected.err;
  EXPECT_TRUE(Has(bisected.out, "B6     B6-B7   0.2380  0.2390")) << bisected.out;
  EXPECT_TRUE(Has(bisected.out, "monotonia: no verificada (--scan prueba todas las duraciones"))
      << bisected.out;
  EXPECT_TRUE(Has(ReadFile(folder / "CASE9_screen.html"), "monotonia: no verificada"));

  ProgramResult scanned = RunKirvo(folder, nullptr, "screen CASE9 --jobs 1 --list b6.txt --scan");
  ASSERT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_TRUE(Has(scanned.out, "B6     B6-B7   0.2350  0.2360")) << scanned.out;
  EXPECT_TRUE(Has(scanned.out, "estabilidad no monotona en la duracion")) << scanned.out;
  EXPECT_FALSE(Has(scanned.out, "monotonia: no verificada")) << scanned.out;
  std::vector<std::string> row = Fields(Lines(ReadFile(folder / "CASE9_screen.csv"))[1]);
  EXPECT_EQ(row[15], "0");  // monotone
  ProgramResult json = RunKirvo(folder, nullptr, "screen CASE9 --jobs 1 --list b6.txt --scan --json");
  EXPECT_TRUE(Has(json.out, "\"monotone\":false")) << json.out;
  EXPECT_TRUE(Has(json.out, "\"stable_intervals_s\":[[0,0.235],[0.238,0.238]]"))
      << json.out;
}

// A file that cannot be written (here a folder of its name) is named with
// status 1; the other file and the table are still written.
TEST(ScreenCommand, AFileThatCannotBeWrittenIsNamedAndTheRestIsWritten) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  std::filesystem::create_directory(folder / "UNAMAQ_screen.csv");
  ProgramResult run = RunKirvo(folder, nullptr, "screen UNAMAQ --jobs 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, "kirvo: file 'UNAMAQ_screen.csv'\nkirvo: Cannot write file")) << run.err;
  EXPECT_TRUE(Has(run.out, "CRIBADO DE CONTINGENCIAS DEL CASO UNAMAQ: 4 contingencias")) << run.out;
  EXPECT_TRUE(Has(ReadFile(folder / "UNAMAQ_screen.html"), "</html>"));
}

// In steps of 0.1 ms a post-fault period of 4.95 s would take 49500 steps,
// over the 16-bit limit: the screening ends sooner and says so, instead of
// building cases the study refuses.
TEST(ScreenCommand, EndsSoonerThanAPeriodTheStudyWouldRefuse) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  ProgramResult run = RunKirvo(
      folder, nullptr, "screen UNAMAQ --jobs 1 --bus MAQUINA --no-open --step 0.0001 --end 5");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "nota: la simulacion termina a los 3.3267 s para que el periodo "
                           "posterior a la\n     falla no supere 32767 pasos"))
      << run.out;
  EXPECT_FALSE(Has(run.out, "error")) << run.out;
  EXPECT_TRUE(Has(ReadFile(folder / "UNAMAQ_screen.html"), "la simulacion termina a los 3.3267 s"));
}

// The contingencies are shared out among the threads, but each result goes
// to its place in the list: the same bytes whatever the number of jobs.
TEST(ScreenCommand, TheOutputDoesNotDependOnTheNumberOfJobs) {
  ScratchFolder one, four;
  CopyExample(one, "NUEVEBAR");
  CopyExample(four, "NUEVEBAR");
  ProgramResult serial = RunKirvo(one, nullptr, "screen NUEVEBAR --jobs 1");
  ProgramResult parallel = RunKirvo(four, nullptr, "screen NUEVEBAR --jobs 4");
  ASSERT_EQ(serial.status, 0) << serial.err;
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  EXPECT_EQ(serial.out, parallel.out);
  for (const char* file : {"NUEVEBAR_screen.csv", "NUEVEBAR_screen.html"}) {
    EXPECT_EQ(ReadFile(one / file), ReadFile(four / file)) << file;
  }
  ProgramResult json1 = RunKirvo(one, nullptr, "screen NUEVEBAR --jobs 1 --json --scan --bus BARRA_7");
  ProgramResult json4 = RunKirvo(four, nullptr, "screen NUEVEBAR --jobs 4 --json --scan --bus BARRA_7");
  EXPECT_EQ(json1.out, json4.out);
}

// Progress goes to standard error only when it is a terminal: the child's
// standard error is a pseudo-terminal here, a file in every other test.
TEST(ScreenCommand, ShowsProgressOnATerminalOnly) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult piped = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 2");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // A machine without pseudo-terminals (a chroot without /dev/pts) cannot
  // show what a terminal would.
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const pid_t pid = StartKirvo(folder, {"screen", "NUEVEBAR", "--jobs", "2"}, -1, -1, terminal);
  ::close(terminal);
  std::string shown;
  char buffer[4096];
  ssize_t n;
  // Read until the child's end closes the terminal (EIO).
  while ((n = ::read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, n);
  ::close(master);
  ASSERT_EQ(WaitKirvo(pid), 0) << shown;
  // The count, the rate and the time left; at the end, no time left.
  EXPECT_TRUE(Has(shown, "\r contingencia 1 de 27, ")) << shown;
  EXPECT_TRUE(Has(shown, " por s, quedan ")) << shown;
  EXPECT_TRUE(Has(shown, "\r contingencia 27 de 27, ")) << shown;
  EXPECT_FALSE(Has(shown, "27 de 27, quedan")) << shown;
  EXPECT_EQ(shown.back(), '\r');  // the line cleared at the end
  // Standard output is the same with or without a terminal beside it.
  EXPECT_EQ(ReadFile(folder / ".kirvo-out"), piped.out);
}

}  // namespace
}  // namespace kirvo::testing
