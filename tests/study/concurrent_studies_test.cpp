// Two studies of different cases run at the same time on two threads give
// exactly the bytes each gives alone: every console line, report line,
// trace line and result-file row.  A study keeps its state in its own
// Study; nothing a run writes or reads is shared with another run.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "recordio/unit.h"
#include "study/case_files.h"
#include "study/run_study.h"
#include "testing/files.h"
#include "testing/memory_study.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

struct RunBytes {
  std::string end;  // "normal", or the reason of the stop
  std::string console, debug, report;
  std::array<std::string, 5> results;
  bool operator==(const RunBytes&) const = default;
};

std::string ExampleText(const std::string& name) {
  return testing::ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / (name + ".EST"));
}

// The whole study of the case on memory units, as the batch front end runs
// it after the preamble.
RunBytes RunInMemory(const std::string& name, const std::string& text) {
  Study study(FormFileNames(CaseName(name)));
  testing::MemoryUnits memory("case file '" + name + ".EST'", text);
  RunBytes bytes;
  try {
    RunStudy(study, memory.units);
    bytes.end = "normal";
  } catch (const StudyStopped& stopped) {
    bytes.end = stopped.reason;
  }
  bytes.console = memory.console.output();
  bytes.debug = memory.debug.output();
  bytes.report = memory.report.output();
  for (int i = 0; i < 5; ++i) bytes.results[i] = memory.results[i].output();
  return bytes;
}

TEST(ConcurrentStudies, TwoCasesOnTwoThreadsGiveTheBytesOfEachAlone) {
  const std::string names[2] = {"NUEVEBAR", "UNAMAQ"};
  const std::string texts[2] = {ExampleText(names[0]), ExampleText(names[1])};
  ASSERT_FALSE(texts[0].empty());
  ASSERT_FALSE(texts[1].empty());
  // Together first, while nothing of either run has been done before in
  // this process; then alone; then together again, in several rounds so
  // that the phases of the two runs meet in different places.
  auto together = [&] {
    std::array<RunBytes, 2> runs;
    std::thread first([&] { runs[0] = RunInMemory(names[0], texts[0]); });
    std::thread second([&] { runs[1] = RunInMemory(names[1], texts[1]); });
    first.join();
    second.join();
    return runs;
  };
  std::vector<std::array<RunBytes, 2>> rounds = {together()};
  const RunBytes alone[2] = {RunInMemory(names[0], texts[0]), RunInMemory(names[1], texts[1])};
  for (const RunBytes& run : alone) {
    ASSERT_EQ(run.end, "normal");
    ASSERT_NE(run.report.find("*** FIN DEL CASO TRATADO"), std::string::npos);
  }
  ASSERT_NE(alone[0].results[0], alone[1].results[0]);
  for (int round = 1; round < 4; ++round) rounds.push_back(together());
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    for (int i = 0; i < 2; ++i) {
      const RunBytes& run = rounds[round][i];
      EXPECT_EQ(run.end, alone[i].end) << names[i] << " round " << round;
      EXPECT_EQ(run.console, alone[i].console) << names[i] << " round " << round;
      EXPECT_EQ(run.debug, alone[i].debug) << names[i] << " round " << round;
      EXPECT_EQ(run.report, alone[i].report) << names[i] << " round " << round;
      for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(run.results[k], alone[i].results[k])
            << names[i] << " result file " << k << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace kirvo
