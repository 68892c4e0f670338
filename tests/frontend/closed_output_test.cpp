// End-to-end tests of a standard output that cannot be written: a pipe
// whose reader is gone (kirvo NUEVEBAR | true, kirvo screen CASO | head -1)
// and a full device.  A reader gone ends the command quietly, status 141;
// a full device is an input/output failure: status 1, the diagnostic on
// standard error.  Either way every file keeps what was written to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

TEST(ClosedOutput, AReaderGoneEndsQuietlyAFullDeviceFailsAndNoFileIsLost) {
  struct Case {
    std::vector<std::string> args;
    const char* input;  // standard input, or nullptr
  } const cases[] = {
      {{"NUEVEBAR"}, nullptr},
      {{}, "NUEVEBAR\n\n"},
      {{"cct", "NUEVEBAR"}, nullptr},
      {{"screen", "NUEVEBAR", "--jobs", "2"}, nullptr},
      {{"plot", "NUEVEBAR"}, nullptr},
      {{"screen", "NUEVEBAR", "--jobs", "2"}, nullptr},
      {{"modes", "NUEVEBAR"}, nullptr},
      {{"--help"}, nullptr},
      {{"import", "--help"}, nullptr},
      {{"export", "NUEVEBAR"}, nullptr},
      {{"export", "--help"}, nullptr},
      {{"help", "plot"}, nullptr},
      {{"NUEVEBAR", "--json"}, nullptr},
  };
  for (const bool closed_pipe : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = (closed_pipe ? "closed pipe: kirvo" : "/dev/full: kirvo") +
                               (c.args.empty() ? std::string() : " " + c.args[0]);
      ScratchFolder folder;
      CopyExample(folder, "NUEVEBAR");
      // A folder with a finished run.
      ASSERT_EQ(RunKirvo(folder, nullptr, "NUEVEBAR").status, 0);
      const std::string finished = ReadFile(folder / "NUEVEBAR.SAL");
      WriteFile(folder / ".kirvo-in", c.input ? c.input : "");
      const int in = ::open((folder / ".kirvo-in").c_str(), O_RDONLY);
      int out;
      if (closed_pipe) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // nobody will read
        out = ends[1];
      } else {
        out = ::open("/dev/full", O_WRONLY);
      }
      const pid_t pid = StartKirvo(folder, c.args, in, out);
      ::close(in);
      ::close(out);
      const int status = WaitKirvo(pid);
      const std::string err = ReadFile(folder / ".kirvo-err");
      EXPECT_EQ(status, closed_pipe ? 141 : 1) << what << "\n" << err;
      const std::string diagnostic = "kirvo: console (standard output)\nkirvo: Write failed: ";
      if (closed_pipe) {
        EXPECT_EQ(err.find("Write failed"), std::string::npos) << what << "\n" << err;
        EXPECT_EQ(err.find("Broken pipe"), std::string::npos) << what << "\n" << err;
      } else {
        EXPECT_NE(err.find(diagnostic + "No space left on device\n"), std::string::npos)
            << what << "\n" << err;
      }
      const std::string report = ReadFile(folder / "NUEVEBAR.SAL");
      // The others fail before the report is touched; the batch run writes
      // nothing on standard output before its summary, after the whole run,
      // so its report is the finished one again.
      EXPECT_EQ(report, finished) << what;
      if (c.args.size() > 1 && c.args[0] == "screen") {
        // The screening's files were written before the table.
        EXPECT_NE(ReadFile(folder / "NUEVEBAR_screen.csv").find("rank,fault_bus"),
                  std::string::npos) << what;
        EXPECT_NE(ReadFile(folder / "NUEVEBAR_screen.html").find("</html>"), std::string::npos)
            << what;
      }
    }
  }
}

// The reader takes the first line and goes (kirvo screen CASE39 | head -1):
// the pipe holds 4096 bytes, so what the command writes after the reader
// has gone fails however the two processes are scheduled.
TEST(ClosedOutput, AReaderThatGoesAfterOneLineEndsTheCommandQuietly) {
  struct Case {
    std::vector<std::string> args;
    const char* example;
    std::vector<const char*> whole_files;  // written before the console's output
  } const cases[] = {
      {{"screen", "CASE39", "--jobs", "2"}, "CASE39", {"CASE39_screen.csv", "CASE39_screen.html"}},
      {{"export", "NUEVEBAR"}, "NUEVEBAR", {}},
      {{"screen", "NUEVEBAR", "--json"}, "NUEVEBAR", {"NUEVEBAR_screen.csv"}},
  };
  for (const Case& c : cases) {
    const std::string what = "kirvo " + c.args[0] + " " + c.args[1];
    ScratchFolder folder;
    CopyExample(folder, c.example);
    if (c.args[0] == "export") {
      ASSERT_EQ(RunKirvo(folder, nullptr, c.example).status, 0);
    }
    // Close-on-exec: the child must not hold the read end itself.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
    const pid_t pid = StartKirvo(folder, c.args, -1, ends[1]);
    ::close(ends[1]);
    std::string line;
    char byte = 0;
    while (line.find('\n') == std::string::npos && ::read(ends[0], &byte, 1) == 1) line += byte;
    ::close(ends[0]);
    const int status = WaitKirvo(pid);
    EXPECT_EQ(status, 141) << what << "\n" << ReadFile(folder / ".kirvo-err");
    EXPECT_EQ(ReadFile(folder / ".kirvo-err"), "") << what;
    // The line read is the first of the whole output.
    ScratchFolder again;
    CopyExample(again, c.example);
    if (c.args[0] == "export") {
      ASSERT_EQ(RunKirvo(again, nullptr, c.example).status, 0);
    }
    std::string args;
    for (const std::string& a : c.args) args += " " + a;
    const ProgramResult whole = RunKirvo(again, nullptr, args);
    ASSERT_EQ(whole.status, 0) << what << whole.err;
    // More than the pipe holds.
    EXPECT_GT(whole.out.size(), 4096u) << what;
    EXPECT_EQ(line, whole.out.substr(0, line.size())) << what;
    for (const char* file : c.whole_files) {
      EXPECT_EQ(ReadFile(folder / file), ReadFile(again / file)) << what << " " << file;
    }
  }
}

}  // namespace
}  // namespace kirvo::testing
