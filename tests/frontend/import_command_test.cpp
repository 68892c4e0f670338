// `kirvo import` end to end: the built program imports the shipped MATPOWER
// cases and the study runs what it wrote; bad input ends with its message
// and status and leaves no case file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/json_value.h"
#include "frontend/nota2_table.h"
#include "frontend/program_run.h"
#include "importer/matpower_reader.h"
#include "importer/matpower_fixture.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// The path comes from the build as a macro. The constants below are initialised from this one, in
// order of definition, so it has to stay above them.
const fs::path kSource(KIRVO_SOURCE_DIR);
// Ends in a slash because the file names are appended to it as plain text inside the quoted
// arguments.
const std::string kMatpower = (kSource / "examples" / "matpower").string() + "/";

// The commands that wrote the shipped case files (examples/matpower/README.md
// and tests/data/case39/README.md).
struct Shipped {
  // The name is what -o receives in the arguments, without the .EST that the import adds; file is
  // the shipped copy to compare with.
  std::string name, arguments;
  fs::path file;
};
// Tests pick these by index: 0 is CASE9, 1 is CASE39 and 2 is CASE39F, the same fault as CASE39
// with 0.1 ms steps and an end at 1 s. A new entry belongs at the end.
const Shipped kShipped[] = {
    {"CASE9",
     "import '" + kMatpower + "case9.m' --machines '" + kMatpower +
         "case9_machines.csv' --fault 8 --fault-time 0.1 --clear 0.183 --open 8-9 --end 2 -o CASE9",
     kSource / "examples" / "CASE9.EST"},
    {"CASE39",
     "import '" + kMatpower + "case39.m' --machines '" + kMatpower +
         "case39_machines.csv' --fault 16 --clear 0.2 --open 16-17 --end 3 -o CASE39",
     kSource / "examples" / "CASE39.EST"},
    {"CASE39F",
     "import '" + kMatpower + "case39.m' --machines '" + kMatpower +
         "case39_machines.csv' --fault 16 --clear 0.2 --open 16-17 --end 1 --step 0.0001 "
         "-o CASE39F",
     kSource / "tests" / "data" / "case39" / "CASE39F.EST"},
};

// Imports a shipped case into folder and checks it is the shipped file.
void ImportShipped(const ScratchFolder& folder, const Shipped& s) {
  // The function returns void because the ASSERT macros need it. A failed ASSERT leaves only this
  // function; the calling test goes on, already marked as failed.
  const ProgramResult r = RunKirvo(folder, nullptr, s.arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("  escrito " + s.name + ".EST\n"), std::string::npos) << r.out;
  // The comparison is byte for byte, so a change in number format or line ends fails as well as a
  // change of value. An intended change of the writer means writing the shipped files again with
  // these commands.
  ASSERT_EQ(ReadFile(folder / (s.name + ".EST")), ReadFile(s.file)) << s.name;
}

// Splits at LF and drops a CR before it, so column positions and whole-line comparisons do not
// depend on the line ends. A final LF gives no extra empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Reads the 8-column field that starts at the 0-based column from. Text that is not a number gives
// 0, as strtod does, so a blank field is not reported as an error.
double Field(const std::string& line, std::size_t from) {
  return std::strtod(TrimmedField(line, from, 8).c_str(), nullptr);
}

// The accelerations of the first period (CN from 0 to the fault at 0.1 s,
// 101 steps of 1 ms) print as zero for each of the ng machines.
void ExpectFirstPeriodAtRest(const fs::path& accelerations, int ng) {
  const std::vector<std::string> rows = Lines(ReadFile(accelerations));
  // Two heading lines and 101 steps are indexed below, up to row 102, so a shorter file stops
  // here.
  ASSERT_GT(rows.size(), 2u + 101u);
  for (std::size_t r = 2; r < 2 + 101; ++r) {
    // The values are read as text, not as numbers: what is checked is the printed zero, and
    // rounding a tiny negative acceleration may print it with a minus sign.
    std::istringstream values(rows[r]);
    std::string time, value;
    values >> time;
    int machines = 0;
    while (values >> value) {
      EXPECT_TRUE(value == "0.000" || value == "-0.000")
          << accelerations.filename() << " t = " << time << ": " << value;
      ++machines;
    }
    // Without the count, a row that holds only its time would pass with nothing compared.
    ASSERT_EQ(machines, ng) << rows[r];
  }
}

TEST(ImportCommand, TheShippedCaseFilesAreWhatTheirCommandsWrite) {
  for (const Shipped& s : kShipped) {
    ScratchFolder folder;
    ImportShipped(folder, s);
    // The case file must be the only thing written: no report, no result and no temporary file.
    EXPECT_EQ(folder.Files(), std::set<std::string>{s.name + ".EST"}) << s.name;
  }
}

// The buses of --fault and --open by the names the case file gives them.
TEST(ImportCommand, BusesMayBeGivenByTheirCaseFileNames) {
  // The command of CASE9 with B8 and B8-B9 in place of 8 and 8-9. The output must equal the same
  // shipped file, so both spellings have to resolve to the same buses.
  ScratchFolder folder;
  ImportShipped(folder, {"CASE9",
                         "import '" + kMatpower + "case9.m' --machines '" + kMatpower +
                             "case9_machines.csv' --fault B8 --fault-time 0.1 --clear 0.183 "
                             "--open B8-B9 --end 2 -o CASE9",
                         kSource / "examples" / "CASE9.EST"});
}

TEST(ImportCommand, Case39LoadFlowAgreesWithTheSolutionStoredInTheMatpowerFile) {
  // The reference is parsed from the MATPOWER file itself, while the values under test come from
  // the shipped case file, which ImportShipped elsewhere ties to the importer.
  const MatpowerCase mpc = ReadMatpowerCase(ReadFile(kMatpower + "case39.m"), "case39.m");
  std::map<std::string, std::pair<double, double>> stored;  // by bus name: VM, VA
  for (const MatpowerRow& row : mpc.bus.rows) {
    // The bus number is held as a double; without the cast to long, to_string would give
    // "39.000000" and not the "39" of B39. Columns 7 and 8, counted from 0, are the voltage
    // magnitude and the angle in degrees.
    stored["B" + std::to_string(static_cast<long>(row.values[0]))] = {row.values[7], row.values[8]};
  }
  const std::vector<std::string> lines = Lines(ReadFile(kSource / "examples" / "CASE39.EST"));
  ASSERT_GT(lines.size(), 44u);
  int compared = 0;
  for (std::size_t i = 5; i < 5 + 39; ++i) {
    const std::string name = TrimmedField(lines[i], 0, 8);
    // Stops on an unknown name, because stored[name] would otherwise insert a pair of zeros and
    // compare with that.
    ASSERT_TRUE(stored.count(name)) << lines[i];
    EXPECT_NEAR(Field(lines[i], 8), stored[name].first, 1e-4) << name;
    EXPECT_NEAR(Field(lines[i], 16), stored[name].second, 0.01) << name;
    // The expected values of this bus are written out, so one comparison does not depend on which
    // columns were taken from the MATPOWER rows above.
    if (name == "B39") {
      EXPECT_NEAR(Field(lines[i], 8), 1.0300, 1e-4);
      EXPECT_NEAR(Field(lines[i], 16), -14.535, 0.01);
    }
    ++compared;
  }
  EXPECT_EQ(compared, 39);
}

// The study run on an imported case starts in equilibrium: NOTA 2 gives
// every machine the PG of its bus, and the accelerations of the first
// period print as zero.
TEST(ImportCommand, ImportedCasesStartInEquilibrium) {
  // CASE39F is left out: the check of the first period counts 101 steps of 1 ms, and that case
  // runs at 0.1 ms.
  for (const Shipped& s : {kShipped[0], kShipped[1]}) {
    ScratchFolder folder;
    ImportShipped(folder, s);
    const ProgramResult run = RunKirvo(folder, nullptr, s.name);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const CaseSummary c = SummariseCase(ReadFile(folder / (s.name + ".EST")));
    const std::vector<GeneratedPower> table = NotaTwoTable(ReadFile(folder / (s.name + ".SAL")));
    // The sizes must agree before the loop indexes the table by the machine count of the case
    // file.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(c.ng)) << s.name;
    for (int k = 0; k < c.ng; ++k) {
      // The tolerance is half a unit of the fourth decimal, the rounding of a value printed with
      // four, plus a margin for binary arithmetic. Machines are matched by position, so the table
      // must keep the order of the case file.
      EXPECT_NEAR(table[k].active, c.generator_pg[k], 0.5e-4 + 1e-9) << s.name << " " << k + 1;
    }
    ExpectFirstPeriodAtRest(folder / (s.name + "_a.ADF"), c.ng);
  }
}

// Anderson & Fouad, Example 2.6: the prefault network of the WSCC system
// reduced to the internal nodes of its three machines.
TEST(ImportCommand, Wscc9PrefaultReducedMatrixIsAndersonAndFouads) {
  // Admittances as real and imaginary parts. The matrix is symmetric, so each value off the
  // diagonal stands twice.
  const std::complex<double> expected[3][3] = {
      {{0.846, -2.988}, {0.287, 1.513}, {0.210, 1.226}},
      {{0.287, 1.513}, {0.420, -2.724}, {0.213, 1.088}},
      {{0.210, 1.226}, {0.213, 1.088}, {0.277, -2.368}},
  };
  ScratchFolder folder;
  ImportShipped(folder, kShipped[0]);
  ASSERT_EQ(RunKirvo(folder, nullptr, "CASE9").status, 0);
  const std::string report = ReadFile(folder / "CASE9.SAL");
  // The heading is printed with spaced letters. The first match is used, which must be the matrix
  // of the prefault network; the line offsets below count from this heading.
  const std::size_t at = report.find("R E D U C I D A");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> lines = Lines(report.substr(at));
  // The title, its second line, the rule, an empty line, names, numbers and
  // an empty line; then a real row, an imaginary row and an empty line per
  // machine.
  for (int i = 0; i < 3; ++i) {
    const std::string& re = lines[7 + 3 * i];
    const std::string& im = lines[8 + 3 * i];
    for (int j = 0; j < 3; ++j) {
      // Numbers stand 9 columns apart after 4 columns of label, and 8 of the 9 are read: j = 2
      // takes columns 22 to 29, counted from 0.
      const double got_re = std::strtod(re.substr(4 + 9 * j, 8).c_str(), nullptr);
      const double got_im = std::strtod(im.substr(4 + 9 * j, 8).c_str(), nullptr);
      // Three decimals of the reference against four printed ones.
      EXPECT_NEAR(got_re, expected[i][j].real(), 0.5e-3 + 0.5e-4) << i + 1 << "," << j + 1;
      EXPECT_NEAR(got_im, expected[i][j].imag(), 0.5e-3 + 0.5e-4) << i + 1 << "," << j + 1;
    }
  }
}

// The fault at bus 16 cleared by opening 16-17, at 0.1 ms steps, against
// tools/swing.py's integration of the same case file (tests/data/case39).
TEST(ImportCommand, Case39FaultSwingFollowsTheIndependentIntegration) {
  ScratchFolder folder;
  ImportShipped(folder, kShipped[2]);
  ASSERT_EQ(RunKirvo(folder, nullptr, "CASE39F").status, 0);
  // Keyed by whole milliseconds so that the lookup is exact; times held as doubles could differ in
  // their last bit.
  std::map<long, std::vector<double>> reference;  // by time in ms
  for (const std::string& line : Lines(ReadFile(kSource / "tests/data/case39/swing.txt"))) {
    // Empty lines and those starting with # hold no data, and row[0] below needs at least one
    // number.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream values(line);
    std::vector<double> row;
    for (double v; values >> v;) row.push_back(v);
    // Rounded and not truncated: a product such as 0.29 * 1000 can fall just under the whole
    // number. The row keeps its time at index 0 and the machine angles from index 1.
    reference[std::lround(row[0] * 1000)] = row;
  }
  ASSERT_GE(reference.size(), 101u);
  // Row n of the result file is step n of 0.1 ms (the printed times have
  // three decimals only): periods of 1001, 1001, 0 and 8001 steps.
  const std::vector<std::string> rows = Lines(ReadFile(folder / "CASE39F_d.ADF"));
  // Two heading lines and 1001 + 1001 + 0 + 8001 rows. The exact count matters because time is
  // derived from the row number below.
  ASSERT_EQ(rows.size(), 2u + 10003u);
  int compared = 0;
  // Every hundredth step is 10 ms, and n / 10 is the time in ms: n = 1500 is 150 ms. The last n is
  // 10000, at 1 s, which makes the 101 comparisons counted at the end.
  for (std::size_t n = 0; n < 10003; n += 100) {
    const auto ref = reference.find(static_cast<long>(n / 10));
    ASSERT_NE(ref, reference.end()) << n;
    std::istringstream values(rows[2 + n]);
    double time = 0;
    values >> time;
    // Ties the row number to the printed time, so that a shifted row cannot be compared with the
    // wrong instant. Half a millisecond is the rounding of three decimals.
    EXPECT_NEAR(time, static_cast<double>(n) * 1e-4, 0.5e-3);
    for (std::size_t m = 1; m < ref->second.size(); ++m) {
      double angle = 0;
      // A row with fewer angles than the reference stops the test instead of comparing a leftover
      // value.
      ASSERT_TRUE(values >> angle);
      EXPECT_NEAR(angle, ref->second[m], 0.1) << "machine " << m << " at t = " << n * 1e-4;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 101);
}

// A case with two generators on one bus, a phase shifter with charging and a
// bus shunt: written, read by the study, and still in equilibrium.
TEST(ImportCommand, CombinedMachinesAndPhaseShiftersStartInEquilibriumToo) {
  SmallCase c;
  // A second generator of 40 MW at bus 2, which the import has to merge with the one already
  // there; the 1.2 expected further down is the sum of both.
  c.gen.push_back("2 40 0 100 -100 1.02 100 1 250 10;");
  // Charging of 0.1, a ratio of 1.02 and a shift of 3.5 degrees on a single branch, so the written
  // network must represent the three together to start at rest.
  c.branch[3] = "1 4 0.002 0.0586 0.1 250 250 250 1.02 3.5 1 -360 360;";
  // Bus 2 has two rows, one for each of its generators, with different H and xd, so the
  // combination has something to sum and to put in parallel.
  c.machines = "bus,H,xd,D\n1,10,0.1,0\n2,5,0.2,0\n2,3,0.3,0\n";
  ScratchFolder folder;
  WriteFile(folder / "small.m", c.Text());
  WriteFile(folder / "maq.csv", c.machines);
  const ProgramResult r =
      RunKirvo(folder, nullptr, "import small.m --machines maq.csv --fault 3 --clear 0.15");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  barra 2: 2 generadores combinados en una maquina equivalente G2 "
                       "(H sumadas, Xd' en paralelo, D sumadas)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  barras 4, maquinas 2, enlaces 4 (3 lineas, 1 transformadores)\n"),
            std::string::npos)
      << r.out;
  // No -o is given, so the name comes from small.m in capitals. The run below needs the file,
  // hence the ASSERT.
  ASSERT_TRUE(fs::exists(folder / "SMALL.EST"));
  const ProgramResult run = RunKirvo(folder, nullptr, "SMALL");
  ASSERT_EQ(run.status, 0) << run.out;
  const CaseSummary s = SummariseCase(ReadFile(folder / "SMALL.EST"));
  const std::vector<GeneratedPower> table = NotaTwoTable(ReadFile(folder / "SMALL.SAL"));
  ASSERT_EQ(table.size(), 2u);
  // Checks the sum in the written file itself. The loop after it only compares the study with that
  // file, so a wrong sum would agree with itself there.
  EXPECT_NEAR(s.generator_pg[1], 1.2, 1e-12);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(table[k].active, s.generator_pg[k], 0.5e-4 + 1e-9);
  ExpectFirstPeriodAtRest(folder / "SMALL_a.ADF", 2);
}

TEST(ImportCommand, HoldsReactiveLimitsOnlyWithTheirOptionAndSaysWhere) {
  SmallCase c;
  c.gen[1] = "2 80 0 5 -5 1.06 100 1 250 10;";  // absorbs more than its 5 MVAr at 1.06 pu
  ScratchFolder folder;
  WriteFile(folder / "small.m", c.Text());
  WriteFile(folder / "maq.csv", c.machines);
  // One message serves both runs: it must be absent without the option, which shows that limits
  // are not applied silently, and present with it.
  const std::string held = "  barra 2: generacion reactiva fijada en su limite\n";
  const ProgramResult free = RunKirvo(folder, nullptr, "import small.m --machines maq.csv");
  ASSERT_EQ(free.status, 0) << free.err;
  EXPECT_EQ(free.out.find(held), std::string::npos) << free.out;
  const ProgramResult limited =
      RunKirvo(folder, nullptr, "import small.m --machines maq.csv --enforce-q-limits -o LIM");
  ASSERT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.out.find(held), std::string::npos) << limited.out;
  // The written QG of bus 2 is its QMIN, to the rounding of the written voltages.
  const std::vector<std::string> lines = Lines(ReadFile(folder / "LIM.EST"));
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[6].substr(0, 8), "B2      ");
  // The field at column 32 is QG in per unit: the limit of -5 MVAr is -0.05.
  EXPECT_NEAR(Field(lines[6], 32), -0.05, 1e-5) << lines[6];
}

TEST(ImportCommand, BadInputEndsWithItsMessageAndStatusAndWritesNoCaseFile) {
  SmallCase good;
  // Copies the good case and replaces one bus row, so each failure has a single cause and the good
  // case stays unchanged for the other rows.
  auto bus = [&](int i, const std::string& row) {
    SmallCase c = good;
    c.bus[static_cast<std::size_t>(i)] = row;
    return c;
  };
  // A closed ring of n buses with generators and machine rows for the first g. Bus 1 is the
  // reference, and i % n + 1 joins the last bus back to it: in a ring of 25, bus 25 connects to
  // bus 1. With 20 machines the input is well formed and only the capacity is exceeded.
  auto ring = [](int n, int g) {
    SmallCase c;
    c.bus.clear();
    c.gen.clear();
    c.branch.clear();
    c.machines = "bus,H,xd,D\n";
    for (int i = 1; i <= n; ++i) {
      c.bus.push_back(std::to_string(i) + (i == 1 ? " 3" : " 2") + " 10 2 0 0 1 1 0 230 1 1.1 0.9;");
      c.branch.push_back(std::to_string(i) + " " + std::to_string(i % n + 1) +
                         " 0.01 0.1 0 0 0 0 0 0 1 -360 360;");
      if (i <= g) {
        c.gen.push_back(std::to_string(i) + " 10 0 300 -300 1 100 1 250 10;");
        c.machines += std::to_string(i) + ",5,0.2,0\n";
      }
    }
    return c;
  };
  SmallCase heavy = good;
  // A load of 4000 MW that this small network cannot carry, so the iterations run out at their
  // limit of 30 without meeting a singular matrix.
  heavy.bus[3] = "4 1 4000 20 0 5 1 1 0 230 1 1.1 0.9;";
  // Bus 4 hangs on two lines whose reactances cancel: no voltage fixes its power.
  SmallCase cancelled = good;
  cancelled.branch[2] = "3 4 0 0.092 0 250 250 250 0 0 1 -360 360;";
  cancelled.branch[3] = "3 4 0 -0.092 0 250 250 250 0 0 1 -360 360;";
  SmallCase bad_machine = good;
  // The x stands in the third line of the table at its fifth character, the 3:5 of the expected
  // message.
  bad_machine.machines = "bus,H,xd,D\n1,10,0.1,0\n2,5,x,0\n";
  const struct {
    const char* what;
    SmallCase c;
    // Appended directly after "-o OTRO", so a text that is not empty begins with a blank.
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"not a case", [] { SmallCase c; c.head = "x = 1;\n"; c.bus.clear(); c.gen.clear(); c.branch.clear(); return c; }(),
       "", 1, "small.m: no es un caso MATPOWER"},
      {"bad number", bus(1, "2 2 0 0 0 0 1 1.0.2 0 230 1 1.1 0.9;"), "", 1,
       "small.m:7:16: '1.0.2' no es un numero"},
      {"undefined bus", [&] { SmallCase c = good; c.gen[1] = "7 80 0 300 -300 1.02 100 1 250 10;"; return c; }(),
       "", 1, "small.m:13: GEN_BUS: la barra 7 no esta definida"},
      {"bad machine cell", bad_machine, "", 1, "maq.csv:3:5: columna xd: 'x' no es un numero finito"},
      {"no convergence", heavy, "", 1, "small.m: el flujo de carga no converge: 30 iteraciones"},
      {"singular Jacobian", cancelled, "", 1,
       "small.m: el flujo de carga no converge: la matriz jacobiana es singular en la iteracion 1"},
      {"twenty machines", ring(25, 20), "", 2, "20 maquinas"},
      {"fault bus not in the case", good, " --fault 12", 3, "--fault 12: no hay barra"},
      {"open a branch that is not there", good, " --fault 3 --clear 0.2 --open 2-4", 3,
       "--open 2-4: no hay (otra) rama"},
      {"open without clearing", good, " --fault 3 --open 1-3", 3, "--open sin --clear"},
      {"clearing before the fault", good, " --fault 3 --fault-time 0.3 --clear 0.2", 3,
       "--clear debe estar entre --fault-time y --end"},
      {"too many periods", good, " --fault 3 --clear 0.2 --open 1-3,2-3,3-4,1-4,1-3,1-3,1-3", 2,
       "11 eventos"},
      {"period too long", good, " --end 40", 3, "supera los 32767 pasos"},
  };
  for (const auto& k : cases) {
    ScratchFolder folder;
    WriteFile(folder / "small.m", k.c.Text());
    WriteFile(folder / "maq.csv", k.c.machines);
    // An older case file under the output name. The import has to fail before replacing it, and
    // the checks below compare its contents and not just its presence.
    WriteFile(folder / "OTRO.EST", "el caso anterior\n");
    const ProgramResult r =
        RunKirvo(folder, nullptr, "import small.m --machines maq.csv -o OTRO" + k.arguments);
    EXPECT_EQ(r.status, k.status) << k.what << ": " << r.err;
    // rfind with position 0 matches only at the start, so the message must begin with the
    // command's name.
    EXPECT_EQ(r.err.rfind("kirvo import: ", 0), 0u) << k.what << ": " << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.what << ": " << r.err;
    // Every way the import fails is one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << k.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << k.what;
    EXPECT_EQ(ReadFile(folder / "OTRO.EST"), "el caso anterior\n") << k.what;
    // The exact set of files also catches a temporary file left behind by a failure late in the
    // import.
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"OTRO.EST", "maq.csv", "small.m"}))
        << k.what;
  }
}

// Inputs that would block or never end, and a case file to write that is a
// FIFO, an input or a device: refused (or written) without blocking, the
// inputs whole, no temporary file left behind.
TEST(ImportCommand, FilesThatWouldBlockOrBeWrittenOverAreRefused) {
  // What is put in place of the named file. kLinkToCase makes a copy rather than a link: there the
  // output name itself resolves to the input.
  enum Setup { kFifo, kDevZero, kDevNull, kDevFull, kLinkToCase, kLinkToMachines, kLarge };
  struct Case {
    const char* what;
    const char* file;  // the file set up
    Setup setup;
    const char* arguments;
    int status;
    const char* message;
  } const cases[] = {
      {"a FIFO as the MATPOWER case", "small.m", kFifo, "small.m --machines maq.csv -o OTRO", 1,
       "small.m: no se puede abrir (it is not a regular file)"},
      {"/dev/zero as the machine table", "maq.csv", kDevZero, "small.m --machines maq.csv -o OTRO",
       1, "maq.csv: no se puede abrir (it is not a regular file)"},
      {"a MATPOWER case of more than 16 MiB", "small.m", kLarge,
       "small.m --machines maq.csv -o OTRO", 1, "small.m: el archivo tiene mas de 16777216 bytes"},
      {"a FIFO as the case file", "OTRO.EST", kFifo, "small.m --machines maq.csv -o OTRO", 1,
       "OTRO.EST: no se puede escribir (it is a FIFO)"},
      {"the case file is the MATPOWER case", "SMALL.EST", kLinkToCase,
       "SMALL.EST --machines maq.csv", 1,
       "SMALL.EST: no se puede escribir (it is the MATPOWER case being read)"},
      {"the case file is the machine table", "OTRO.EST", kLinkToMachines,
       "small.m --machines maq.csv -o OTRO", 1,
       "OTRO.EST: no se puede escribir (it is the machine table being read)"},
      {"/dev/full as the case file", "OTRO.EST", kDevFull, "small.m --machines maq.csv -o OTRO", 1,
       "OTRO.EST: no se puede escribir (No space left on device)"},
      {"/dev/null as the case file", "OTRO.EST", kDevNull, "small.m --machines maq.csv -o OTRO", 0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallCase small;
    ScratchFolder folder;
    WriteFile(folder / "small.m", small.Text());
    WriteFile(folder / "maq.csv", small.machines);
    const fs::path file = folder / c.file;
    // Both inputs exist by now, so the one to be set up is removed first; for OTRO.EST and
    // SMALL.EST there is nothing to remove, which is not an error.
    fs::remove(file);
    switch (c.setup) {
      // Opening a FIFO whose other end nobody holds blocks, which is what the time limit on the
      // run would reveal.
      case kFifo: ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); break;
      case kDevZero: fs::create_symlink("/dev/zero", file); break;
      case kDevNull: fs::create_symlink("/dev/null", file); break;
      case kDevFull: fs::create_symlink("/dev/full", file); break;
      // The input is called SMALL.EST and no -o is given, so the name derived for the output is
      // that of the input.
      case kLinkToCase: fs::copy_file(folder / "small.m", file); break;
      // A hard link is the same file under another name, so comparing path names would not find
      // it: the program has to compare the files themselves.
      case kLinkToMachines: fs::create_hard_link(folder / "maq.csv", file); break;
      case kLarge:
        WriteFile(file, small.Text());
        // 16 << 20 is 16777216, the limit in the message, so the file is one byte too long. It
        // starts with a valid case, so its size is the reason for the refusal.
        fs::resize_file(file, (16 << 20) + 1);  // a sparse tail of NUL bytes
        break;
    }
    // Listed after the setup, so the special file belongs to the expected set.
    const std::set<std::string> files = folder.Files();
    // The limit of 20 seconds turns a blocked import into a failure: timeout ends it with status
    // 124, which no row expects.
    const ProgramResult r =
        RunKirvo(folder, nullptr, std::string("import ") + c.arguments, "timeout 20 ");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err, std::string("kirvo import: ") + c.message + "\n");
    } else {
      // The link must still be a link: writing by renaming a new file over it would have replaced
      // it with a regular file.
      EXPECT_TRUE(fs::is_symlink(file));
    }
    EXPECT_EQ(folder.Files(), files);  // nothing created, no temporary file left
    // The inputs that were not replaced are whole.
    if (std::string(c.file) != "maq.csv") {
      EXPECT_EQ(ReadFile(folder / "maq.csv"), small.machines);
    }
    if (std::string(c.file) != "small.m") {
      EXPECT_EQ(ReadFile(folder / "small.m"), small.Text());
    }
    // Here the output is the input under its own name, which the two checks above do not read.
    if (c.setup == kLinkToCase) {
      EXPECT_EQ(ReadFile(file), small.Text());
    }
  }
}

// A full file system: the new case file cannot be written, the old one is
// left whole and no temporary file remains.
TEST(ImportCommand, AFullFileSystemLeavesTheOldCaseFileWhole) {
  SmallCase small;
  ScratchFolder folder;
  WriteFile(folder / "small.m", small.Text());
  WriteFile(folder / "maq.csv", small.machines);
  const fs::path full = folder / "full";
  fs::create_directory(full);
  const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + full.string() + "' 2>/dev/null";
  // Mounting needs root, and may be refused even then, as in a container; the test is skipped in
  // both cases. The user is checked first, so no mount is tried without root.
  if (::geteuid() != 0 || std::system(mount.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  // Unmounts however the test ends. It is declared after folder and so destroyed before it, which
  // means the mount is gone when the folder's destructor runs.
  struct Unmount {
    std::string path;
    ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
  } unmount{full.string()};
  // Written before the filler, while there are still free blocks.
  WriteFile(full / "OTRO.EST", "el caso anterior\n");
  // Every block taken but the old case's.
  std::system(("dd if=/dev/zero of='" + (full / "relleno").string() +
               "' bs=1k count=1024 2>/dev/null").c_str());
  // Runs the program from inside the small file system, where OTRO.EST is to be written, but sends
  // its output to the folder above: a redirection into the full file system could lose the message
  // being checked.
  const std::string command = "cd '" + full.string() + "' && '" KIRVO_BINARY
                              "' import ../small.m --machines ../maq.csv -o OTRO"
                              " < /dev/null > ../out 2> ../err";
  // system returns a wait status, not the exit status, hence WEXITSTATUS below.
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadFile(folder / "err"),
            "kirvo import: OTRO.EST: no se puede escribir (No space left on device)\n");
  EXPECT_EQ(ReadFile(full / "OTRO.EST"), "el caso anterior\n");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(full)) left.insert(entry.path().filename());
  // The old case and the filler must be all that remains, so a partly written temporary file would
  // show here.
  EXPECT_EQ(left, (std::set<std::string>{"OTRO.EST", "relleno"}));
}

TEST(ImportCommand, NamesTheCaseAfterTheFileAndRefusesABadCommandLine) {
  SmallCase c;
  ScratchFolder folder;
  WriteFile(folder / "case_Small.m", c.Text());
  WriteFile(folder / "maq.csv", c.machines);
  const ProgramResult r = RunKirvo(folder, nullptr, "import case_Small.m --machines maq.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  // The stem is put in capitals and its underscore kept.
  EXPECT_TRUE(fs::exists(folder / "CASE_SMALL.EST"));
  // Without a fault the events are the normal configuration and the end.
  const std::vector<std::string> lines = Lines(ReadFile(folder / "CASE_SMALL.EST"));
  ASSERT_GE(lines.size(), 2u);
  // The event word starts at column 32, after four fields of 8.
  EXPECT_EQ(lines[lines.size() - 2].substr(32, 2), "CN");
  // With no --end given the study ends at 3.0 s. The closing record carries a time and its word,
  // and the fields between them are blank.
  EXPECT_EQ(lines.back(), "     3.0                        FS");

  // In turn: no arguments, no machine table, two cases, a step of zero and an unknown option. Each
  // must end with status 3.
  for (const char* arguments : {"import", "import case_Small.m", "import a.m b.m --machines m",
                                "import case_Small.m --machines maq.csv --step 0",
                                "import case_Small.m --machines maq.csv --frobnicate"}) {
    const ProgramResult bad = RunKirvo(folder, nullptr, arguments);
    EXPECT_EQ(bad.status, 3) << arguments;
    EXPECT_EQ(bad.err.rfind("kirvo import: ", 0), 0u) << arguments;
    // The hint has 26 characters with its line end, so it must be the last thing written. If it is
    // missing, find returns npos and the comparison fails.
    EXPECT_EQ(bad.err.find("(vea kirvo import --help)\n"), bad.err.size() - 26) << bad.err;
  }
  const ProgramResult help = RunKirvo(folder, nullptr, "import --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--enforce-q-limits"), std::string::npos);
}

// A PSS/E case with its DYR file: two machines (GENCLS, GENROU reduced) and
// a wind plant behind its converter at bus 2, a negative load in the case
// written.  The batch run of that case and the sparse engine's run of the
// RAW file, both judged on the absolute separation, tell the same story.
const char* const kPsseRaw =
    "0, 100.0, 33, 0, 1, 60.0\n"
    "IMPORT TEST\n"
    "SECOND TITLE\n"
    "1,'ONE',230.0,3,1,1,1,1.02,0.0\n"
    "2,'TWO',230.0,2,1,1,1,1.01,-2.0\n"
    "3,'THREE',13.8,2,1,1,1,1.0,-4.0\n"
    "4,'FOUR',230.0,1,1,1,1,1.0,-4.0\n"
    "0 / END OF BUS DATA\n"
    "2,'1',1,1,1,100.0,30.0,0,0,0,0,1,1,0\n"
    "4,'1',1,1,1,90.0,20.0,0,0,0,0,1,1,0\n"
    "0 / END OF LOAD DATA\n"
    "4,'1',1,0.0,12.0\n"
    "0 / END OF FIXED SHUNT DATA\n"
    "1,'1',80.0,10.0,200,-200,1.02,0,200.0,0,0.3,0,0,1,1,100,300,0,1,1\n"
    "2,'W',60.0,15.0,100,-100,1.01,0,100.0,0,0.2,0,0,1,1,100,100,0,1,1\n"
    "3,'1',50.0,5.0,50,-50,1.0,0,80.0,0,0.25,0,0,1,1,100,70,0,1,1\n"
    "0 / END OF GENERATOR DATA\n"
    "1,2,'1',0.01,0.1,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "2,4,'1',0.01,0.08,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "1,4,'1',0.02,0.15,0.03,100,100,100,0,0,0,0,1,1,0,1,1\n"
    "0 / END OF BRANCH DATA\n"
    "3,4,0,'T1',1,1,1,0,0,2,'XF',1,1,1\n"
    "0.0,0.08,100.0\n"
    "1.0,0,0\n"
    "1.0,0\n"
    "0 / END OF TRANSFORMER DATA\n"
    "Q\n";
// Each record gives a bus, a model and a machine id, which join it to a generator of the RAW text.
// The unit 'W' of bus 2 has only a converter model, so of the three generators two remain as
// machines.
const char* const kPsseDyr =
    "1 'GENCLS' 1 4.0 0.0 /\n"
    "2 'REGCA1' W 1 0.02 10.0 0.9 0.4 1.22 1.2 0.9 0.5 -1.3 0.02 0 100 -100 0.7 /\n"
    "3 'GENROU' 1 8.0 0.03 0.4 0.05 3.0 0.0 1.8 1.7 0.3 0.55 0.25 0.2 0.0 0.0 /\n";

TEST(ImportCommand, PsseCasesAreImportedWithTheirDynamicDataAndAgreeWithTheSparseRun) {
  ScratchFolder folder;
  WriteFile(folder / "four.raw", kPsseRaw);
  WriteFile(folder / "four.dyr", kPsseDyr);
  struct Case {
    std::string name, raw, dyr, events;
  };
  // The two cases differ only in the clearing time, 0.25 s against 0.6 s, chosen to fall on either
  // side of the stability limit.
  std::vector<Case> cases = {
      {"FOUR", "four.raw", "four.dyr", " --fault 4 --clear 0.25 --end 2"},
      {"FOURLATE", "four.raw", "four.dyr", " --fault 4 --clear 0.6 --end 2"}};
  // The larger case is optional: it is looked for in the folder named by the variable, or else in
  // one beside the source tree, and added only when its RAW file exists.
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  const fs::path data =
      given ? fs::path(given) : kSource.parent_path() / "shared" / "data" / "psse";
  if (fs::exists(data / "kundur-twoarea.raw")) {
    cases.push_back({"KUNDUR", "'" + (data / "kundur-twoarea.raw").string() + "'",
                     "'" + (data / "kundur-twoarea.dyr").string() + "'",
                     " --fault 8 --clear 0.2 --end 3"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both commands receive this same text, so the import and the sparse run start from the same
    // files, fault and clearing.
    const std::string inputs = c.raw + " --dyr " + c.dyr + c.events;
    const ProgramResult imported = RunKirvo(folder, nullptr, "import " + inputs + " -o " + c.name);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const ProgramResult batch = RunKirvo(folder, nullptr, c.name + " --json");
    ASSERT_EQ(batch.status, 0) << batch.err;
    // The absolute criterion is requested so that both runs judge the same quantity; the verdicts
    // could not be compared otherwise.
    const ProgramResult sparse =
        RunKirvo(folder, nullptr, "run " + inputs + " --criterion absolute --json");
    ASSERT_EQ(sparse.status, 0) << sparse.err;
    const JsonValue exact = ParseJson(batch.out), network = ParseJson(sparse.out);
    // The verdict decides which fields are compared below, so a disagreement stops the test here.
    ASSERT_EQ(network["stable"].boolean, exact["stable"].boolean);
    // A stable run is compared by its largest separation, to 1 degree. An unstable one is compared
    // by the time it reaches the threshold, to 0.01 s, because after that the angles drift apart
    // quickly.
    if (exact["stable"].boolean) {
      EXPECT_NEAR(network["largest_separation_deg"].number, exact["largest_separation_deg"].number,
                  1.0);
    } else {
      EXPECT_NEAR(network["threshold_reached"]["time_s"].number,
                  exact["threshold_reached"]["time_s"].number, 0.01);
    }
    if (c.name == "FOUR") {
      EXPECT_NE(imported.out.find("1 unidades con convertidor como cargas negativas a su P y Q "
                                  "prefalla (60.0 MW, 15.0 MVAr en total)"),
                std::string::npos)
          << imported.out;
      // Three generators in the RAW text less the converter unit, which the import turns into a
      // negative load of 60 MW and 15 MVAr.
      EXPECT_EQ(exact["machines"].items.size(), 2u);
    }
  }
  // The lost case loses synchronism, the others keep it: the comparison
  // above held both sides of the verdict.
  EXPECT_FALSE(ParseJson(RunKirvo(folder, nullptr, "FOURLATE --json").out)["stable"].boolean);
  EXPECT_TRUE(ParseJson(RunKirvo(folder, nullptr, "FOUR --json").out)["stable"].boolean);

  // None of x.m and m.csv exists in the folder, so status 3 with these messages also shows that
  // the options are judged before the files are opened.
  const struct {
    std::string arguments, message;
  } bad[] = {
      {"import four.raw", "falta --dyr ARCHIVO.dyr (los datos dinamicos del caso .raw)"},
      {"import four.raw --machines m.csv --dyr four.dyr",
       "--machines es para un caso MATPOWER; un caso .raw lleva --dyr"},
      {"import x.m --machines m.csv --dyr four.dyr", "--dyr es para un caso PSS/E (.raw)"},
  };
  for (const auto& b : bad) {
    const ProgramResult r = RunKirvo(folder, nullptr, b.arguments);
    EXPECT_EQ(r.status, 3) << b.arguments;
    EXPECT_EQ(r.err.rfind("kirvo import: " + b.message, 0), 0u) << r.err;
  }
  WriteFile(folder / "short.dyr", "1 'GENCLS' 1 4.0 0.0 /\n");
  const ProgramResult missing =
      RunKirvo(folder, nullptr, "import four.raw --dyr short.dyr -o SHORT");
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_NE(missing.err.find("short.dyr: el generador de la barra 2 'W' (four.raw:15) no tiene "
                             "registro de maquina"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(folder / "SHORT.EST"));
}

}  // namespace
}  // namespace kirvo::testing
