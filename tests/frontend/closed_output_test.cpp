// End-to-end tests of a standard output that cannot be written: a pipe
// whose reader is gone (kirvo NUEVEBAR | true) and a full device.  The
// failed console write is an input/output failure: status 1, the
// diagnostic on standard error, and every file keeps what was written to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

TEST(ClosedOutput, AFailedConsoleWriteIsAnInputOutputFailureAndNoFileIsLost) {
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
      EXPECT_EQ(status, 1) << what << "\n" << err;
      const std::string diagnostic =
          std::string("kirvo: console (standard output)\nkirvo: Write failed: ") +
          (closed_pipe ? "Broken pipe" : "No space left on device") + "\n";
      EXPECT_NE(err.find(diagnostic), std::string::npos) << what << "\n" << err;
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

}  // namespace
}  // namespace kirvo::testing
