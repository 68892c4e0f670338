// Regression tests of the format fuzzer's findings: every file under
// tests/data/fuzz/format is run through the fuzz case again; it must end
// without a crash or a sanitizer report (in the sanitizer build).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fuzz/format_fuzz_case.h"
#include "testing/files.h"

namespace {

TEST(FormatFuzzFindings, EveryKeptFindingRunsCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "fuzz" / "format";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  int runs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".md") continue;
    const std::string bytes = kirvo::testing::ReadFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_NO_THROW(kirvo::fuzz::FormatFuzzCase(bytes));
    ++runs;
  }
  EXPECT_GT(runs, 0);
}

// The first finding, spelled out: an A field read into a text whose record
// holds nothing for it.
TEST(FormatFuzzFindings, AnEmptyTextFieldReadsAsBlanks) {
  kirvo::MemoryUnit in("fuzz input", "\n");
  kirvo::FixedText<8> name("XXXXXXXX");
  std::int32_t i = 7;
  kirvo::ReadRecord(in, "(I1,A8)", {i, name});
  EXPECT_EQ(i, 0);
  EXPECT_EQ(name.view(), "        ");
}

}  // namespace
