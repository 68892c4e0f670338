// Files read and replaced whole: the size bound counted as the bytes
// arrive, and a replacement that leaves the old content or the new one,
// never part of it, and no file of its own behind.
#include "recordio/whole_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "recordio/io_failure.h"
#include "testing/files.h"

namespace kirvo {
namespace {

using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

TEST(ReadWholeFile, TheBoundTakesAFileOfItsSizeAndRefusesOneByteMore) {
  ScratchFolder folder;
  WriteFile(folder / "diez.txt", "0123456789");
  EXPECT_EQ(ReadWholeFile((folder / "diez.txt").string(), 10), "0123456789");
  try {
    ReadWholeFile((folder / "diez.txt").string(), 9, nullptr, "the list");
    ADD_FAILURE() << "read";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.Diagnostic(), "kirvo: the list\nkirvo: " + std::string(kFileTooLarge) +
                                        ": 9 bytes\n");
  }
  // A FIFO is refused at once, never waited on.
  ASSERT_EQ(::mkfifo((folder / "tubo").c_str(), 0600), 0);
  try {
    ReadWholeFile((folder / "tubo").string());
    ADD_FAILURE() << "read";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.unit(), "file '" + (folder / "tubo").string() + "'");
    EXPECT_EQ(failure.value(), "it is not a regular file");
  }
}

TEST(FileReplacement, TheNameLeadsToTheOldContentUntilTheNewIsComplete) {
  ScratchFolder folder;
  const std::string path = (folder / "tabla.csv").string();
  WriteFile(path, "vieja\n");
  {
    FileReplacement replacement(path, {});
    replacement.Write("nueva, ");
    EXPECT_EQ(ReadFile(path), "vieja\n");
    EXPECT_EQ(folder.Files().size(), 2u);  // the old file and the one being written
    // Dropped without Commit (a failure on the way): nothing changes.
  }
  EXPECT_EQ(ReadFile(path), "vieja\n");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"tabla.csv"}));
  ReplaceWholeFile(path, "nueva\n");
  EXPECT_EQ(ReadFile(path), "nueva\n");
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"tabla.csv"}));
}

TEST(FileReplacement, ADeviceIsWrittenInPlaceAndAFileBeingReadIsRefused) {
  ScratchFolder folder;
  const std::filesystem::path null = folder / "nulo.csv";
  std::filesystem::create_symlink("/dev/null", null);
  ReplaceWholeFile(null.string(), "a ninguna parte\n");
  EXPECT_TRUE(std::filesystem::is_symlink(null));
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"nulo.csv"}));

  const std::string input = (folder / "caso.est").string();
  WriteFile(input, "el caso\n");
  const FileIdentity read[] = {IdentityOfFile(input, "the case file")};
  try {
    ReplaceWholeFile(input, "encima\n", read);
    ADD_FAILURE() << "written";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.Diagnostic(), "kirvo: file '" + input +
                                        "'\nkirvo: Cannot write file: it is the case file being "
                                        "read\n");
  }
  EXPECT_EQ(ReadFile(input), "el caso\n");
}

}  // namespace
}  // namespace kirvo
