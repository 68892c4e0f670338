// The terminal table of `kirvo screen`: at most 80 columns on the bundled
// cases (more when COLUMNS or the terminal is wider), the 50 most critical
// contingencies in the CSV's order and a line naming the CSV for the rest,
// the notes as numbered footnotes each given once.
#include "frontend/screen_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "testing/records.h"

namespace kirvo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}


std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

using testing::CsvFields;

std::size_t Widest(const std::string& text) {
  std::size_t widest = 0;
  for (const std::string& line : Lines(text)) widest = std::max(widest, line.size());
  return widest;
}

// The rows of the table: the lines after the head "N  BARRA ..." up to the
// first line that does not start with a rank, but for the line opening the
// group of those that isolate part of the network (whose rows come after
// it, in isolating when given).
std::vector<std::vector<std::string>> TableRows(const std::string& out,
                                                std::set<std::string>* isolating = nullptr) {
  std::vector<std::vector<std::string>> rows;
  bool in_table = false, in_group = false;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> words = Words(line);
    if (!in_table) {
      in_table = words.size() > 1 && words[0] == "N" && words[1] == "BARRA";
      continue;
    }
    if (line == " aislan parte de la red:") {
      in_group = true;
      continue;
    }
    if (words.empty() || words[0].find_first_not_of("0123456789") != std::string::npos) break;
    rows.push_back(words);
    if (in_group && isolating) isolating->insert(words[0]);
  }
  return rows;
}

// The footnotes below the table: number -> text, lines joined.
std::map<int, std::string> Footnotes(const std::string& out) {
  std::map<int, std::string> notes;
  const std::size_t at = out.find("\n notas:\n");
  if (at == std::string::npos) return notes;
  int number = 0;
  for (const std::string& line : Lines(out.substr(at + 9))) {
    if (line.rfind(" archivos:", 0) == 0) break;
    const std::vector<std::string> words = Words(line);
    // "   12  text..." starts a note; deeper lines go on with it.
    if (line.size() > 5 && line[3] != ' ' && std::isdigit(static_cast<unsigned char>(line[3]))) {
      number = std::stoi(words[0]);
      notes[number] = line.substr(line.find(words[0]) + words[0].size() + 2);
    } else if (line.size() > 5 && line[4] != ' ' &&
               std::isdigit(static_cast<unsigned char>(line[4]))) {
      number = std::stoi(words[0]);
      notes[number] = line.substr(line.find(words[0]) + words[0].size() + 2);
    } else {
      notes[number] += " " + line.substr(line.find_first_not_of(' '));
    }
  }
  return notes;
}

// The CSV's lines by rank ("1", "2", ...), and the ranks of those that
// isolate part of the network.
std::map<std::string, std::vector<std::string>> CsvByRank(const std::string& csv,
                                                          std::vector<std::string>& whole,
                                                          std::vector<std::string>& isolating) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = CsvFields(lines[i]);
    (f[13] == "1" ? isolating : whole).push_back(f[0]);
    rows[f[0]] = std::move(f);
  }
  return rows;
}

// A row of the table holds its contingency's cells of the CSV.
void ExpectRowOfCsv(const std::vector<std::string>& row, const std::vector<std::string>& f) {
  SCOPED_TRACE(f[0]);
  ASSERT_GE(row.size(), 8u);
  EXPECT_EQ(row[1], f[1]);  // fault bus
  EXPECT_EQ(row[2], f[2].empty() ? "-" : f[2]);
  if (f[3] == "bracketed") {
    char critical[32], unstable[32];
    std::snprintf(critical, sizeof critical, "%.4f", std::stod(f[4]));
    std::snprintf(unstable, sizeof unstable, "%.4f", std::stod(f[6]));
    EXPECT_EQ(row[3], critical);
    EXPECT_EQ(row[4], unstable);
  }
}

// CASE39's 131 contingencies, 22 of them isolating a machine: the 50 most
// critical of those that leave the network whole, in rank order, and the
// line saying where the 81 others are.
TEST(ScreenTable, TheFiftyMostCriticalWithinEightyColumns) {
  ScratchFolder folder;
  CopyExample(folder, "CASE39");
  ProgramResult run = RunKirvo(folder, nullptr, "screen CASE39 --jobs 4", "env -u COLUMNS ");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(Widest(run.out), 80u) << run.out;
  std::vector<std::string> whole, isolating;
  const auto csv = CsvByRank(ReadFile(folder / "CASE39_screen.csv"), whole, isolating);
  ASSERT_EQ(csv.size(), 131u);
  ASSERT_EQ(isolating.size(), 22u);
  const std::vector<std::vector<std::string>> rows = TableRows(run.out);
  ASSERT_EQ(rows.size(), 50u) << run.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], whole[i]);
    ExpectRowOfCsv(rows[i], csv.at(whole[i]));
  }
  EXPECT_TRUE(Has(run.out, "\n ... 81 contingencias mas, 22 de ellas aislan parte de la red: se "
                           "muestran las\n   50 mas criticas; todas, por rango, en "
                           "CASE39_screen.csv\n"))
      << run.out;
}

// NUEVEBAR's 27 contingencies, all shown: those that isolate a machine in
// their group below the others, each group in rank order; each footnote
// number of a row refers to a note the CSV gives that row, and every such
// note is one footnote, given once.
TEST(ScreenTable, IsolatingContingenciesBelowAndNotesAsFootnotes) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 4", "env -u COLUMNS ");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> whole, isolating;
  const auto csv = CsvByRank(ReadFile(folder / "NUEVEBAR_screen.csv"), whole, isolating);
  ASSERT_EQ(isolating.size(), 6u);
  std::set<std::string> in_group;
  const std::vector<std::vector<std::string>> rows = TableRows(run.out, &in_group);
  ASSERT_EQ(rows.size(), 27u) << run.out;
  std::vector<std::string> order = whole;
  order.insert(order.end(), isolating.begin(), isolating.end());
  EXPECT_EQ(in_group, std::set<std::string>(isolating.begin(), isolating.end()));
  const std::map<int, std::string> notes = Footnotes(run.out);
  ASSERT_FALSE(notes.empty()) << run.out;
  std::set<std::string> texts;
  for (const auto& [number, text] : notes) texts.insert(text);
  EXPECT_EQ(texts.size(), notes.size()) << "a note given twice";
  std::set<int> referred;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], order[i]);
    const std::vector<std::string>& f = csv.at(rows[i][0]);
    ExpectRowOfCsv(rows[i], f);
    // The notes of the row, footnote by footnote, are the CSV's note.
    std::string joined;
    if (rows[i].size() == 9) {
      for (const std::string& n : Split(rows[i][8], ',')) {
        ASSERT_EQ(notes.count(std::stoi(n)), 1u) << n;
        referred.insert(std::stoi(n));
        joined += (joined.empty() ? "" : "; ") + notes.at(std::stoi(n));
      }
    }
    EXPECT_EQ(joined, f[19]) << rows[i][0];
  }
  EXPECT_EQ(referred.size(), notes.size());
  EXPECT_FALSE(Has(run.out, "contingencias mas")) << run.out;
}

// A wider COLUMNS is used, a narrower one is not; the rows hold the same
// cells at any width.  GRANDE's long names within 80 columns too.
TEST(ScreenTable, TakesTheWidthOfCOLUMNSAndNeverLessThanEighty) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  CopyExample(folder, "GRANDE");
  ProgramResult narrow = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 4", "env -u COLUMNS ");
  ProgramResult wide = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 4", "env COLUMNS=150 ");
  ProgramResult tiny = RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 4", "env COLUMNS=40 ");
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_LE(Widest(narrow.out), 80u) << narrow.out;
  EXPECT_GT(Widest(wide.out), 80u) << wide.out;
  EXPECT_LE(Widest(wide.out), 150u) << wide.out;
  EXPECT_EQ(tiny.out, narrow.out);
  EXPECT_EQ(TableRows(wide.out), TableRows(narrow.out));
  EXPECT_EQ(TableRows(narrow.out).size(), 27u);

  ProgramResult grande =
      RunKirvo(folder, nullptr, "screen GRANDE --jobs 4 --bus BAR40", "env -u COLUMNS ");
  ASSERT_EQ(grande.status, 0) << grande.err;
  EXPECT_LE(Widest(grande.out), 80u) << grande.out;
  EXPECT_EQ(TableRows(grande.out).size(), 6u) << grande.out;
}

// Links too long for their column are cut with a '~' (whole in the CSV).
TEST(ScreenTable, ATextTooLongForTheLineIsCutAndMarked) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  WriteFile(folder / "lista.txt", "BARRA_7 BARRA_5-BARRA_7 BARRA_7-BARRA_8 BARRA_4-BARRA_5\n");
  ProgramResult run =
      RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --list lista.txt", "env -u COLUMNS ");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(Widest(run.out), 80u) << run.out;
  const std::vector<std::vector<std::string>> rows = TableRows(run.out);
  ASSERT_EQ(rows.size(), 1u) << run.out;
  // The links' cell holds a blank: its second word is the cut one.
  ASSERT_EQ(rows[0][2], "BARRA_5-BARRA_7;") << run.out;
  const std::string cut = rows[0][3];
  ASSERT_EQ(cut.back(), '~') << run.out;
  EXPECT_EQ(std::string("BARRA_7-BARRA_8").rfind(cut.substr(0, cut.size() - 1), 0), 0u) << cut;
  EXPECT_FALSE(Has(run.out, "BARRA_4-BARRA_5")) << run.out;
  ProgramResult wide =
      RunKirvo(folder, nullptr, "screen NUEVEBAR --jobs 1 --list lista.txt", "env COLUMNS=200 ");
  EXPECT_TRUE(Has(wide.out, " BARRA_5-BARRA_7; BARRA_7-BARRA_8; BARRA_4-BARRA_5 ")) << wide.out;
}

// The width of a terminal (a pseudo-terminal set to 132 columns), unless
// COLUMNS says otherwise; a file's is 80.
TEST(ScreenTable, TheWidthOfTheTerminal) {
  const char* saved = std::getenv("COLUMNS");
  const std::string columns = saved ? saved : "";
  ::unsetenv("COLUMNS");
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TableWidth(file), 80);
  std::fclose(file);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  winsize size{};
  size.ws_col = 132;
  size.ws_row = 40;
  ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
  std::FILE* tty = ::fdopen(terminal, "w");
  EXPECT_EQ(TableWidth(tty), 132);
  ::setenv("COLUMNS", "100", 1);
  EXPECT_EQ(TableWidth(tty), 100);
  ::setenv("COLUMNS", "ancho", 1);
  EXPECT_EQ(TableWidth(tty), 132);
  size.ws_col = 60;
  ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
  ::unsetenv("COLUMNS");
  EXPECT_EQ(TableWidth(tty), 80);
  std::fclose(tty);
  ::close(master);
  if (saved) ::setenv("COLUMNS", columns.c_str(), 1);
}

}  // namespace
}  // namespace kirvo::testing
