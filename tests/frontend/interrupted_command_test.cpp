// End-to-end tests of SIGINT and SIGTERM during the searches of cct and
// screen, and while import and export have their new file half written:
// the command stops between two steps, two runs or two writes, says so in
// one line, ends with 130 or 143, leaves no temporary file and keeps the
// outputs of an earlier run as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// The names in folder.
std::set<std::string> FolderNames(const ScratchFolder& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Stop {
  const char* command;
  std::vector<std::string> args;  // each takes seconds
  int signal;
  const char* name;
  int status;
} const kStops[] = {
    {"screen", {"screen", "CASE39", "--jobs", "1"}, SIGINT, "SIGINT", 130},
    {"screen", {"screen", "CASE39", "--jobs", "1"}, SIGTERM, "SIGTERM", 143},
    {"screen", {"screen", "CASE39", "--jobs", "4"}, SIGINT, "SIGINT", 130},
    {"screen", {"screen", "CASE39", "--jobs", "4"}, SIGTERM, "SIGTERM", 143},
    {"cct", {"cct", "CASE39", "--scan"}, SIGINT, "SIGINT", 130},
    {"cct", {"cct", "CASE39", "--scan", "--json"}, SIGTERM, "SIGTERM", 143},
    // The modes of a 2000-bus network: one sparse solution per machine.
    {"modes",
     {"modes", KIRVO_SOURCE_DIR "/examples/matpower/case_ACTIVSg2000.m", "--machines", "typical"},
     SIGINT, "SIGINT", 130},
};

TEST(InterruptedCommand, StopsWithItsLineAndStatusAndLeavesNoTemporaryFile) {
  const std::string earlier = "salida de una corrida anterior\n";
  for (const Stop& s : kStops) {
    SCOPED_TRACE(std::string(s.command) + " " + s.args.back() + " " + s.name);
    ScratchFolder folder;
    CopyExample(folder, "CASE39");
    WriteFile(folder / "CASE39_screen.csv", earlier);
    WriteFile(folder / "CASE39_screen.html", earlier);
    const std::set<std::string> before = FolderNames(folder);
    const pid_t pid = StartKirvo(folder, s.args);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // in the middle of the searches
    ::kill(pid, s.signal);
    const int status = WaitKirvo(pid);
    const std::string err = ReadFile(folder / ".kirvo-err");
    EXPECT_EQ(status, s.status) << err;
    EXPECT_EQ(err, std::string("kirvo ") + s.command + ": interrumpido por " + s.name + "\n");
    EXPECT_EQ(ReadFile(folder / ".kirvo-out"), "");
    EXPECT_EQ(ReadFile(folder / "CASE39_screen.csv"), earlier);
    EXPECT_EQ(ReadFile(folder / "CASE39_screen.html"), earlier);
    std::set<std::string> after = FolderNames(folder);
    after.erase(".kirvo-out");
    after.erase(".kirvo-err");
    EXPECT_EQ(after, before);  // no CASE39_screen.csv.XXXXXX or the like
  }
}

// The file replacement pauses after each write (KIRVO_TEST_WRITE_PAUSE_MS),
// so the signal lands while the temporary file beside the old one exists.
struct HalfWritten {
  const char* command;
  std::vector<std::string> args;
  const char* old_file;  // an earlier output the command would replace
  int signal;
  const char* name;
  int status;
};

TEST(InterruptedCommand, StopsWhileItsNewFileIsHalfWrittenAndKeepsTheOldOne) {
  const std::string matpower = std::string(KIRVO_SOURCE_DIR) + "/examples/matpower/";
  const HalfWritten stops[] = {
      {"import",
       {"import", matpower + "case9.m", "--machines", matpower + "case9_machines.csv", "-o",
        "VIEJO"},
       "VIEJO.EST", SIGINT, "SIGINT", 130},
      {"import",
       {"import", matpower + "case9.m", "--machines", matpower + "case9_machines.csv", "-o",
        "VIEJO"},
       "VIEJO.EST", SIGTERM, "SIGTERM", 143},
      {"export", {"export", "NUEVEBAR", "-o", "tabla.csv"}, "tabla.csv", SIGINT, "SIGINT", 130},
  };
  const std::string earlier = "contenido anterior\n";
  ::setenv("KIRVO_TEST_WRITE_PAUSE_MS", "1500", 1);
  for (const HalfWritten& s : stops) {
    SCOPED_TRACE(std::string(s.command) + " " + s.name);
    ScratchFolder folder;
    CopyExample(folder, "NUEVEBAR");
    if (std::string(s.command) == "export") {
      ::unsetenv("KIRVO_TEST_WRITE_PAUSE_MS");
      ASSERT_EQ(RunKirvo(folder, "", "NUEVEBAR").status, 0);
      ::setenv("KIRVO_TEST_WRITE_PAUSE_MS", "1500", 1);
    }
    WriteFile(folder / s.old_file, earlier);
    // The folder's names but for the command's own standard output and error.
    auto names = [&] {
      std::set<std::string> n = FolderNames(folder);
      n.erase(".kirvo-out");
      n.erase(".kirvo-err");
      return n;
    };
    const std::set<std::string> before = names();
    const pid_t pid = StartKirvo(folder, s.args);
    // Until the temporary file is there (the command is then in its pause).
    bool half_written = false;
    for (int i = 0; i < 400 && !half_written; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      half_written = names().size() > before.size();
    }
    EXPECT_TRUE(half_written);
    ::kill(pid, s.signal);
    const int status = WaitKirvo(pid);
    const std::string err = ReadFile(folder / ".kirvo-err");
    EXPECT_EQ(status, s.status) << err;
    EXPECT_EQ(err, std::string("kirvo ") + s.command + ": interrumpido por " + s.name + "\n");
    EXPECT_EQ(ReadFile(folder / s.old_file), earlier);
    EXPECT_EQ(names(), before);
  }
  ::unsetenv("KIRVO_TEST_WRITE_PAUSE_MS");
}

}  // namespace
}  // namespace kirvo::testing
