// End-to-end tests of two runs in one folder: a run holds the folder's
// trace locked from its first output open to its end; a second run waits
// for it, and after a few seconds refuses, having written nothing.  The
// files written whole (screen's, plot's) are locked while they are written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

// Holds a file of folder locked as a run does (KIRVOPAX.DBG unless told).
class HeldTrace {
 public:
  explicit HeldTrace(const ScratchFolder& folder, const char* file = "KIRVOPAX.DBG")
      : fd_(::open((folder / file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldTrace() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(ConcurrentRuns, ASecondRunWaitsAndThenRefusesHavingWrittenNothing) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  WriteFile(folder / "KIRVOPAX.DBG", " the trace of the run that holds the folder\r\n");
  HeldTrace held(folder);
  const auto start = std::chrono::steady_clock::now();
  ProgramResult run = RunKirvo(folder, nullptr, "UNAMAQ");
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kirvo: debug file 'KIRVOPAX.DBG'\n"
            "kirvo: Cannot lock file: another run in this folder is using it (waited 3 "
            "seconds)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_GE(waited, 2.9);
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"UNAMAQ.EST", "KIRVOPAX.DBG"}));
  EXPECT_EQ(ReadFile(folder / "KIRVOPAX.DBG"), " the trace of the run that holds the folder\r\n");
}

TEST(ConcurrentRuns, ASecondRunThatGetsTheFolderInTimeRunsNormally) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  HeldTrace held(folder);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    held.Release();
  });
  ProgramResult run = RunKirvo(folder, nullptr, "UNAMAQ");
  release.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(folder / "UNAMAQ.SAL").find("FIN DEL CASO"), std::string::npos);
}

// Two runs started at once: one after the other, each file as one run
// leaves it.
TEST(ConcurrentRuns, TwoRunsStartedAtOnceDoNotMixTheirOutputs) {
  ScratchFolder reference;
  CopyExample(reference, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(reference, nullptr, "NUEVEBAR").status, 0);
  for (int attempt = 0; attempt < 5; ++attempt) {
    ScratchFolder folder;
    CopyExample(folder, "NUEVEBAR");
    const pid_t first = StartKirvo(folder, {"NUEVEBAR"});
    const pid_t second = StartKirvo(folder, {"NUEVEBAR"});
    EXPECT_EQ(WaitKirvo(first), 0);
    EXPECT_EQ(WaitKirvo(second), 0);
    for (const char* file : {"KIRVOPAX.DBG", "NUEVEBAR.SAL", "NUEVEBAR_d.ADF", "NUEVEBAR_P.ADF"}) {
      EXPECT_EQ(ReadFile(folder / file), ReadFile(reference / file)) << file << " " << attempt;
    }
  }
}

// The files that screen writes whole are held the same way while they are
// written: a file that another command keeps is waited for, then refused
// and left as it was; the other file is still written.
TEST(ConcurrentRuns, AFileWrittenWholeThatAnotherCommandHoldsIsWaitedForThenRefused) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  WriteFile(folder / "UNAMAQ_screen.csv", "la tabla de otra corrida\n");
  HeldTrace held(folder, "UNAMAQ_screen.csv");
  const auto start = std::chrono::steady_clock::now();
  ProgramResult run = RunKirvo(folder, nullptr, "screen UNAMAQ --jobs 1");
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kirvo: file 'UNAMAQ_screen.csv'\n"
            "kirvo: Cannot write file: another command in this folder is writing it (waited 3 "
            "seconds)\n");
  EXPECT_GE(waited, 2.9);
  EXPECT_EQ(ReadFile(folder / "UNAMAQ_screen.csv"), "la tabla de otra corrida\n");
  EXPECT_NE(ReadFile(folder / "UNAMAQ_screen.html").find("<html"), std::string::npos);
}

}  // namespace
}  // namespace kirvo::testing
