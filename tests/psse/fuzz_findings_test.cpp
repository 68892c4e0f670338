// Regression tests of the network readers' fuzz target: every file kept
// under tests/data/fuzz/network is run through the fuzz case again and must
// end in a network read or one of the readers' own failures; the target's
// seeds (fuzz/network_seeds) must be read whole, so that the fuzzer starts
// from inputs that reach every section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fuzz/network_fuzz_case.h"
#include "testing/files.h"

namespace {

namespace fs = std::filesystem;

TEST(NetworkFuzzFindings, EveryKeptFindingEndsInANetworkOrARefusal) {
  const fs::path folder = fs::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "fuzz" / "network";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no network findings kept";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string bytes = kirvo::testing::ReadFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    std::string end;
    EXPECT_NO_THROW(end = kirvo::fuzz::NetworkFuzzCase(bytes));
    EXPECT_TRUE(end == "read" || end == "refused") << end;
  }
}

TEST(NetworkFuzzFindings, TheSeedsAreReadWholeAtEveryVersionChoice) {
  const fs::path folder = fs::path(KIRVO_SOURCE_DIR) / "fuzz" / "network_seeds";
  ASSERT_TRUE(fs::is_directory(folder));
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string bytes = kirvo::testing::ReadFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    // Their length picks the version: REV or the layout, 23, 33.  The
    // version 23 seed is refused read as 33 and the other way round.
    const bool v23 = entry.path().filename().string().ends_with("v23");
    for (const std::string& tail : {std::string(), std::string(" "), std::string("  ")}) {
      const std::string input = bytes + tail;
      const int version = (input.size() - 1) % 3 == 0 ? 0 : (input.size() - 1) % 3 == 1 ? 23 : 33;
      const bool fits = version == 0 || (version == 23) == v23;
      EXPECT_EQ(kirvo::fuzz::NetworkFuzzCase(input), fits ? "read" : "refused")
          << "version " << version;
    }
  }
  const fs::path matpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower" / "case9.m";
  EXPECT_EQ(kirvo::fuzz::NetworkFuzzCase("M" + kirvo::testing::ReadFile(matpower)), "read");
}

}  // namespace
