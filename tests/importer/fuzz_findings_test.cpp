// Regression tests of the import fuzzer's findings: every file kept under
// tests/data/fuzz/import is run through the fuzz case again; it must end
// in a written case or one of the importer's own failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fuzz/import_fuzz_case.h"
#include "testing/files.h"

namespace {

namespace fs = std::filesystem;

TEST(ImportFuzzFindings, EveryKeptFindingEndsInACaseOrARefusal) {
  const fs::path folder = fs::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "fuzz" / "import";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no import findings kept";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string bytes = kirvo::testing::ReadFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    std::string end;
    EXPECT_NO_THROW(end = kirvo::fuzz::ImportFuzzCase(bytes));
    EXPECT_TRUE(end == "written" || end == "refused") << end;
  }
}

// The fuzzer's seeds, the shipped cases with their machine tables, are
// written through the same path.
TEST(ImportFuzzFindings, TheShippedCasesAreWrittenThroughTheFuzzPath) {
  const fs::path matpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";
  for (const char* name : {"case9", "case39"}) {
    const std::string bytes = kirvo::testing::ReadFile(matpower / (std::string(name) + ".m")) +
                              std::string(1, '\0') +
                              kirvo::testing::ReadFile(matpower / (std::string(name) + "_machines.csv"));
    EXPECT_EQ(kirvo::fuzz::ImportFuzzCase(bytes), "written") << name;
    EXPECT_EQ(kirvo::fuzz::ImportFuzzCase(bytes + " "), "written") << name << ", Q limits held";
  }
}

}  // namespace
