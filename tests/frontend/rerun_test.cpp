// End-to-end tests of a run over last run's outputs: whatever the old files
// held (the same case's longer output, the same first record followed by
// something else, part of a record, megabytes), each output ends up with
// exactly the bytes of a run in an empty folder, and a run interrupted
// halfway holds this run's whole records only, never an old tail.  A large
// old file that is linked, open elsewhere or carries attributes stays the
// same file; its permissions stay as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "child_process.h"
#include "long_run.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

const char* const kOutputs[] = {"NUEVEBAR.SAL",   "NUEVEBAR_d.ADF", "NUEVEBAR_w.ADF",
                                "NUEVEBAR_a.ADF", "NUEVEBAR_E.ADF", "NUEVEBAR_P.ADF",
                                "KIRVOPAX.DBG"};

std::string FirstRecord(const std::string& text) { return text.substr(0, text.find("\r\n") + 2); }

TEST(RunOverOldOutputs, EachOutputHoldsExactlyTheBytesOfARunInAnEmptyFolder) {
  ScratchFolder fresh;
  CopyExample(fresh, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(fresh, nullptr, "NUEVEBAR").status, 0);

  // What each output held before the run, from its fresh bytes.
  struct Old {
    const char* what;
    std::string (*make)(const std::string& fresh);
  } const olds[] = {
      {"the same output with more records after it",
       [](const std::string& f) { return f + f + "VIEJO\r\n"; }},
      {"the same output cut in the middle of a record",
       [](const std::string& f) { return f.substr(0, f.size() / 2 + 3); }},
      {"the first record followed by other records",
       [](const std::string& f) { return FirstRecord(f) + "VIEJO\r\nVIEJO\r\n"; }},
      {"the first record alone", [](const std::string& f) { return FirstRecord(f); }},
      {"the first record without its line end",
       [](const std::string& f) { return FirstRecord(f).substr(0, FirstRecord(f).size() - 1); }},
      {"the first record changed in its last character",
       [](const std::string& f) {
         std::string old = f;
         const std::size_t length = FirstRecord(f).size();
         old[length > 2 ? length - 3 : 0] ^= 1;
         return old;
       }},
      {"another case's output", [](const std::string&) { return std::string("VIEJO\r\n"); }},
  };
  for (const Old& old : olds) {
    SCOPED_TRACE(old.what);
    ScratchFolder folder;
    CopyExample(folder, "NUEVEBAR");
    for (const char* file : kOutputs) WriteFile(folder / file, old.make(ReadFile(fresh / file)));
    ASSERT_EQ(RunKirvo(folder, nullptr, "NUEVEBAR").status, 0);
    for (const char* file : kOutputs) {
      EXPECT_EQ(ReadFile(folder / file), ReadFile(fresh / file)) << file;
    }
  }
}

// The file-system flags of a file (chattr's), -1 where there are none.
long Flags(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  int flags = 0;
  const bool known = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return known ? flags : -1;
}

bool SetFlags(const fs::path& path, int more) {
  const long flags = Flags(path);
  if (flags < 0) return false;
  const int fd = ::open(path.c_str(), O_RDONLY);
  int wanted = static_cast<int>(flags) | more;
  const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0;
  if (fd >= 0) ::close(fd);
  return set && (Flags(path) & more) != 0;
}

// Megabytes of an old output: past the size from which a new file may
// take the old one's place.
std::string LargeOldOutput() {
  std::string old;
  for (int i = 0; i < 800000; ++i) old += "VIEJO\r\n";
  return old;
}

TEST(RunOverOldOutputs, ALargeOldFileKeepsWhatTellsItApartAndEndsWithTheNewBytes) {
  ScratchFolder fresh;
  CopyExample(fresh, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(fresh, nullptr, "NUEVEBAR").status, 0);
  const std::string expected = ReadFile(fresh / "NUEVEBAR.SAL");

  enum class Kind { kPlain, kHardLink, kSymbolicLink, kOpenElsewhere, kAttribute, kFlag };
  struct Case {
    const char* what;
    Kind kind;
  } const cases[] = {{"a plain file with its permissions", Kind::kPlain},
                     {"a file with a second name", Kind::kHardLink},
                     {"a symbolic link to a file", Kind::kSymbolicLink},
                     {"a file open in another process", Kind::kOpenElsewhere},
                     {"a file with an extended attribute", Kind::kAttribute},
                     {"a file with a file-system flag (no dump)", Kind::kFlag}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    CopyExample(folder, "NUEVEBAR");
    const fs::path report = folder / "NUEVEBAR.SAL";
    const fs::path target = folder / "elsewhere.SAL";
    WriteFile(c.kind == Kind::kSymbolicLink ? target : report, LargeOldOutput());
    if (c.kind == Kind::kSymbolicLink) fs::create_symlink("elsewhere.SAL", report);
    if (c.kind == Kind::kHardLink) fs::create_hard_link(report, target);
    ASSERT_EQ(::chmod(report.c_str(), 0604), 0);
    int held = -1;
    if (c.kind == Kind::kOpenElsewhere) held = ::open(report.c_str(), O_RDONLY);
    if (c.kind == Kind::kAttribute &&
        ::setxattr(report.c_str(), "user.kirvo", "1", 1, 0) != 0) {
      std::printf("no user attributes here: case skipped\n");
      continue;
    }
    if (c.kind == Kind::kFlag && !SetFlags(report, FS_NODUMP_FL)) {
      std::printf("no file-system flags here: case skipped\n");
      continue;
    }

    ASSERT_EQ(RunKirvo(folder, nullptr, "NUEVEBAR").status, 0);
    EXPECT_EQ(ReadFile(report), expected);
    struct stat st;
    ASSERT_EQ(::stat(report.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    switch (c.kind) {
      case Kind::kPlain:
        break;
      case Kind::kHardLink:
      case Kind::kSymbolicLink:
        EXPECT_EQ(ReadFile(target), expected);  // the same file, seen by its other name
        EXPECT_EQ(fs::is_symlink(report), c.kind == Kind::kSymbolicLink);
        break;
      case Kind::kOpenElsewhere: {
        std::string seen(expected.size() + 1, '\0');
        seen.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, ::pread(held, seen.data(), seen.size(), 0))));
        EXPECT_EQ(seen, expected);  // the reader's file is the one written
        ::close(held);
        break;
      }
      case Kind::kAttribute: {
        char value[4] = {};
        EXPECT_EQ(::getxattr(report.c_str(), "user.kirvo", value, sizeof value), 1);
        break;
      }
      case Kind::kFlag:
        EXPECT_NE(Flags(report) & FS_NODUMP_FL, 0);
        break;
    }
    // Nothing is left beside the outputs.
    std::set<std::string> files = folder.Files();
    files.erase("elsewhere.SAL");
    EXPECT_EQ(files, (std::set<std::string>{"NUEVEBAR.EST", "NUEVEBAR.SAL", "NUEVEBAR_d.ADF",
                                            "NUEVEBAR_w.ADF", "NUEVEBAR_a.ADF", "NUEVEBAR_E.ADF",
                                            "NUEVEBAR_P.ADF", "KIRVOPAX.DBG"}));
  }
}

TEST(RunOverOldOutputs, AnInterruptedRunLeavesItsOwnWholeRecordsAndNoOldTail) {
  const char* const outputs[] = {"LARGO.SAL",   "LARGO_d.ADF", "LARGO_w.ADF", "LARGO_a.ADF",
                                 "LARGO_E.ADF", "LARGO_P.ADF", "KIRVOPAX.DBG"};
  ScratchFolder folder;
  WriteFile(folder / "LARGO.EST", LongCase());
  // Last run's outputs: this run's first records (from a run stopped once
  // its samples reach the files), then an old tail far longer than one write.
  {
    const pid_t pid = StartKirvo(folder, {"LARGO"});
    WaitFor([&] {
      std::error_code ec;
      return fs::file_size(folder / "LARGO_d.ADF", ec) > 0 && !ec;
    });
    ::kill(pid, SIGTERM);
    WaitKirvo(pid);
  }
  std::string tail;
  for (int i = 0; i < 20000; ++i) tail += "VIEJO\r\n";
  for (const char* file : outputs) {
    const std::string text = ReadFile(folder / file);
    ASSERT_NE(text.find("\r\n"), std::string::npos) << file;
    WriteFile(folder / file, FirstRecord(text) + tail);
  }

  const pid_t pid = StartKirvo(folder, {"LARGO"});
  // The integration runs once the angles have more than their first record
  // and no old tail.
  const bool started = WaitFor([&] {
    const std::string angles = ReadFile(folder / "LARGO_d.ADF");
    return angles.find("VIEJO") == std::string::npos && Records(angles).size() > 2;
  });
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitKirvo(pid), 143) << ReadFile(folder / ".kirvo-err");
  ASSERT_TRUE(started);
  std::size_t rows = 0;
  for (const char* file : outputs) {
    const std::string text = ReadFile(folder / file);
    EXPECT_EQ(text.find("VIEJO"), std::string::npos) << file;
    EXPECT_EQ(text.compare(text.size() - 2, 2, "\r\n"), 0) << file;
    if (std::string(file).ends_with(".ADF")) {
      if (rows == 0) rows = Records(text).size();
      EXPECT_EQ(Records(text).size(), rows) << file;
    }
  }
  EXPECT_GT(rows, 2u);
}

}  // namespace
}  // namespace kirvo::testing
