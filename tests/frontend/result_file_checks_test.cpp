// End-to-end tests of plot and export on result files that are not those
// of one finished run of the case: a run stopped anywhere (a line of its
// files cut included), a file of another case, a file with fewer samples
// than the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// A finished run of NUEVEBAR (and one of DOSMAQ when asked) in folder.
void RunCases(const ScratchFolder& folder, bool with_dosmaq = false) {
  CopyExample(folder, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(folder, "", "NUEVEBAR").status, 0);
  if (!with_dosmaq) return;
  CopyExample(folder, "DOSMAQ");
  ASSERT_EQ(RunKirvo(folder, "", "DOSMAQ").status, 0);
}

// The byte just after line `line` (1-based) of text ends.
std::size_t AfterLine(const std::string& text, int line) {
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
  return at;
}

TEST(StoppedRun, IsSaidSoByPlotAndExportWhereverItsFilesWereCut) {
  ScratchFolder folder;
  RunCases(folder);
  const std::string angles = ReadFile(folder / "NUEVEBAR_a.ADF");
  const std::string report = ReadFile(folder / "NUEVEBAR.SAL");
  const std::string half_report = report.substr(0, report.size() / 2);
  struct Cut {
    const char* where;
    std::size_t size;        // of NUEVEBAR_a.ADF
    bool report_finished;    // the report keeps its end line
    bool file_named;         // the message names NUEVEBAR_a.ADF
  } const cuts[] = {
      {"in the middle of a sample", AfterLine(angles, 100) + 17, false, true},
      {"in the middle of a sample, report whole", AfterLine(angles, 100) + 17, true, true},
      {"one byte short of a line end", AfterLine(angles, 100) - 1, false, true},
      {"in the middle of the names line", AfterLine(angles, 1) + 10, false, true},
      {"before anything was written", 0, false, true},
      {"at a line end", AfterLine(angles, 100), false, false},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.where);
    WriteFile(folder / "NUEVEBAR_a.ADF", angles.substr(0, cut.size));
    WriteFile(folder / "NUEVEBAR.SAL", cut.report_finished ? report : half_report);
    for (const char* command : {"plot", "export"}) {
      SCOPED_TRACE(command);
      const ProgramResult r = RunKirvo(folder, "", std::string(command) + " NUEVEBAR");
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find("la corrida no termino"), std::string::npos) << r.err;
      if (cut.file_named) {
        EXPECT_NE(r.err.find("NUEVEBAR_a.ADF termina a mitad de una linea"), std::string::npos)
            << r.err;
      }
      EXPECT_EQ(r.err.find("Wrong number of fields"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder / "NUEVEBAR.html"));
  }
}

TEST(StoppedRun, WithForceThePlotLeavesOutTheLineThatWasCut) {
  ScratchFolder folder;
  RunCases(folder);
  const std::string angles = ReadFile(folder / "NUEVEBAR_a.ADF");
  WriteFile(folder / "NUEVEBAR_a.ADF", angles.substr(0, AfterLine(angles, 100) + 17));
  const ProgramResult r = RunKirvo(folder, "", "plot NUEVEBAR --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder / "NUEVEBAR.html"));
}

TEST(ForeignResultFile, AFileOfAnotherCaseIsRefusedNamingThatFile) {
  for (const char* suffix : {"_d.ADF", "_w.ADF", "_P.ADF"}) {
    SCOPED_TRACE(suffix);
    ScratchFolder folder;
    RunCases(folder, true);
    fs::copy_file(folder / (std::string("DOSMAQ") + suffix),
                  folder / (std::string("NUEVEBAR") + suffix),
                  fs::copy_options::overwrite_existing);
    const std::string named = std::string("NUEVEBAR") + suffix + " es de otro caso";
    for (const char* command : {"plot NUEVEBAR", "export NUEVEBAR", "plot NUEVEBAR --force"}) {
      SCOPED_TRACE(command);
      const ProgramResult r = RunKirvo(folder, "", command);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
      // The files of the case are not blamed.
      EXPECT_EQ(r.err.find("NUEVEBAR_a.ADF"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder / "NUEVEBAR.html"));
  }
}

TEST(IncompleteResultFile, AFileWithFewerSamplesThanTheOthersIsRefused) {
  ScratchFolder folder;
  RunCases(folder);
  const std::string speeds = ReadFile(folder / "NUEVEBAR_w.ADF");
  // Half of its samples, cut at a line end: no line is cut.
  WriteFile(folder / "NUEVEBAR_w.ADF", speeds.substr(0, AfterLine(speeds, 2 + 152)));
  for (const char* command : {"plot NUEVEBAR", "export NUEVEBAR"}) {
    SCOPED_TRACE(command);
    const ProgramResult r = RunKirvo(folder, "", command);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("NUEVEBAR_w.ADF esta incompleto: tiene 152 muestras"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder / "NUEVEBAR.html"));
  const ProgramResult forced = RunKirvo(folder, "", "plot NUEVEBAR --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_TRUE(fs::exists(folder / "NUEVEBAR.html"));
  // The export takes the samples every file has, the same rows as a whole run's.
  const ProgramResult forced_export = RunKirvo(folder, "", "export NUEVEBAR --force");
  EXPECT_EQ(forced_export.status, 0) << forced_export.err;
  EXPECT_EQ(forced_export.err,
            "kirvo export: con --force, solo las 152 muestras que tienen todos los archivos "
            "(NUEVEBAR_d.ADF tiene 304)\n");
  WriteFile(folder / "NUEVEBAR_w.ADF", speeds);
  const ProgramResult whole = RunKirvo(folder, "", "export NUEVEBAR");
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(forced_export.out, whole.out.substr(0, AfterLine(whole.out, 1 + 152)));
}

}  // namespace
}  // namespace kirvo::testing
