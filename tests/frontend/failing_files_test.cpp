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
    // Every other output holds its lines; the report has no end line, since
    // not every output could be written.
    if (c.file != "DOSMAQ.SAL") {
      const std::string report = ReadFile(folder / "DOSMAQ.SAL");
      EXPECT_NE(report.find(" *** ESTADO #3:"), std::string::npos) << c.file;
      EXPECT_EQ(report.find("FIN DEL CASO"), std::string::npos) << c.file;
    }
    if (c.file != "DOSMAQ_w.ADF") {
      EXPECT_GT(Records(ReadFile(folder / "DOSMAQ_w.ADF")).size(), 100u) << c.file;
    }
  }
}

// Each output that cannot be written is named, not only the first.
TEST(FullDevice, EveryFileThatCouldNotBeWrittenIsNamed) {
  ScratchFolder folder;
  CopyExample(folder, "DOSMAQ");
  for (const char* file : {"DOSMAQ_d.ADF", "DOSMAQ_P.ADF", "KIRVOPAX.DBG"}) {
    fs::create_symlink("/dev/full", folder / file);
  }
  ProgramResult run = RunKirvo(folder, "DOSMAQ\n\n");
  EXPECT_EQ(run.status, 1);
  for (const char* named : {"result file 'DOSMAQ_d.ADF'", "result file 'DOSMAQ_P.ADF'",
                            "debug file 'KIRVOPAX.DBG'"}) {
    EXPECT_NE(run.err.find(std::string("kirvo: ") + named + "\nkirvo: Write failed: No space left on device\n"),
              std::string::npos)
        << named << "\n" << run.err;
  }
  EXPECT_EQ(ReadFile(folder / "DOSMAQ.SAL").find("FIN DEL CASO"), std::string::npos);
  EXPECT_GT(Records(ReadFile(folder / "DOSMAQ_w.ADF")).size(), 100u);
}

// A small file system that fills up during the run: every file whose
// content falls short of a complete run's is named, and the report does not
// end with the end line.
TEST(FullDevice, ASmallFileSystemThatFillsUpNamesEveryShortFile) {
  ScratchFolder reference;
  CopyExample(reference, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(reference, nullptr, "NUEVEBAR").status, 0);

  ScratchFolder folder;
  const fs::path small = folder / "small";
  fs::create_directory(small);
  const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + small.string() + "' 2>/dev/null";
  if (::geteuid() != 0 || std::system(mount.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
  } unmount{small.string()};
  fs::copy_file(ExamplesFolder() / "NUEVEBAR.EST", small / "NUEVEBAR.EST");
  const std::string command = "cd '" + small.string() + "' && '" KIRVO_BINARY
                              "' NUEVEBAR < /dev/null > ../out 2> ../err";
  const int raw = std::system(command.c_str());
  const std::string err = ReadFile(folder / "err");
  EXPECT_EQ(WEXITSTATUS(raw), 1) << err;
  int short_files = 0;
  for (const std::string file : {"NUEVEBAR.SAL", "NUEVEBAR_d.ADF", "NUEVEBAR_w.ADF",
                                 "NUEVEBAR_a.ADF", "NUEVEBAR_E.ADF", "NUEVEBAR_P.ADF",
                                 "KIRVOPAX.DBG"}) {
    const std::string written = ReadFile(small / file);
    const std::string complete = ReadFile(reference / file);
    if (written == complete) continue;
    ++short_files;
    EXPECT_NE(err.find(" '" + file + "'\nkirvo: Write failed: No space left on device"),
              std::string::npos)
        << file << " is short and not named:\n" << err;
  }
  EXPECT_GT(short_files, 0);
  EXPECT_EQ(ReadFile(small / "NUEVEBAR.SAL").find("FIN DEL CASO"), std::string::npos);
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
