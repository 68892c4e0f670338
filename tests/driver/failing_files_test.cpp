// End-to-end tests of runs whose files fail: a full device, a folder that
// cannot be written, a case file that is a folder or cannot be read.  Each
// ends with its diagnostic and the input/output status, keeping what was
// written before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// Permission checks do not apply to root: there the program is run as the
// unprivileged user "nobody" through setpriv, when the system has it.
std::string AsUnprivileged(const ScratchFolder& folder) {
  if (::geteuid() != 0) return "";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return "-";
  std::error_code ec;
  fs::permissions(folder.path(), fs::perms::all, fs::perm_options::add, ec);
  return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

TEST(FullDevice, AFailedWriteOfAnyOutputIsAnInputOutputFailureAndTheOthersKeepTheirLines) {
  struct Case {
    std::string file;
    std::string role;
  } cases[] = {{"DOSMAQ.SAL", "report file"},
               {"DOSMAQ_d.ADF", "result file"},
               {"DOSMAQ_P.ADF", "result file"},
               {"KIRVOPAX.DBG", "debug file"}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    CopyExample(folder, "DOSMAQ");
    fs::create_symlink("/dev/full", folder / c.file);
    ProgramResult run = RunKirvo(folder, "DOSMAQ\n\n");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find(c.role + " '" + c.file + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Write failed: No space left on device"), std::string::npos)
        << run.err;
    // Every other output holds its lines.
    if (c.file != "DOSMAQ.SAL") {
      EXPECT_NE(ReadFile(folder / "DOSMAQ.SAL").find("FIN DEL CASO"), std::string::npos);
    }
    if (c.file != "DOSMAQ_w.ADF") {
      EXPECT_GT(Records(ReadFile(folder / "DOSMAQ_w.ADF")).size(), 100u) << c.file;
    }
  }
}

TEST(CaseFile, AFolderInPlaceOfTheCaseFileIsAnInputFailureAndCreatesNothing) {
  ScratchFolder folder;
  fs::create_directory(folder / "CASO1.EST");
  ProgramResult run = RunKirvo(folder, "CASO1\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("case file 'CASO1.EST'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("directory"), std::string::npos) << run.err;
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"CASO1.EST"}));
}

TEST(CaseFile, AnUnreadableCaseFileIsAnInputFailure) {
  ScratchFolder folder;
  CopyExample(folder, "DOSMAQ");
  fs::permissions(folder / "DOSMAQ.EST", fs::perms::none);
  std::string prefix = AsUnprivileged(folder);
  if (prefix == "-") GTEST_SKIP() << "running as root without setpriv";
  ProgramResult run = RunKirvo(folder, "DOSMAQ\n\n", "", prefix);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("case file 'DOSMAQ.EST'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"DOSMAQ.EST"}));
}

TEST(WorkingFolder, AFolderThatCannotBeWrittenStopsAtTheFirstOutputFile) {
  ScratchFolder folder;
  CopyExample(folder, "DOSMAQ");
  std::string prefix = AsUnprivileged(folder);
  if (prefix == "-") GTEST_SKIP() << "running as root without setpriv";
  // The input file for the run is made before the folder is locked.
  WriteFile(folder / ".kirvo-in", "DOSMAQ\n\n");
  fs::permissions(folder.path(),
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::string command = "cd '" + folder.path().string() + "' && " + prefix + "'" KIRVO_BINARY
                        "' < .kirvo-in > /tmp/kirvo-locked-out-" + std::to_string(getpid()) +
                        " 2> /tmp/kirvo-locked-err-" + std::to_string(getpid());
  int raw = std::system(command.c_str());
  std::string err = ReadFile("/tmp/kirvo-locked-err-" + std::to_string(getpid()));
  fs::remove("/tmp/kirvo-locked-out-" + std::to_string(getpid()));
  fs::remove("/tmp/kirvo-locked-err-" + std::to_string(getpid()));
  fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(err.find("debug file 'KIRVOPAX.DBG'"), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot open file: Permission denied"), std::string::npos) << err;
}

}  // namespace
}  // namespace kirvo::testing
