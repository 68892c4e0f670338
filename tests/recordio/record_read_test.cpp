// Formatted reads from a unit: columns, short records, slashes, commas,
// and the failures with their full diagnostics.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {

// Feeds literal text to an in-memory unit, reads it back through format strings and checks the
// stored values. Each ReadRecord call starts at the next record of its unit, so the order of calls
// within a test decides which line is read. The failure tests catch IoFailure instead and compare
// its record number and text, the first of them through a shared helper.
TEST(RecordRead, FieldsAreTakenFromConsecutiveColumns) {
  MemoryUnit unit("case", "BARRA1    1.05  -12.5  3\r\n");
  FixedText<8> name;
  double v = 0, th = 0;
  std::int32_t k = 0;
  ReadRecord(unit, "(A8,F6.2,2X,F6.1,I2)", {name, v, th, k});
  EXPECT_EQ(name.view(), "BARRA1  ");
  EXPECT_EQ(v, 1.05);
  EXPECT_EQ(th, -12.5);
  EXPECT_EQ(k, 3);
}

TEST(RecordRead, NullBlanksInIntegerFields) {
  // Blanks inside the field are dropped, not read as zeros: "1 2     " gives 12, not 10200000.
  MemoryUnit unit("case", "      12\n12      \n1 2     \n");
  std::int32_t a = 0, b = 0, c = 0;
  ReadRecord(unit, "(I8)", {a});
  ReadRecord(unit, "(I8)", {b});
  ReadRecord(unit, "(I8)", {c});
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(c, 12);
}

TEST(RecordRead, RealFieldsWithPointImpliedDecimalsAndBlankField) {
  MemoryUnit unit("case", "  1.5   15000           \n");
  double a = -1, b = -1, c = -1;
  // A written point overrides the .4, while "15000" without one has its last four digits taken as
  // decimals, giving 1.5000.
  ReadRecord(unit, "(3F8.4)", {a, b, c});
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 1.5);
  EXPECT_EQ(c, 0.0);
}

TEST(RecordRead, ShortRecordReadsAsBlankPadded) {
  MemoryUnit unit("case", "  5\n");
  std::int32_t k = -1;
  double x = -1;
  // Starting values differ from the expected ones, so a field past the record's end must really be
  // stored as zero or blanks.
  FixedText<8> name("XXXXXXXX");
  ReadRecord(unit, "(I3,F8.2,A8)", {k, x, name});
  EXPECT_EQ(k, 5);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(name.view(), "        ");
}

TEST(RecordRead, A75OfATenCharacterLineIntoEightyCharacters) {
  MemoryUnit unit("case", "0123456789\n");
  FixedText<80> title;
  // Ten characters come from the record, 65 blanks from padding the field to 75 columns, and 5
  // more from filling the variable to 80.
  ReadRecord(unit, "(A75)", {title});
  EXPECT_EQ(title.view(), "0123456789" + std::string(70, ' '));
}

TEST(RecordRead, RestOfRecordIsSkippedAndSlashesTakeMoreRecords) {
  MemoryUnit unit("case", "  1  2  3\n  4\nignored\n  5\n  6\n");
  std::int32_t a = 0, b = 0, c = 0;
  ReadRecord(unit, "(I3)", {a});    // "  2  3" skipped
  // Takes "  4" from record 2, then the slashes move through "ignored" to "  5", which is used up
  // unread. The next call therefore starts at record 5.
  ReadRecord(unit, "(I3//)", {b});  // one record more per slash
  ReadRecord(unit, "(I3)", {c});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(unit.records_read(), 5);
}

TEST(RecordRead, ReversionTakesTheNextRecord) {
  MemoryUnit unit("case", " 1 2\n 3 4\n 5\n");
  std::int32_t v[5] = {};
  // Five items need three passes of the format, one record each; the last pass ends after one
  // field.
  ReadRecord(unit, "(2I2)", {v[0], v[1], v[2], v[3], v[4]});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], i + 1);
}

TEST(RecordRead, CommaEndsANumericFieldEarly) {
  MemoryUnit unit("case", " 1 2,3    7,ABC\n");
  double x = 0, y = 0;
  std::int32_t k = 0;
  FixedText<3> text;
  // A comma at column 5 cuts the first field short, so F3.1 starts at column 6 instead of 9.
  ReadRecord(unit, "(F8.2,F3.1,I8,A3)", {x, y, k, text});
  EXPECT_EQ(x, 0.12);  // " 1 2": two implied decimals
  EXPECT_EQ(y, 0.3);   // "3  " starts after the comma
  EXPECT_EQ(k, 7);     // "  7" up to its comma; A3 starts after it
  EXPECT_EQ(text.view(), "ABC");
}

TEST(RecordRead, EmptyReadConsumesOneRecord) {
  MemoryUnit unit("console", "any key\nnext\n");
  FixedText<1> key;
  ReadRecord(unit, "(A1)", {key});
  EXPECT_EQ(key.view(), "a");
  ReadRecord(unit, "(A1)", {});
  EXPECT_EQ(unit.records_read(), 2);
}

// ADD_FAILURE does not leave the function, so a blank failure is returned and the caller's
// comparisons fail too.
IoFailure ReadFailure(const std::string& input, std::string_view format, std::int32_t& k,
                      double& x) {
  MemoryUnit unit("unit 1, file 'CASO1.EST'", input);
  try {
    ReadRecord(unit, format, {k, x});
  } catch (const IoFailure& e) {
    return e;
  }
  ADD_FAILURE() << "no failure for " << format;
  return IoFailure("", 0, "");
}

TEST(RecordReadFailure, BadFieldNamesUnitRecordFieldAndColumns) {
  std::int32_t k = 0;
  double x = 0;
  struct Case {
    const char* input;
    const char* format;
    // Counts from 1 and includes the record that was wanted but not there, so end of file on empty
    // input is record 1.
    long record;
    // Columns give the field's full width, but the quoted text stops where the record does: 7
    // characters for columns 9-16.
    const char* diagnostic;
  } const cases[] = {
      {"1A      \n", "(I8,F8.2)", 1,
       "kirvo: unit 1, file 'CASO1.EST', record 1\n"
       "kirvo: Bad value during integer read: '1A      ' in I8 field, columns 1-8\n"},
      {"header\n      12  1.5.3\n", "(/I8,F8.2)", 2,
       "kirvo: unit 1, file 'CASO1.EST', record 2\n"
       "kirvo: Bad value during floating point read: '  1.5.3' in F8.2 field, columns 9-16\n"},
      {"99999999999\n", "(I11,F8.2)", 1,
       "kirvo: unit 1, file 'CASO1.EST', record 1\n"
       "kirvo: Value overflowed during integer read: '99999999999' in I11 field, columns 1-11\n"},
      {"  12\n", "(I4/F8.2)", 2,
       "kirvo: unit 1, file 'CASO1.EST', record 2\n"
       "kirvo: End of file\n"},
      {"", "(I4,F8.2)", 1,
       "kirvo: unit 1, file 'CASO1.EST', record 1\n"
       "kirvo: End of file\n"},
  };
  for (const Case& c : cases) {
    const IoFailure e = ReadFailure(c.input, c.format, k, x);
    EXPECT_EQ(e.record(), c.record) << c.format;
    EXPECT_EQ(e.Diagnostic(), c.diagnostic) << c.format;
  }
}

TEST(RecordReadFailure, ItemOfTheWrongKindAndLiteralInAnInputFormat) {
  MemoryUnit unit("case", "12\n12\n");
  FixedText<8> name;
  try {
    ReadRecord(unit, "(I2)", {name});
    ADD_FAILURE() << "no failure";
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.reason(), "Item does not fit its edit descriptor");
    EXPECT_EQ(e.detail(), "text item 1 for I2 in '(I2)'");
  }
  std::int32_t k = 0;
  try {
    // The failed read above used up record 1, hence record 2 here.
    ReadRecord(unit, "('AB',I2)", {k});
    ADD_FAILURE() << "no failure";
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.reason(), "Literal text in an input format");
    EXPECT_EQ(e.record(), 2);
  }
}

}  // namespace
}  // namespace kirvo
