// Parsing of format texts: the element list, and the faults it refuses.
#include "recordio/format.h"

#include <gtest/gtest.h>

#include <string>

#include "recordio/io_failure.h"
#include "recordio/record_format.h"

namespace kirvo {
namespace {

// A compact picture of the element list: kind letter, repeat and width.
std::string Picture(const Format& format) {
  std::string s;
  for (const FormatElement& e : format.elements()) {
    if (!s.empty()) s += ' ';
    switch (e.kind) {
      case EditKind::kInteger:
      case EditKind::kText:
        if (e.repeat != 1) s += std::to_string(e.repeat);
        s += EditLetter(e.kind);
        if (e.width > 0) s += std::to_string(e.width);
        break;
      case EditKind::kReal:
        if (e.repeat != 1) s += std::to_string(e.repeat);
        s += "F" + std::to_string(e.width) + "." + std::to_string(e.decimals);
        break;
      case EditKind::kBlanks:
        // For blanks the number of columns is in width, not in repeat: "10X" is one element of
        // width 10.
        s += std::to_string(e.width) + "X";
        break;
      case EditKind::kLiteral:
        s += "[" + e.literal + "]";
        break;
      case EditKind::kRecordEnd:
        if (e.repeat != 1) s += std::to_string(e.repeat);
        s += "/";
        break;
      case EditKind::kKeepOpen:
        s += "$";
        break;
      case EditKind::kGroupBegin:
        s += e.repeat == kUnlimited ? "*(" : std::to_string(e.repeat) + "(";
        break;
      case EditKind::kGroupEnd:
        s += ")";
        break;
    }
  }
  return s;
}

// Hollerith text takes exactly the counted characters, whatever they are: the 13 after 13H are
// (2X,'tiempo', with its parenthesis, commas and quotes. A doubled quote gives two literals, [A]
// [B], and "//" gives two elements where "2/" gives one with a repeat.
TEST(FormatParse, ElementsOfTheSystemsFormats) {
  struct Case {
    const char* text;
    const char* picture;
  } const cases[] = {
      {"(2X,I3,3X,A8,1X,4(2X,F7.3))", "2X I3 3X A8 1X 4( 2X F7.3 )"},
      {"(6X, 5(1X,A8))", "6X 5( 1X A8 )"},
      {"(i5,f5.1)", "I5 F5.1"},
      {"(3X'OBTENCION')", "3X [OBTENCION]"},
      {"(' REACTANCIAS:'//1X)", "[ REACTANCIAS:] / / 1X"},
      {"(/5X'EN PASOS')", "/ 5X [EN PASOS]"},
      {"('A''B')", "[A] [B]"},
      {"(4HGEN_,I1)", "[GEN_] I1"},
      {"( 4H(6X,I2,8H(1X,A8)) )", "[(6X,] I2 [(1X,A8))]"},
      {"(13H(2X,'tiempo',I1,8H(4X,A8)))", "[(2X,'tiempo',] I1 [(4X,A8))]"},
      {"(2X,F6.3,*(2X,F9.3))", "2X F6.3 *( 2X F9.3 )"},
      {"(4I8,6F8.2,2A8)", "4I8 6F8.2 2A8"},
      {"(1 0X, 1 2 I 3, F 8 . 2)", "10X 12I3 F8.2"},  // blanks are insignificant
      {"(3X,'PROMPT ... '$)", "3X [PROMPT ... ] $"},
      {"(A)", "A"},
      {"(2/)", "2/"},
      {"  (I3) tail (( ignored", "I3"},
      {"()", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Picture(Format(c.text)), c.picture) << c.text;
}

TEST(FormatParse, TextIsKeptUpToTheClosingParenthesis) {
  // The two blanks in front and the 36 behind are dropped, while the blank inside the parentheses
  // stays.
  EXPECT_EQ(Format("  (6X, 5(1X,A8))" + std::string(36, ' ')).text(), "(6X, 5(1X,A8))");
}

TEST(FormatParse, GroupsPointAtTheirPartnersAndReversionAtTheLastTopLevelGroup) {
  const Format f("(I1,2(I2),'-',3(I3,2(I1)),I4)");
  const auto& e = f.elements();
  // I1 2( I2 ) [-] 3( I3 2( I1 ) ) I4
  ASSERT_EQ(e.size(), 12u);
  // Partners are indexes into the element list and point both ways: the group opened at 1 closes
  // at 3, and the closing element at 3 names 1 again.
  EXPECT_EQ(e[1].partner, 3);
  EXPECT_EQ(e[3].partner, 1);
  EXPECT_EQ(e[5].partner, 10);
  EXPECT_EQ(e[7].partner, 9);
  EXPECT_EQ(e[9].partner, 7);
  // Element 5 opens 3(I3,2(I1)), the last group at the top level. The group at 7 stands later in
  // the list but is nested, so it does not count. Without a group the index is 0, the start of the
  // format.
  EXPECT_EQ(f.reversion_index(), 5u);
  EXPECT_TRUE(f.reversion_has_data());
  EXPECT_EQ(Format("(I3,'-')").reversion_index(), 0u);
  // Only what lies from the reversion point on matters: I3 stands before the group, and the group
  // holds just a literal. In the same way the group at element 1 below has no data although I3
  // follows it.
  EXPECT_FALSE(Format("(I3,2('-'))").reversion_has_data());
  EXPECT_FALSE(Format("('-',2(1X),I3,2('-'))").elements()[1].group_has_data);
}

// Columns count from 1 at the start of the text. A missing ')' is reported at the opening
// parenthesis in column 1, other faults where they stand: in "(I3,,I4)" the second comma is column
// 5. The two size limits are separate: "(1000(1000(1X)))" takes 1000000 columns, which is below
// 1048576, and is refused for its count of elements instead.
TEST(FormatParse, MalformedTextsFailNamingTheColumn) {
  struct Case {
    const char* text;
    const char* reason;
  } const cases[] = {
      {"(0I3)", "Zero repeat count in format at column 2"},
      {"(1X,0(I3))", "Zero repeat count in format at column 5"},
      {"(0P,F8.3)", "Zero repeat count in format at column 2"},
      {"(I3", "Missing ')' in format at column 1"},
      {"(2(I3)", "Missing ')' in format at column 1"},
      {"I3)", "Format does not begin with '(' at column 1"},
      {"", "Format does not begin with '(' at column 1"},
      {"(I3,,I4)", "Misplaced comma in format at column 5"},
      {"(,I3)", "Misplaced comma in format at column 2"},
      {"(I3,)", "Misplaced comma in format at column 4"},
      {"(F8)", "Missing '.' in F descriptor in format at column 4"},
      {"(F8.)", "Missing decimals in F descriptor in format at column 5"},
      {"(I)", "Missing width after I in format at column 3"},
      {"(I0)", "Zero width in I descriptor in format at column 3"},
      {"(A0)", "Zero width in A descriptor in format at column 3"},
      {"(X)", "Missing count before X in format at column 2"},
      {"(Q3)", "Unknown edit descriptor 'Q' in format at column 2"},
      {"(E10.3)", "Unknown edit descriptor 'E' in format at column 2"},
      {"(\"AB\")", "Unknown edit descriptor '\"' in format at column 2"},
      {"(4H12)", "Hollerith text runs past the end of the format at column 3"},
      {"(H12)", "Missing count before H in format at column 2"},
      {"('abc)", "Unterminated literal in format at column 2"},
      {"(3'abc')", "Repeat count before a literal or '$' in format at column 2"},
      {"(*I3)", "Expected '(' after '*' in format at column 2"},
      {"(I256)", "Number too large in format at column 3"},
      // Nested repeats that would build a record of gigabytes (a fuzz finding).
      {"(9(8(85(9(8(85X))))))", "Format takes more than 1048576 columns in one pass at column 1"},
      {"(I3,32767A255)", "Format takes more than 1048576 columns in one pass at column 1"},
      // Nested groups that take no columns but walk for minutes (a fuzz finding).
      {"(4(6663(4(6663()))()))", "Format repeats more than 1048576 elements in one pass at column 1"},
      {"(1000(1000(1X)))", "Format repeats more than 1048576 elements in one pass at column 1"},
      {"(32767(32767($)))", "Format repeats more than 1048576 elements in one pass at column 1"},
  };
  for (const Case& c : cases) {
    try {
      Format f(c.text);
      // Reached only when the constructor did not throw, so a text that is wrongly accepted cannot
      // pass unnoticed.
      ADD_FAILURE() << "'" << c.text << "' was accepted";
    } catch (const IoFailure& e) {
      EXPECT_EQ(e.unit(), "format");
      EXPECT_EQ(e.reason(), c.reason) << c.text;
      EXPECT_EQ(e.detail(), "'" + std::string(c.text) + "'");
    }
  }
}

TEST(FormatParse, GroupsNestSixteenDeep) {
  // A depth of 2 gives "(1(1(I1)))": the closing parentheses are one more than the depth because
  // of the format's own outer pair.
  auto nested = [](int depth) {
    std::string s = "(";
    for (int i = 0; i < depth; ++i) s += "1(";
    return s + "I1" + std::string(static_cast<std::size_t>(depth) + 1, ')');
  };
  // The outer pair is not counted as a group, so a text with kMaxGroupDepth groups inside it is
  // still accepted.
  EXPECT_NO_THROW(Format(nested(kMaxGroupDepth)));
  try {
    Format f(nested(kMaxGroupDepth + 1));
    ADD_FAILURE() << "accepted";
  } catch (const IoFailure& e) {
    // The 17th group's parenthesis stands at column 1 + 2 * 17.
    EXPECT_EQ(e.reason(), "Groups nested too deeply in format at column 35");
  }
}

TEST(FormatParse, DiagnosticQuotesTheFormat) {
  try {
    CompileFormat("(1X,0I3)");
    ADD_FAILURE() << "accepted";
  } catch (const IoFailure& e) {
    // The first line holds the unit alone, without a record number, since a format fault belongs
    // to no record.
    EXPECT_EQ(e.Diagnostic(),
              "kirvo: format\nkirvo: Zero repeat count in format at column 5: '(1X,0I3)'\n");
  }
}

}  // namespace
}  // namespace kirvo
