// Files read and replaced whole: the size bound counted as the bytes
// arrive, and a replacement that leaves the old content or the new one,
// never part of it, and no file of its own behind.
#include "recordio/whole_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

TEST(ReadWholeFile, TheLineBoundTakesALineOfItsLengthAndRefusesOneCharacterMore) {
  ScratchFolder folder;
  WriteFile(folder / "lineas.txt", "abc\r\n12345\nxyz");
  const std::string path = (folder / "lineas.txt").string();
  EXPECT_EQ(ReadWholeFile(path, kNoSizeLimit, nullptr, {}, 6), "abc\r\n12345\nxyz");
  try {
    ReadWholeFile(path, kNoSizeLimit, nullptr, {}, 4);
    ADD_FAILURE() << "read";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.Diagnostic(),
              "kirvo: file '" + path + "', line 2\nkirvo: Line longer than 4 characters\n");
  }
  // 64 MiB without a line feed: refused at line 1 once the bound is passed.
  WriteFile(folder / "ceros", "");
  std::filesystem::resize_file(folder / "ceros", 64 << 20);
  EXPECT_THROW(ReadWholeFile((folder / "ceros").string(), kNoSizeLimit, nullptr, {}, 1 << 20),
               IoFailure);
}

std::vector<std::string> LinesOf(const std::string& path, std::size_t max_line,
                                 std::vector<bool>* cut = nullptr) {
  LineReader reader(path, max_line);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) {
    lines.push_back(line);
    if (cut) cut->push_back(reader.last_line_cut());
    EXPECT_EQ(reader.line_number(), static_cast<long>(lines.size()));
  }
  return lines;
}

TEST(LineReader, GivesEachLineWithoutItsEndAndSaysWhetherTheLastHadNone) {
  ScratchFolder folder;
  const std::string path = (folder / "l.txt").string();
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool last_cut;
  } const cases[] = {
      {"", {}, false},
      {"a\r\nbb\n\nccc\r\n", {"a", "bb", "", "ccc"}, false},
      {"a\r\nbb", {"a", "bb"}, true},
      {"a\r", {"a\r"}, true},  // a CR without its LF is part of the line
      {std::string(70000, 'x') + "\n" + std::string(70000, 'y'),
       {std::string(70000, 'x'), std::string(70000, 'y')}, true},
  };
  for (const Case& c : cases) {
    WriteFile(folder / "l.txt", c.text);
    std::vector<bool> cut;
    EXPECT_EQ(LinesOf(path, 1 << 20, &cut), c.lines) << c.text.substr(0, 20);
    if (!cut.empty()) {
      EXPECT_EQ(cut.back(), c.last_cut) << c.text.substr(0, 20);
    }
  }
}

TEST(LineReader, ALineLongerThanTheBoundIsRefusedAtItsLineInBoundedMemory) {
  ScratchFolder folder;
  const std::string path = (folder / "l.txt").string();
  // Exactly the bound, with CR LF or LF or nothing after it, is read.
  for (const char* end : {"\r\n", "\n", ""}) {
    WriteFile(folder / "l.txt", "ok\n" + std::string(100000, 'z') + end);
    EXPECT_EQ(LinesOf(path, 100000).size(), 2u) << end;
  }
  for (const char* end : {"\r\n", "\n", ""}) {
    WriteFile(folder / "l.txt", "ok\n" + std::string(100001, 'z') + end);
    try {
      LinesOf(path, 100000);
      ADD_FAILURE() << "read";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(failure.Diagnostic(),
                "kirvo: file '" + path + "', line 2\nkirvo: Line longer than 100000 characters\n");
    }
  }
  // Eight gibibytes of NUL bytes (a sparse file): refused after the bound.
  WriteFile(folder / "l.txt", "");
  std::filesystem::resize_file(folder / "l.txt", std::uintmax_t{8} << 30);
  EXPECT_THROW(LinesOf(path, 1 << 20), IoFailure);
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
