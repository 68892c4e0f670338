/*
 * Feeds MATPOWER text to ReadMatpowerCase and checks the rows, line numbers and refusals that come
 * back. The text comes from SmallCase with a row or the head replaced, from an oddly laid out
 * literal, or from a real case cut short. Expected line numbers come from the fixture's line
 * functions or are counted in the literal. Refusals go through ErrorOf, except in the cutting
 * test, which catches ImportError itself so that it can count them.
 */
#include "importer/matpower_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "importer/import_error.h"
#include "matpower_fixture.h"

namespace kirvo {
namespace {

using testing::SmallCase;

// Gives the refusal's message, or "" when the text is read, so a search for a non-empty message
// fails if a bad case is accepted. An exception of another type is not caught here and fails the
// calling test.
std::string ErrorOf(const std::string& text) {
  try {
    ReadMatpowerCase(text, "caso.m");
  } catch (const ImportError& e) {
    EXPECT_EQ(e.form(), IoFailure::Form::kOneLine);
    return e.what();
  }
  return "";
}

TEST(ReadMatpowerCase, TakesTheThreeMatricesWithTheirLines) {
  SmallCase c;
  const MatpowerCase mpc = ReadMatpowerCase(c.Text(), "small.m");
  EXPECT_EQ(mpc.base_mva, 100.0);
  EXPECT_EQ(mpc.title, "SMALL  four buses for the tests");
  ASSERT_EQ(mpc.bus.rows.size(), 4u);
  ASSERT_EQ(mpc.gen.rows.size(), 2u);
  ASSERT_EQ(mpc.branch.rows.size(), 4u);
  // Lines count from 1 over the whole text: the four bus rows take 6 to 9, so the second generator
  // row is on 13 and the fourth branch row on 19.
  EXPECT_EQ(mpc.bus.rows[0].line, testing::BusLine(0));
  EXPECT_EQ(mpc.gen.rows[1].line, testing::GenLine(c, 1));
  EXPECT_EQ(mpc.branch.rows[3].line, testing::BranchLine(c, 3));
  EXPECT_EQ(mpc.branch.rows[3].values[8], 1.02);
  EXPECT_EQ(mpc.bus.rows[3].values.size(), 13u);
}

TEST(ReadMatpowerCase, ReadsCommentsContinuationsCommasAndSkipsOtherFields) {
  const std::string text =
      "function mpc = odd % the name\n"
      "mpc.version = '2';  % format\n"
      "mpc.baseMVA = ...\n"
      "   100;\n"
      "mpc.bus = [\n"
      "  1, 3, 0, 0, 0, 0, 1, 1.0, 0, 230, 1, 1.1, 0.9;  % reference\n"
      "  2  1  50 10 0 0 1 1.0 0 230 1 ...  continued\n"
      "     1.1 0.9\n"
      "  % a comment row\n"
      "  3  1  1e1 -2.5E-1 0 0 1 1 0 230 1 1.1 0.9];\n"
      "mpc.gen = [1 0 0 300 -300 1 100 1 250 10];\n"
      "mpc.branch = [1 2 0.01 0.1 0 0 0 0 0 0 1; 2 3 0.01 0.1 0 0 0 0 0 0 1];\n"
      "mpc.gencost = [2 0 0 3 0.1 5 150];\n"
      "mpc.bus_name = { 'Uno'; 'Dos ]'; 'Tres' };\n"
      "mpc.areas = [1 1];\n";
  const MatpowerCase mpc = ReadMatpowerCase(text, "odd.m");
  EXPECT_EQ(mpc.base_mva, 100.0);
  ASSERT_EQ(mpc.bus.rows.size(), 3u);
  EXPECT_EQ(mpc.bus.rows[1].values.size(), 13u);
  EXPECT_EQ(mpc.bus.rows[1].line, 7);
  EXPECT_EQ(mpc.bus.rows[1].values[12], 0.9);
  EXPECT_EQ(mpc.bus.rows[2].values[2], 10.0);
  EXPECT_EQ(mpc.bus.rows[2].values[3], -0.25);
  EXPECT_EQ(mpc.gen.rows.size(), 1u);
  EXPECT_EQ(mpc.branch.rows.size(), 2u);
  EXPECT_EQ(mpc.branch.rows[1].line, 12);
}

TEST(ReadMatpowerCase, RefusesWhatIsNotACaseNamingTheFileLineAndColumn) {
  SmallCase c;
  auto with_bus = [&](int i, const std::string& row) {
    SmallCase m = c;
    m.bus[static_cast<std::size_t>(i)] = row;
    return m.Text();
  };
  auto with_gen = [&](int i, const std::string& row) {
    SmallCase m = c;
    m.gen[static_cast<std::size_t>(i)] = row;
    return m.Text();
  };
  SmallCase no_version = c;
  no_version.head = "mpc.baseMVA = 100;\n";
  SmallCase version_one = c;
  version_one.head = "mpc.version = '1';\nmpc.baseMVA = 100;\n";
  // The minimum width is tested before the width of the first row: a generator row of 5 after one
  // of 10 is refused for the minimum, while a bus row of 14 passes it and is refused for differing
  // from the first. Columns count from 1 with the leading tab as one, which puts the eighth value
  // of bus row 2 at column 16.
  const struct {
    std::string text, message;
  } cases[] = {
      {"Esto no es un caso.\n", "caso.m: no es un caso MATPOWER"},
      {no_version.Text(), "caso.m: falta mpc.version = '2'"},
      {version_one.Text(), "caso.m:1: version '1' del formato: solo se lee la version 2"},
      {with_gen(1, "2 80 0 300 -300;"),
       "caso.m:13: mpc.gen: fila de 5 columnas, se requieren al menos 10"},
      {[&] {
         // Cuts both generator rows before their voltage, leaving five columns in each, so no row
         // differs from the first and only the minimum can refuse them.
         SmallCase m = c;
         for (auto& r : m.gen) r = r.substr(0, r.find(" 1.0")) + ";";
         return m.Text();
       }(),
       "caso.m:12: mpc.gen: fila de 5 columnas, se requieren al menos 10"},
      // A short first row is named itself, not the full row after it.
      {with_bus(0, "1 3 0;"), "caso.m:6: mpc.bus: fila de 3 columnas, se requieren al menos 13"},
      {with_bus(2, "3 1 90 30 0 0 1 1 0 230 1 1.1 0.9 7;"),
       "caso.m:8: fila de 14 columnas; la primera tiene 13"},
      {with_bus(1, "2 2 0 0 0 0 1 Inf 0 230 1 1.1 0.9;"), "caso.m:7:16: valor no finito 'Inf'"},
      {with_bus(1, "2 2 0 0 0 0 1 1.0.2 0 230 1 1.1 0.9;"),
       "caso.m:7:16: '1.0.2' no es un numero"},
      {c.Text().substr(0, c.Text().rfind("];")), "matriz sin ']' de cierre"},
  };
  for (const auto& k : cases) {
    EXPECT_NE(ErrorOf(k.text).find(k.message), std::string::npos)
        << "got: " << ErrorOf(k.text) << "\nwanted: " << k.message;
  }
}

// MATPOWER writes "no limit" as Inf: taken in the limit columns, and NaN
// too in the columns not read; refused where a value is needed.
TEST(ReadMatpowerCase, TakesInfinityOnlyWhereItMeansNoLimit) {
  // The refused values are quoted as the row spells them, so '-inf' keeps its lower case.
  const struct {
    char matrix;  // 'b'us row 1, 'g'en row 1 or b'r'anch row 2
    std::string row, message;  // message "" when read
  } cases[] = {
      {'g', "2 80 0 Inf -Inf 1.02 100 1 Inf -Inf;", ""},
      {'r', "3 4 0.017 0.092 0.158 Inf Inf Inf 0 0 1 -Inf Inf;", ""},
      {'b', "2 2 0 0 0 0 NaN 1.02 0 230 NaN Inf -Inf;", ""},
      {'g', "2 Inf 0 300 -300 1.02 100 1 250 10;", "valor no finito 'Inf'"},
      {'g', "2 80 0 NaN -300 1.02 100 1 250 10;", "valor no finito 'NaN'"},
      {'g', "2 80 0 300 -300 -inf 100 1 250 10;", "valor no finito '-inf'"},
      {'r', "3 4 Inf 0.092 0.158 250 250 250 0 0 1 -360 360;", "valor no finito 'Inf'"},
      {'r', "3 4 0.017 0.092 0.158 250 250 250 0 NaN 1 -360 360;", "valor no finito 'NaN'"},
      {'b', "2 2 0 0 0 Inf 1 1.02 0 230 1 1.1 0.9;", "valor no finito 'Inf'"},
  };
  for (const auto& k : cases) {
    testing::SmallCase c;
    (k.matrix == 'b' ? c.bus[1] : k.matrix == 'g' ? c.gen[1] : c.branch[2]) = k.row;
    const int line = k.matrix == 'b'   ? testing::BusLine(1)
                     : k.matrix == 'g' ? testing::GenLine(c, 1)
                                       : testing::BranchLine(c, 2);
    if (!k.message.empty()) {
      const std::string error = ErrorOf(c.Text());
      EXPECT_NE(error.find("caso.m:" + std::to_string(line) + ":"), std::string::npos) << error;
      EXPECT_NE(error.find(k.message), std::string::npos) << error;
      continue;
    }
    const MatpowerCase mpc = ReadMatpowerCase(c.Text(), "caso.m");
    const std::vector<double>& v = k.matrix == 'b'   ? mpc.bus.rows[1].values
                                   : k.matrix == 'g' ? mpc.gen.rows[1].values
                                                     : mpc.branch.rows[2].values;
    // The first limit column that holds Inf, counted from 0: 11 in the bus row, 3 in the generator
    // row, 5 in the branch row. The NaN values in bus columns 6 and 10 need only be let through
    // and are not compared.
    const std::size_t first_limit = k.matrix == 'b' ? 11 : k.matrix == 'g' ? 3 : 5;
    EXPECT_EQ(v[first_limit], INFINITY) << k.row;
    EXPECT_EQ(v.back(), k.matrix == 'r' ? INFINITY : -INFINITY) << k.row;
  }
}

}  // namespace
}  // namespace kirvo

namespace kirvo {
namespace {

// Every prefix of a real case file either reads or is refused with the
// importer's error: nothing else escapes, nothing hangs.
TEST(ReadMatpowerCase, EveryCutOfARealCaseFileReadsOrIsRefused) {
  std::ifstream in(std::string(KIRVO_SOURCE_DIR) + "/examples/matpower/case39.m", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened gives an empty text, which would leave the loop only the cut
  // at 0.
  ASSERT_GT(text.size(), 1000u);
  int refused = 0;
  // Cuts fall at 0, 37, 74 and so on, starting with the empty text; the full length is reached
  // only if it is a multiple of 37, so the whole file is read separately after the loop.
  for (std::size_t cut = 0; cut <= text.size(); cut += 37) {
    try {
      ReadMatpowerCase(text.substr(0, cut), "case39.m");
    } catch (const ImportError& e) {
      // rfind from position 0 can match only at the start, so the message has to begin with the
      // file name.
      EXPECT_EQ(std::string(e.what()).rfind("case39.m", 0), 0u) << e.what();
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(ReadMatpowerCase(text, "case39.m").branch.rows.size(), 46u);
}

}  // namespace
}  // namespace kirvo
