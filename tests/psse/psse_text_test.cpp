// The free-format text of the PSS/E files: how a line splits into fields,
// and what is refused before it is split.
#include "psse/psse_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "psse_fixture.h"

namespace kirvo {
namespace {

// Shows each field as text the cases can compare: quoted text is put back between apostrophes and
// an empty unquoted field becomes <>, so an empty quoted field ('') would not pass for a defaulted
// one.
std::vector<std::string> Split(std::string_view raw) {
  const PsseText text{.text = raw, .file = "x.raw"};
  std::vector<std::string> shown;
  for (const PsseField& f : SplitPsseFields(text, raw, 1).fields) {
    shown.push_back(f.quoted ? "'" + f.text + "'" : f.text.empty() ? "<>" : f.text);
  }
  return shown;
}

TEST(PsseText, SplitsOnCommasAndBlanksKeepingQuotedTextWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // In the row with 'A,B/C' the comma and the slash inside the quotes are text, while the slash
  // after the 2 ends the data, so 'x' yields no field. Double quotes delimit as well, and
  // apostrophes inside them are kept.
  const Case cases[] = {
      {"1, 'GEN G1 ', 20.0,3", {"1", "'GEN G1 '", "20.0", "3"}},
      {"1 2\t3", {"1", "2", "3"}},
      {"1,,3", {"1", "<>", "3"}},          // empty: the field's default
      {"1, ,3", {"1", "<>", "3"}},         // blanks between commas too
      {",5", {"<>", "5"}},                 // a leading comma leaves the first empty
      {"1,2,", {"1", "2"}},                // a trailing comma adds nothing
      {"1,'A,B/C',2 / comment, 'x'", {"1", "'A,B/C'", "2"}},
      {"7 \"NAME 'Q'\" 8", {"7", "'NAME 'Q''", "8"}},
      {"0 / END OF BUS DATA", {"0"}},
      {"   / only a comment", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(PsseText, ASlashOutsideQuotesEndsTheDataAndIsRecorded) {
  // The line to split is passed separately, so text can stay empty here.
  const PsseText text{.text = "", .file = "x.dyr"};
  EXPECT_TRUE(SplitPsseFields(text, "1 'GENCLS' 1 3.0 0.0 /", 1).slash);
  EXPECT_FALSE(SplitPsseFields(text, "1 'GENCLS' 1 3.0", 1).slash);
  EXPECT_FALSE(SplitPsseFields(text, "1 'A/B' 1", 1).slash);
}

TEST(PsseText, NumbersAreReadWithTheirDefaultsAndRefusedWithTheirValue) {
  const std::string raw = "1.5E+2, 2D-1, , 7.0, 7.5, abc";
  const PsseText text{.text = raw, .file = "x.raw"};
  // The 4 is the line number the failures below must report, though raw is a single line. Its
  // fields are numbered from 0: 2D-1 is field 1 and reads as 0.2, the blank one is field 2.
  const PsseLine line = SplitPsseFields(text, raw, 4);
  EXPECT_EQ(RealField(text, line, 0, "A", 0.0), 150.0);
  EXPECT_EQ(RealField(text, line, 1, "B", 0.0), 0.2);
  EXPECT_EQ(RealField(text, line, 2, "C", -3.0), -3.0);   // empty field
  EXPECT_EQ(RealField(text, line, 9, "D", 42.0), 42.0);   // past the end
  // A decimal point alone does not bar an integer: 7.0 reads as 7, while 7.5 has a fraction and is
  // refused.
  EXPECT_EQ(IntegerField(text, line, 3, "E", 0), 7);
  EXPECT_EQ(testing::FailureOf([&] { IntegerField(text, line, 4, "IDE", 0); }),
            "io: file 'x.raw':4: campo IDE: no es un numero entero '7.5'");
  EXPECT_EQ(testing::FailureOf([&] { RealField(text, line, 5, "VM", 0.0); }),
            "io: file 'x.raw':4: campo VM: no es un numero 'abc'");
  // One leading sign is accepted, a second is not.
  const std::string signs = "+5, -5, +-5, ++5";
  const PsseLine signed_line = SplitPsseFields(text, signs, 5);
  EXPECT_EQ(RealField(text, signed_line, 0, "A", 0.0), 5.0);
  EXPECT_EQ(RealField(text, signed_line, 1, "B", 0.0), -5.0);
  EXPECT_EQ(testing::FailureOf([&] { RealField(text, signed_line, 2, "C", 0.0); }),
            "io: file 'x.raw':5: campo C: no es un numero '+-5'");
  EXPECT_EQ(testing::FailureOf([&] { RealField(text, signed_line, 3, "D", 0.0); }),
            "io: file 'x.raw':5: campo D: no es un numero '++5'");
}

TEST(PsseText, LinesEndAtNewlinesWithTheCarriageReturnDropped) {
  // Not const, since each read advances it and its line count. The blank third line is returned
  // and counted, and so is the last one, which has no newline.
  PsseText text{.text = "a\r\nb\n\nc", .file = "x"};
  std::vector<std::string> lines;
  for (std::string_view raw; ReadPsseRawLine(text, raw);) lines.emplace_back(raw);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(text.line, 4);
}

TEST(PsseText, HostileLinesAreRefusedAtTheirLine) {
  const std::string too_long = "1\n" + std::string(kMaxPsseLineBytes + 1, '9');  // no line end
  const std::string at_bound = std::string(kMaxPsseLineBytes, ' ') + "\n";
  struct Case {
    std::string text;
    std::string failure;
  };
  // The text with a NUL is built with its length, 9 bytes, because a plain literal would end at
  // the NUL.
  const Case cases[] = {
      {too_long, "io: file 'h.raw':2: linea de mas de 1048576 bytes "},
      {std::string("1, 2\0, 3\n", 9),
       std::string("io: file 'h.raw':1: byte de control en la linea '") + '\0' + "'"},
      {"1, 'open\n", "io: file 'h.raw':1: comilla sin cerrar ''open'"},
      {at_bound + "2\x1b\n", "io: file 'h.raw':2: byte de control en la linea '\x1b'"},
  };
  for (const Case& c : cases) {
    // A fresh text for each case, so that line numbers start again.
    PsseText text{.text = c.text, .file = "h.raw"};
    PsseLine line;
    EXPECT_EQ(testing::FailureOf([&] {
                // The body is empty because the reads themselves must throw; if none does,
                // FailureOf returns "" and the comparison fails.
                while (ReadPsseLine(text, line)) {
                }
              }),
              c.failure);
  }
}

}  // namespace
}  // namespace kirvo
