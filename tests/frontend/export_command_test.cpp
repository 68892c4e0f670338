/*
 * Checks the export command, which gathers the result files of a finished run into one CSV or JSON
 * table. Export runs the command and captures its status and both output streams, and CsvRows
 * splits the table so that single cells can be compared with the fixture's files. Each test works
 * on the case TRES in the fixture's folder, or adds a case of its own there, and damages files on
 * purpose to provoke refusals. Row times are compared with the schedule computed from the case
 * file, since the printed times are too coarse to tell close rows apart.
 */
#include "frontend/export_command.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "plot/plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Outcome;
using plot_test::ReadFile;

// The arguments are those that follow the command's name; "export" is passed apart from them.
Outcome Export(std::vector<std::string> args) {
  return plot_test::RunCaptured(RunExport, "export", std::move(args));
}

// Splits at every comma and knows nothing of quotes, which is enough while no machine name holds a
// comma. Empty fields are kept, so "a,,b" gives three fields; the test of a missing value depends
// on that.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = line.find(',', start);
      // At the last field comma is npos, and substr cuts the oversized length at the end of the
      // line. For "0,25" the first pass takes "0" and moves start to 2, and the second takes "25"
      // and stops.
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

class ExportCommand : public plot_test::FixtureFolderTest {};

TEST_F(ExportCommand, CsvHasTheDocumentedHeaderAndOneRowPerSample) {
  Outcome o = Export({"TRES"});
  ASSERT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_EQ(o.err, "");
  std::vector<std::vector<std::string>> rows = CsvRows(o.out);
  // The header and eleven samples.
  ASSERT_EQ(rows.size(), 12u);
  std::vector<std::string> header = {"time_s"};
  // Columns run machine by machine, with the five quantities together. A cell's index is 1 + 5 *
  // machine + quantity, both counted from 0, so the angles stand at 1, 6 and 11, and the
  // acceleration of G2 NORTE at 1 + 5 + 2 = 8.
  for (const char* m : {"GEN_1", "G2 NORTE", "MAQ3"}) {
    for (const char* q : {"angle_deg[%s]", "speed_rad_per_s[%s]", "acceleration_rad_per_s2[%s]",
                          "electrical_power_pu[%s]", "accelerating_power_pu[%s]"}) {
      char name[64];
      std::snprintf(name, sizeof name, q, m);
      header.push_back(name);
    }
  }
  EXPECT_EQ(rows[0], header);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), 16u) << i;
  // The first sample: the files' values as they are written.
  EXPECT_EQ(rows[1][0], "0");
  EXPECT_EQ(rows[1][1], "25");       // DELTA GEN_1   25.000
  EXPECT_EQ(rows[1][6], "12");       // DELTA G2 NORTE 12.000
  EXPECT_EQ(rows[1][11], "-8");      // DELTA MAQ3    -8.000
  EXPECT_EQ(rows[2][1], "34.896");
  // The acceleration of G2 NORTE at 0.150 s is asterisks in TRES_a.ADF: empty.
  EXPECT_EQ(rows[4][8], "");
  // The time of each row is the schedule's, at full precision.
  const std::string est = ReadFile(Path("TRES.EST"));
  const std::vector<double> times = ScheduledRowTimes(ParseCaseEvents(est, "TRES.EST"));
  ASSERT_EQ(times.size(), 11u);
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Compared for equality, not nearness: the text must carry enough digits to read back as the
    // very same double.
    EXPECT_EQ(std::strtod(rows[i + 1][0].c_str(), nullptr), times[i]) << rows[i + 1][0];
  }
}

TEST_F(ExportCommand, JsonHoldsTheSameTableAsColumns) {
  Outcome o = Export({"TRES", "--format", "json"});
  ASSERT_EQ(o.status, kExitNormal) << o.err;
  // rfind with position 0 can match only at the start, so this is a test of the prefix.
  EXPECT_EQ(o.out.rfind("{\"schema_version\":1,\"case\":\"TRES\",\"case_file\":\"TRES.EST\","
                        "\"machines\":[\"GEN_1\",\"G2 NORTE\",\"MAQ3\"],\"columns\":[\"time_s\","
                        "\"angle_deg[GEN_1]\",",
                        0),
            0u)
      << o.out.substr(0, 300);
  EXPECT_NE(o.out.find("\n\"angle_deg[GEN_1]\":[25,34.896,"), std::string::npos);
  EXPECT_NE(o.out.find("\n\"acceleration_rad_per_s2[G2 NORTE]\":["), std::string::npos);
  std::string alfa = o.out.substr(o.out.find("\n\"acceleration_rad_per_s2[G2 NORTE]\":["));
  // The key itself contains a ']' after the machine's name, so the search for the closing one
  // starts at the '":[' that opens the values. The single null left in the cut is the sample that
  // CSV leaves empty.
  alfa = alfa.substr(0, alfa.find(']', alfa.find("\":[")));
  EXPECT_EQ(plot_test::CountOf(alfa, "null"), 1);
  EXPECT_EQ(o.out.substr(o.out.size() - 5), "]\n}}\n");
  EXPECT_EQ(plot_test::CountOf(o.out, "\n\""), 1 + 16);  // "data", then its sixteen columns
}

// A run in steps of 0.1 ms writes ten rows per printed millisecond; the
// export tells them apart by the schedule's exact times.
TEST_F(ExportCommand, RowsThatSharePrintedTimesGetTheirOwnExactTimes) {
  // Everything before the table of events is kept from the example, and only the schedule is
  // replaced.
  std::string dosmaq = ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / "DOSMAQ.EST");
  dosmaq = dosmaq.substr(0, dosmaq.find(" TINICIO"));
  dosmaq += " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA\n"
            "  0.0000  0.0001    9999       1CONFIG.  NORMAL\n"
            "  0.0050                        FIN  SIMULACION\n";
  plot_test::TempDir source;
  plot_test::WriteFile(source.path() / "FINO.EST", dosmaq);
  ASSERT_EQ(plot_test::RunStudy(dir_.path(), source.path() / "FINO.EST"), 0)
      << ReadFile(Path("study.err"));
  Outcome o = Export({"FINO", "-o", "FINO.csv"});
  ASSERT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_EQ(o.out, "");
  std::vector<std::vector<std::string>> rows = CsvRows(ReadFile(Path("FINO.csv")));
  // From 0 to 0.0050 s in steps of 0.0001 s there are 50 steps, and with the starting row 51
  // samples, besides the header.
  ASSERT_EQ(rows.size(), 1u + 51u);
  const ResultSeries printed = ReadResultFile("FINO_d.ADF");
  EXPECT_EQ(printed.times[1], printed.times[0]);  // 0.000 twice
  double previous = -1.0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double t = std::strtod(rows[i][0].c_str(), nullptr);
    // Strict growth is what the printed times cannot give, since several neighbouring rows print
    // the same millisecond.
    EXPECT_GT(t, previous) << i;
    EXPECT_NEAR(t, 0.0001 * static_cast<double>(i - 1), 1e-12) << i;
    // Half a millisecond is the most that rounding to three decimals can move a time; this ties
    // each exact time to its own printed row.
    EXPECT_NEAR(t, printed.times[i - 1], 0.0005) << i;
    previous = t;
  }
  // The temporary name must be gone once the table is in place.
  EXPECT_FALSE(std::filesystem::exists(Path("FINO.csv.parcial")));
}

TEST_F(ExportCommand, RefusesWhatPlotRefusesAndSaysWhatIsMissing) {
  std::filesystem::remove(Path("TRES_w.ADF"));
  Outcome missing = Export({"TRES"});
  EXPECT_EQ(missing.status, kExitIoFailure);
  EXPECT_EQ(missing.err, "kirvo export: falta TRES_w.ADF: el caso TRES no se ha corrido; corralo "
                         "primero (kirvo TRES)\n");
  EXPECT_EQ(missing.out, "");

  // Puts TRES_w.ADF back; without it the next export would stop at the missing file and never
  // judge the report.
  plot_test::CopyFixture(dir_.path());
  plot_test::WriteFile(Path("TRES.SAL"), "\r\n PERIODO 2\r\n");
  Outcome partial = Export({"TRES"});
  EXPECT_EQ(partial.status, kExitRefused);
  EXPECT_EQ(partial.err,
            "kirvo export: el informe TRES.SAL no termina con la linea de fin del caso: la corrida "
            "no termino\nkirvo export: corra de nuevo el caso (kirvo TRES) o use --force\n");
  EXPECT_EQ(partial.out, "");
  Outcome forced = Export({"TRES", "--force"});
  EXPECT_EQ(forced.status, kExitNormal) << forced.err;
  // Only the report was cut short, so the forced table still has all eleven samples.
  EXPECT_EQ(CsvRows(forced.out).size(), 12u);

  plot_test::CopyFixture(dir_.path());
  std::filesystem::remove(Path("TRES.EST"));
  Outcome no_case = Export({"TRES"});
  EXPECT_EQ(no_case.status, kExitIoFailure);
  EXPECT_EQ(no_case.err, "kirvo export: falta TRES.EST: el tiempo exacto de cada muestra sale de "
                         "sus periodos (con --force, el tiempo impreso en TRES_d.ADF)\n");
}

// The new table cannot be written whole (files may not grow past 512 bytes
// while the command runs): the old file stays as it was and no temporary
// file is left beside it.
TEST_F(ExportCommand, AFailedWriteLeavesTheOldFileWhole) {
  plot_test::WriteFile(Path("viejo.csv"), "contenido anterior\n");
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 512;
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the error
  // expected in the message below.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The header alone takes nearly 400 bytes, so the limit is reached part way through the rows.
  // The limit and the handler are restored before any expectation, as they affect the whole
  // process, the test's own output included.
  Outcome o = Export({"TRES", "-o", "viejo.csv"});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(o.status, kExitIoFailure);
  EXPECT_EQ(o.err, "kirvo: file '" + Path("viejo.csv").string() + "'\nkirvo: Cannot write file: " +
                       std::strerror(EFBIG) + "\n");
  EXPECT_EQ(ReadFile(Path("viejo.csv")), "contenido anterior\n");
  // The prefix ends in a dot, so viejo.csv itself does not match but any name that extends it
  // does.
  for (const auto& entry : std::filesystem::directory_iterator(Path("."))) {
    EXPECT_EQ(entry.path().filename().string().rfind("viejo.csv.", 0), std::string::npos)
        << entry.path();
  }
}

// -o naming a file of the run, or a FIFO, is refused before anything is
// written: the run keeps every file as it was.
TEST_F(ExportCommand, TheOutputIsNeverAFileOfTheRunNorAFifo) {
  ASSERT_EQ(::mkfifo(Path("tubo.csv").c_str(), 0600), 0);
  // "./TRES.EST" spells the case file's name differently, so comparing the names as plain text
  // would not be enough.
  const struct {
    const char* output;
    const char* reason;
  } cases[] = {
      {"TRES_d.ADF", "it is a result file being read"},
      {"TRES_P.ADF", "it is a result file being read"},
      {"TRES.SAL", "it is the report being read"},
      {"./TRES.EST", "it is the case file being read"},
      {"tubo.csv", "it is a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // Opening a FIFO for reading waits for a writer and would hang the test. Its empty text also
    // skips the comparison of contents below.
    const std::string before =
        std::filesystem::is_fifo(Path(c.output)) ? "" : ReadFile(Path(c.output));
    auto names = [&] {
      std::set<std::string> found;
      for (const auto& entry : std::filesystem::directory_iterator(Path("."))) {
        found.insert(entry.path().filename().string());
      }
      return found;
    };
    // Taken before the command runs; comparing the whole set afterwards shows both an added and a
    // removed file.
    const std::set<std::string> files = names();
    Outcome o = Export({"TRES", "-o", c.output});
    EXPECT_EQ(o.status, kExitIoFailure);
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(Path(c.output)), before);
    }
    EXPECT_EQ(names(), files);  // no file made beside it
  }
}

TEST_F(ExportCommand, ABadCommandLineIsStatusThreeWithWhereTheHelpIs) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "falta el nombre del caso"},
      {{"TRES", "--format", "xml"}, "--format necesita csv o json, no 'xml'"},
      {{"TRES", "--format"}, "falta el valor de --format"},
      {{"TRES", "-o"}, "falta el valor de -o"},
      {{"TRES", "--bogus"}, "opcion desconocida '--bogus'"},
      {{"TRES", "OTRO"}, "un solo caso, no tambien 'OTRO'"},
  };
  // The whole error text is compared, so each message must be the only one and end with the
  // pointer to the help.
  for (const auto& [args, message] : cases) {
    Outcome o = Export(args);
    EXPECT_EQ(o.status, kExitUsage) << message;
    EXPECT_EQ(o.err, "kirvo export: " + message + " (vea kirvo export --help)\n");
    EXPECT_EQ(o.out, "");
  }
  // Asked for, the help is a normal result and goes to standard output, unlike the errors above.
  Outcome help = Export({"--help"});
  EXPECT_EQ(help.status, kExitNormal);
  EXPECT_EQ(help.out, kExportUsage);
}

}  // namespace
}  // namespace kirvo
