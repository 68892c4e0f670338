// End-to-end tests of hostile case files: huge lines, NUL bytes, missing or
// unusual line ends, counts at and past the capacities, event times and
// steps whose step count cannot be formed.  Each gets its refusal, its
// input/output failure or its written behaviour; none may crash or hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// The lines of the one-machine example (LF line ends).
std::vector<std::string> BaseLines() {
  // The file is split by hand at each LF, and a CR before the LF is dropped, so the lines carry no
  // line end and JoinLines can put back whichever one a case needs.
  std::string text = ReadFile(ExamplesFolder() / "UNAMAQ.EST");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without an LF runs to the end of the text; start then becomes size + 1 and the
    // loop stops. A text that does end in LF yields no extra empty line.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The terminator follows the last line too, so the result ends with one unless a case removes it.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Line numbers (0-based) of the example's records.
constexpr int kTitle = 0, kSizes = 3, kLine = 8, kGenerator = 11, kFirstEvent = 14;

// Builds a fixed-column event record: four right-aligned fields of 8 columns, the word in columns
// 33 to 47 and the bus name from column 48. The third and fourth fields are fixed at 50 and 1,
// since the cases vary only the times, the step and the word.
std::string EventRecord(const std::string& start, const std::string& step, const std::string& word,
                        const std::string& bus = "") {
  // Text wider than its field is kept whole, because subtracting a larger size from the width
  // would wrap around; such a text would shift the columns after it.
  auto field = [](std::string s, std::size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
  };
  // The word must have at most 15 characters: the subtraction is unsigned and has no guard here.
  std::string word_field = word + std::string(15 - word.size(), ' ');
  return field(start, 8) + field(step, 8) + field("50", 8) + field("1", 8) + word_field + bus;
}

// One row of the table below. The text is a function, so each file is built only when its turn
// comes, and the expected status selects which checks the loop makes.
struct HostileCase {
  const char* what;
  std::function<std::string()> text;
  int status;
  const char* message;  // in the console (status 2) or on standard error (status 1)
};

TEST(HostileCaseFiles, EachEndsWithItsRefusalFailureOrWrittenBehaviour) {
  // Returns a builder that swaps one record of the example for another. The capture is by value
  // because the builder runs after this call has returned and its parameters are gone.
  auto with = [](int line, std::string replacement) {
    return [=] {
      auto lines = BaseLines();
      lines[line] = replacement;
      return JoinLines(lines);
    };
  };
  auto events = [](std::vector<std::string> records) {
    return [=] {
      auto lines = BaseLines();
      lines.resize(kFirstEvent);
      for (const auto& r : records) lines.push_back(r);
      return JoinLines(lines);
    };
  };
  // Strings holding a NUL byte are built with an explicit length (14 and 40), because construction
  // from a plain literal would stop at the NUL and the hostile byte would never reach the file.
  const std::vector<HostileCase> cases = {
      {"a title of one mebibyte", with(kTitle, std::string(1 << 20, 'T')), 0, ""},
      {"a NUL byte in a title", with(kTitle, std::string("TITULO\0CON NUL", 14)), 0, ""},
      {"a NUL byte in a numeric field", with(kSizes, std::string("       2\0      1"
                                                                "       0       2   50.00", 40)),
       1, "Bad value during integer read"},
      {"no final line end", [] {
         // JoinLines has ended the last record with an LF; removing that one character leaves the
         // record itself whole.
         std::string text = JoinLines(BaseLines());
         text.pop_back();
         return text;
       }, 0, ""},
      {"CR LF line ends", [] { return JoinLines(BaseLines(), "\r\n"); }, 0, ""},
      {"CR-only line ends: one record", [] { return JoinLines(BaseLines(), "\r"); }, 1,
       "End of file"},
      {"a file cut short in the generators", [] {
         auto lines = BaseLines();
         // Record 11 is the first generator and the sizes record announces two, so the file ends
         // where the second is expected.
         lines.resize(kGenerator + 1);
         return JoinLines(lines);
       }, 1, "End of file"},
      {"no buses", with(kSizes, "       0       1       0       2   50.00"), 2, "NB = 0"},
      {"twenty generators", with(kSizes, "      10       1       0      20   50.00"), 2, "NG = 20"},
      {"100 nodes", with(kSizes, "      82       1       0      18   50.00"), 2, "NG + NB = 100"},
      {"201 links", with(kSizes, "       2     101     100       2   50.00"), 2, "NL + NTR = 201"},
      {"a negative line count", with(kSizes, "       2      -1       0       2   50.00"), 2,
       "NL = -1"},
      {"a line without impedance", with(kLine, "MAQUINA INFINITA  0.0000  0.0000"), 2,
       "LINEA"},
      {"control bytes in an unknown bus name", with(kLine, "MAQUINA INF\x1b[2J\t  0.0000  0.3000"), 2,
       "LA BARRA 'INF\\x1b[2J\\t' NO EXISTE"},
      {"a zero step", events({EventRecord("0.0000", "0.0000", "CN"), EventRecord("1.0", "", "FS")}),
       2, "PASO"},
      {"a step count of 32768",
       events({EventRecord("0.0000", "0.0001", "CN"), EventRecord("3.2768", "", "FS")}), 2,
       "AXIT"},
      {"a step count of 32767 is run",
       events({EventRecord("0.0000", "0.0001", "CN"), EventRecord("3.2767", "", "FS")}), 0, ""},
      {"a huge step count",
       events({EventRecord("0.0000", "0.0001", "CN"), EventRecord("9999.", "", "FS")}), 2, "AXIT"},
      {"a huge negative step count",
       events({EventRecord("9999.", "0.0001", "CN"), EventRecord("0.0000", "", "FS")}), 2, "AXIT"},
      {"an end time that is not a number",
       events({EventRecord("0.0000", "0.0100", "CN"), EventRecord("NaN", "", "FS")}), 2,
       "EVENTO 2 (LINEA 16 DEL ARCHIVO): TINICIO = NAN"},
      {"an infinite start time",
       events({EventRecord("-Inf", "0.0100", "CN"), EventRecord("1.0", "", "FS")}), 2,
       "EVENTO 1 (LINEA 15 DEL ARCHIVO): TINICIO = -INFINITO"},
      {"a small negative step count is run",
       events({EventRecord("0.5000", "0.0100", "CN"), EventRecord("0.0000", "", "FS")}), 0, ""},
      {"no closing record among ten", [] {
         std::vector<std::string> records;
         // Ten well-formed events, none with the closing word, so the refusal must come from the
         // missing FS and not from a bad field.
         for (int i = 0; i < 10; ++i) records.push_back(EventRecord("0.0", "0.0010", "CN"));
         auto lines = BaseLines();
         lines.resize(kFirstEvent);
         for (const auto& r : records) lines.push_back(r);
         return JoinLines(lines);
       }, 2, "FS"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    WriteFile(folder / "HOSTIL.EST", c.text());
    ProgramResult run = RunKirvo(folder, nullptr, "HOSTIL");
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out << run.err;
    if (c.status == 2) {
      // The batch console is standard error.
      std::size_t at = run.err.find(" *** CASO RECHAZADO: ");
      // Stops the test when the refusal is absent, since substr below would throw on npos.
      ASSERT_NE(at, std::string::npos) << c.what << "\n" << run.err;
      // The refusal is cut at its CR LF and then looked up whole in the report, so console and
      // report must carry the same text, not merely the same message fragment.
      std::string line = run.err.substr(at, run.err.find("\r\n", at) - at);
      EXPECT_NE(line.find(c.message), std::string::npos) << c.what << ": " << line;
      EXPECT_NE(ReadFile(folder / "HOSTIL.SAL").find(line), std::string::npos) << c.what;
    } else if (c.status == 1) {
      // An input failure is looked for on standard error alone; nothing is asked of the report,
      // unlike for a refusal.
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    } else {
      // A case that is accepted must also reach the end of its report: status 0 alone would not
      // show that the study was completed.
      EXPECT_NE(ReadFile(folder / "HOSTIL.SAL").find("FIN DEL CASO"), std::string::npos)
          << c.what;
    }
  }
}

// The diagnostic shows the whole field, with its NUL and escape bytes as
// escapes, and finishes its line.
TEST(HostileCaseFiles, TheDiagnosticShowsBytesThatAreNotPrintableAsEscapes) {
  auto lines = BaseLines();
  // The second field is NUL, ESC, "[2J", two blanks and "1": 8 bytes, columns 9 to 16 as the
  // message says. The length of 40 keeps the NUL from ending the string, and index 3 is the record
  // the message counts as 4.
  lines[kSizes] = std::string("       2\0\x1b[2J  1       0       2   50.00", 40);
  ScratchFolder folder;
  WriteFile(folder / "HOSTIL.EST", JoinLines(lines));
  ProgramResult run = RunKirvo(folder, nullptr, "HOSTIL");
  EXPECT_EQ(run.status, 1);
  // Compared whole, so a diagnostic cut at the NUL, or one with a missing last line end, fails.
  EXPECT_EQ(run.err,
            "kirvo: case file 'HOSTIL.EST', record 4\n"
            "kirvo: Bad value during integer read: '\\0\\x1b[2J  1' in I8 field, columns 9-16\n");
}

// A machine name with an escape sequence runs (names are free text), and
// every front end's summary on the terminal shows it as an escape: no raw
// escape byte reaches standard output or standard error.
TEST(HostileCaseFiles, TheSummariesShowControlBytesOfNamesAsEscapes) {
  std::string text = ReadFile(ExamplesFolder() / "DOSMAQ.EST");
  const std::size_t at = text.find("GRANDE  CENTRAL");
  ASSERT_NE(at, std::string::npos);
  // The replacement is 8 bytes long, like the "GRANDE  " it overwrites, so the fields after the
  // name stay in their columns.
  text.replace(at, 8, "GR\x1b[2JE ");
  struct Case {
    const char* command;
    const char* shown;
  } const cases[] = {
      {"CASO", "separacion angular maxima 18.422 grados entre CHICA y GR\\x1b[2JE en t = 0.360 s"},
      {"cct CASO", "separacion maxima 50.437 grados entre CHICA y GR\\x1b[2JE en t = 0.815 s"},
      {"screen CASO --jobs 1", " 714.6 GR\\x1b[2JE-CHICA "},
      {"modes CASO", "participacion: CHICA 1.0000, GR\\x1b[2JE 0.1023"},
  };
  // The same altered case goes through the batch run, cct, screen and modes, each in a folder of
  // its own so that no output of one is seen by the next.
  for (const Case& c : cases) {
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", text);
    ProgramResult run = RunKirvo(folder, nullptr, c.command);
    EXPECT_EQ(run.status, 0) << c.command << "\n" << run.err;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.command << "\n" << run.out;
    // Both streams are joined and searched for the raw byte; the check above only shows that the
    // escaped form is present, not that the raw one is absent.
    EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << c.command;
  }
}

}  // namespace
}  // namespace kirvo::testing
