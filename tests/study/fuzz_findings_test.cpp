// Regression tests of the study fuzzer's findings: every case file kept
// under tests/data/fuzz/study is run through the whole study again, in
// memory; it must end in one of the study's own ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fuzz/study_fuzz_case.h"
#include "testing/files.h"

namespace {

TEST(StudyFuzzFindings, EveryKeptFindingEndsInOneOfTheStudysOwnWays) {
  const std::filesystem::path folder =
      std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "fuzz" / "study";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no study findings kept";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string bytes = kirvo::testing::ReadFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    std::string end;
    EXPECT_NO_THROW(end = kirvo::fuzz::StudyFuzzCase(bytes));
    EXPECT_TRUE(end == "normal" || end == "io" || end == "stopped" || end == "cap") << end;
  }
}

// The examples run to their normal end through the same in-memory path.
TEST(StudyFuzzFindings, TheExamplesRunToTheirNormalEndInMemory) {
  const std::filesystem::path examples = std::filesystem::path(KIRVO_SOURCE_DIR) / "examples";
  for (std::string name : {"UNAMAQ", "DOSMAQ", "NUEVEBAR"}) {
    const std::string bytes = kirvo::testing::ReadFile(examples / (name + ".EST"));
    EXPECT_EQ(kirvo::fuzz::StudyFuzzCase(bytes), "normal") << name;
  }
}

}  // namespace
