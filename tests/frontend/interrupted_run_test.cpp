// End-to-end tests of SIGINT and SIGTERM during a run: the run stops at a
// record boundary, every file holds what was written to it up to there
// (whole records), one line on standard error says the run was interrupted
// and when, and the status is 130 or 143.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "long_run.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

struct Signal {
  int number;
  const char* name;
  int status;
} const kSignals[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}};

bool EndsWithRecordEnd(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

TEST(InterruptedRun, DuringTheIntegrationEveryFileIsFlushedAtARecordBoundary) {
  for (const Signal& s : kSignals) {
    SCOPED_TRACE(s.name);
    ScratchFolder folder;
    WriteFile(folder / "LARGO.EST", LongCase());
    const pid_t pid = StartKirvo(folder, {"LARGO"});
    // The first block of samples has reached its file: the integration runs.
    const bool started = WaitFor([&] {
      std::error_code ec;
      return fs::file_size(folder / "LARGO_d.ADF", ec) > 0 && !ec;
    });
    ::kill(pid, s.number);
    const int status = WaitKirvo(pid);
    ASSERT_TRUE(started);
    const std::string err = ReadFile(folder / ".kirvo-err");
    ASSERT_EQ(status, s.status) << err;
    const std::string lead = std::string("kirvo: corrida interrumpida por ") + s.name +
                             " en el tiempo simulado t = ";
    ASSERT_EQ(err.rfind(lead, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
    const double t = std::stod(err.substr(lead.size()));
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 28.8);

    const std::string report = ReadFile(folder / "LARGO.SAL");
    EXPECT_TRUE(EndsWithRecordEnd(report));
    EXPECT_EQ(report.find("FIN DEL CASO"), std::string::npos);
    EXPECT_TRUE(EndsWithRecordEnd(ReadFile(folder / "KIRVOPAX.DBG")));
    // The five result files end with the same sample, whole.
    std::size_t rows = 0;
    for (const char* file : {"LARGO_d.ADF", "LARGO_w.ADF", "LARGO_a.ADF", "LARGO_E.ADF",
                             "LARGO_P.ADF"}) {
      const std::string text = ReadFile(folder / file);
      EXPECT_TRUE(EndsWithRecordEnd(text)) << file;
      const std::size_t n = Records(text).size();
      if (rows == 0) rows = n;
      EXPECT_EQ(n, rows) << file;
    }
    EXPECT_GT(rows, 2u);
  }
}

TEST(InterruptedRun, AtThePauseTheReportKeepsItsPreamble) {
  for (const Signal& s : kSignals) {
    SCOPED_TRACE(s.name);
    ScratchFolder folder;
    CopyExample(folder, "UNAMAQ");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = StartKirvo(folder, {}, ends[0]);
    ::close(ends[0]);
    ASSERT_EQ(::write(ends[1], "UNAMAQ\n", 7), 7);  // the name, and no key for the pause
    const bool paused = WaitFor([&] {
      return ReadFile(folder / ".kirvo-out").find("PRESIONE CUALQUIER TECLA") != std::string::npos;
    });
    ::kill(pid, s.number);
    const int status = WaitKirvo(pid);
    ::close(ends[1]);
    ASSERT_TRUE(paused);
    EXPECT_EQ(status, s.status);
    EXPECT_EQ(ReadFile(folder / ".kirvo-err"), std::string("kirvo: corrida interrumpida por ") +
                                                   s.name + " antes de comenzar la simulacion\n");
    const std::string report = ReadFile(folder / "UNAMAQ.SAL");
    EXPECT_NE(report.find("ARCHIVOS A SER GENERADOS"), std::string::npos);
    EXPECT_TRUE(EndsWithRecordEnd(report));
  }
}

}  // namespace
}  // namespace kirvo::testing
