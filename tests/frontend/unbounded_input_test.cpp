// End-to-end tests of inputs without end: a case line with no line feed
// (a file of 64 MiB of NUL bytes, a huge title, a last line past the
// bound), and the console fed from /dev/zero; a case text too long for the
// front ends that keep it whole.  Each is an input/output failure naming the
// file and the record, within a bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The largest resident size of the runs made so far by this test process.
long PeakChildKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// Without the bound a run would take all the machine's memory: a run is
// given 512 MB of address space (not under the address or the thread
// sanitizer, which reserve terabytes) and 60 seconds.
std::string Limits() {
  return kSanitized ? "timeout 60 " : "ulimit -v 524288; timeout 60 ";
}

std::string UnamaqWith(int line, const std::string& replacement, bool final_line_feed = true) {
  std::string text = ReadFile(ExamplesFolder() / "UNAMAQ.EST");
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start);
  text.replace(start, end - start, replacement);
  if (!final_line_feed) text.resize(start + replacement.size());
  return text;
}

TEST(UnboundedInput, ARecordLongerThanOneMebibyteIsAnInputOutputFailureInBoundedMemory) {
  const std::string mib(1 << 20, 'T');
  struct Case {
    const char* what;
    std::string file;  // written as CASO.EST; empty: 64 MiB of NUL bytes
    const char* console;
    const char* where;  // on standard error
  } cases[] = {
      {"64 MiB of NUL bytes", "", "CASO\n\n", "case file 'CASO.EST', record 1"},
      {"a title of three mebibytes", UnamaqWith(0, std::string(3 << 20, 'T')), "CASO\n\n",
       "case file 'CASO.EST', record 1"},
      {"a second title one character too long", UnamaqWith(1, mib + "T"), "CASO\n\n",
       "case file 'CASO.EST', record 2"},
      {"a last line without line feed one character too long",
       UnamaqWith(3, mib + "T", /*final_line_feed=*/false), "CASO\n\n",
       "case file 'CASO.EST', record 4"},
      {"the console fed from /dev/zero", "", nullptr, "console (standard input), record 1"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (c.file.empty()) {
      WriteFile(folder / "CASO.EST", "");
      fs::resize_file(folder / "CASO.EST", 64 << 20);  // a sparse file: no disk used
    } else {
      WriteFile(folder / "CASO.EST", c.file);
    }
    std::string prefix = Limits();
    // With no console text, standard input is /dev/zero (.kirvo-in a link to it).
    if (!c.console) fs::create_symlink("/dev/zero", folder / ".kirvo-in");
    ProgramResult run = RunKirvo(folder, c.console ? c.console : "", "", prefix);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.where), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find("Record longer than 1048576 characters"), std::string::npos)
        << c.what << "\n" << run.err;
    if (!kSanitized) {
      EXPECT_LT(PeakChildKilobytes(), 32 * 1024) << c.what;
    }
  }
}

TEST(UnboundedInput, ARecordOfExactlyOneMebibyteIsRead) {
  ScratchFolder folder;
  WriteFile(folder / "CASO.EST", UnamaqWith(0, std::string(1 << 20, 'T')));
  ProgramResult run = RunKirvo(folder, "CASO\n\n", "", Limits());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(folder / "CASO.SAL").find("FIN DEL CASO"), std::string::npos);
}

// The front ends that keep the case text for many trials (cct, screen,
// modes) bound the whole text, not only each record: eight mebibytes of
// line feeds would take ten times that in memory with the index of lines.
TEST(UnboundedInput, TheFrontEndsThatKeepTheCaseTextBoundIt) {
  for (const char* command : {"cct", "screen", "modes"}) {
    SCOPED_TRACE(command);
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", std::string(8 << 20, '\n'));
    ProgramResult run = RunKirvo(folder, nullptr, std::string(command) + " CASO", Limits());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err,
              "kirvo: case file 'CASO.EST', record 2097153\n"
              "kirvo: Case file longer than 2097152 characters\n");
    if (!kSanitized) {
      EXPECT_LT(PeakChildKilobytes(), 32 * 1024);
    }
  }
}

// A file of size bytes of 'x' then CR LF, written a mebibyte at a time:
// the test itself stays small, since a child's peak counts the memory of
// the process that started it.
void WriteLongLine(const fs::path& path, std::size_t size) {
  const std::string piece(1 << 20, 'x');
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (std::size_t done = 0; done < size; done += piece.size()) {
    std::fwrite(piece.data(), 1, std::min(piece.size(), size - done), file);
  }
  std::fputs("\r\n", file);
  std::fclose(file);
}

// A contingency list or a result file without line ends, or with one huge
// line, is an input/output failure at its line, in bounded memory: never
// the whole line echoed, never an abort.
TEST(UnboundedInput, AListFileWithAHugeLineIsRefusedAtItsLineInBoundedMemory) {
  struct Case {
    const char* what;
    std::uintmax_t size;  // of NUL bytes (a sparse file); 0: a line of 50 MB
  } const cases[] = {{"a line of 50 MB", 0}, {"4 GiB without a line end", std::uintmax_t{4} << 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    CopyExample(folder, "CASE39");
    if (c.size == 0) {
      WriteLongLine(folder / "lista.txt", 50'000'000);
    } else {
      WriteFile(folder / "lista.txt", "");
      fs::resize_file(folder / "lista.txt", c.size);
    }
    ProgramResult run = RunKirvo(folder, "", "screen CASE39 --list lista.txt", Limits());
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 300);
    EXPECT_EQ(run.err, "kirvo: file 'lista.txt', line 1\n"
                       "kirvo: Line longer than 1048576 characters\n");
    if (!kSanitized) {
      EXPECT_LT(PeakChildKilobytes(), 32 * 1024);
    }
  }
}

TEST(UnboundedInput, AHugeResultFileIsAFailureOfPlotAndExportInBoundedMemory) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ASSERT_EQ(RunKirvo(folder, "", "NUEVEBAR").status, 0);
  // Eight gibibytes of NUL bytes, no line end (a sparse file: no disk used).
  WriteFile(folder / "NUEVEBAR_E.ADF", "");
  fs::resize_file(folder / "NUEVEBAR_E.ADF", std::uintmax_t{8} << 30);
  for (const char* command : {"plot", "export"}) {
    SCOPED_TRACE(command);
    // Without --force: a file without its last line end is a run that did
    // not finish; with it, the line is too long.
    ProgramResult run = RunKirvo(folder, "", std::string(command) + " NUEVEBAR", Limits());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("NUEVEBAR_E.ADF termina a mitad de una linea"), std::string::npos)
        << run.err;
    run = RunKirvo(folder, "", std::string(command) + " NUEVEBAR --force", Limits());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "kirvo: file 'NUEVEBAR_E.ADF', line 1\n"
                       "kirvo: Line longer than 1048576 characters\n");
  }
  if (!kSanitized) {
    EXPECT_LT(PeakChildKilobytes(), 32 * 1024);
  }
  // 200 MB of whole lines of another kind: refused at line 1 of the file.
  WriteLongLine(folder / "NUEVEBAR_E.ADF", 200'000'000);
  ProgramResult run = RunKirvo(folder, "", "plot NUEVEBAR", Limits());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Line longer than 1048576 characters"), std::string::npos) << run.err;
  if (!kSanitized) {
    EXPECT_LT(PeakChildKilobytes(), 32 * 1024);
  }
}

}  // namespace
}  // namespace kirvo::testing
