// Guard: the validation cases that the physics tests compare against must be
// present.  The tests that read them skip a missing file; this one fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ValidationData, EveryExampleHasItsCaseFileAndIndependentReference) {
  namespace fs = std::filesystem;
  const fs::path root(KIRVO_SOURCE_DIR);
  for (std::string name : {"NUEVEBAR", "DOSMAQ", "UNAMAQ", "MAXIMO", "GRANDE"}) {
    std::string folder = name;
    for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(fs::is_regular_file(root / "examples" / (name + ".EST"))) << name;
    EXPECT_TRUE(fs::is_regular_file(root / "tests" / "data" / folder / "README.md")) << name;
    EXPECT_TRUE(fs::is_regular_file(root / "tests" / "data" / folder / "reference.txt")) << name;
  }
}

}  // namespace
