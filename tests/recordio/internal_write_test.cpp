// Internal writes: one record into a fixed text, and texts built that way
// used as formats.
#include <gtest/gtest.h>

#include <string>

#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {

TEST(InternalWrite, RecordAtTheStartRestBlank) {
  FixedText<8> name("XXXXXXXX");
  // 4H copies the four characters after it, GEN_, and I1 adds one digit. That makes a
  // five-character record, and the three X's left over must be blanked too.
  WriteInternal(name.span(), "(4HGEN_,I1)", {3});
  EXPECT_EQ(name.view(), "GEN_3   ");
  // 10 needs two columns and I1 has one, so the field turns into an asterisk and the write still
  // succeeds.
  WriteInternal(name.span(), "(4HGEN_,I1)", {10});
  EXPECT_EQ(name.view(), "GEN_*   ");
}

TEST(InternalWrite, LongerRecordIsCut) {
  FixedText<4> text;
  // The eight digits keep their leading four; the rest is dropped without a failure.
  WriteInternal(text.span(), "(I8)", {12345678});
  EXPECT_EQ(text.view(), "1234");
}

TEST(InternalWrite, BuiltTextWorksAsAFormat) {
  // In the first builder 4H takes "(6X,", I2 edits the count and 8H takes "(1X,A8))", so 5 gives
  // "(6X, 5(1X,A8))".
  struct Case {
    const char* builder;
    std::int32_t count;
    const char* built;
  } const cases[] = {
      {"( 4H(6X,I2,8H(1X,A8)) )", 5, "(6X, 5(1X,A8))"},
      {"( 4H(6X,I2,8H(1X,A8)) )", 12, "(6X,12(1X,A8))"},
      {"( 4H(1X,I2,9H(7X,I2)/) )", 5, "(1X, 5(7X,I2)/)"},
      {"(13H(2X,'tiempo',I1,8H(4X,A8)))", 3, "(2X,'tiempo',3(4X,A8))"},
      {"(13H(2X,'tiempo',I1,8H(4X,A8)))", 10, "(2X,'tiempo',*(4X,A8))"},
      {"(4H(7X,I2,4HA40))", 3, "(7X, 3A40)"},
      {"(9H(2X,F6.3,I1,10H(2X,F9.3)))", 10, "(2X,F6.3,*(2X,F9.3))"},
  };
  for (const Case& c : cases) {
    FixedText<50> text;
    WriteInternal(text.span(), c.builder, {c.count});
    const std::string built = c.built;
    // The view spans all 50 characters, so the expected text is padded to match.
    EXPECT_EQ(text.view(), built + std::string(50 - built.size(), ' ')) << c.builder;
  }

  FixedText<50> names;
  WriteInternal(names.span(), "( 4H(6X,I2,8H(1X,A8)) )", {5});
  MemoryUnit unit;
  // The format passed here still has the blank from I2 before its 5 and the trailing padding; both
  // must be ignored.
  WriteRecord(unit, names.view(), {"A", "B", "C", "D", "E"});
  EXPECT_EQ(unit.output(), "      " "        A" "        B" "        C" "        D"
                           "        E\r\n");

  // Ten machines: the count does not fit I1, the asterisk makes the group
  // unlimited, and each line carries one column per machine.
  FixedText<50> data;
  WriteInternal(data.span(), "(9H(2X,F6.3,I1,10H(2X,F9.3)))", {10});
  // Drops the names record so that the comparison below sees the data line alone.
  unit.ClearOutput();
  WriteRecord(unit, data.view(), {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
  std::string expected = "   0.500";
  for (int m = 1; m <= 10; ++m) {
    // F9.3 right-justifies: "1.000" gets four blanks, "10.000" three, after the two from 2X.
    std::string value = std::to_string(m) + ".000";
    expected += "  " + std::string(9 - value.size(), ' ') + value;
  }
  EXPECT_EQ(unit.output(), expected + "\r\n");
}

TEST(InternalWrite, SecondRecordIsAnError) {
  FixedText<8> text;
  try {
    WriteInternal(text.span(), "(I1/I1)", {1, 2});
    // Reached only if nothing was thrown; without it a silent success would pass.
    ADD_FAILURE() << "accepted";
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.unit(), "internal text of 8 characters");
    EXPECT_EQ(e.reason(), "End of record");
    EXPECT_EQ(e.detail(), "'(I1/I1)' writes more than one record");
  }
}

}  // namespace
}  // namespace kirvo
