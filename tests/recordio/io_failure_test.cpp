// The failure of an input/output statement: what it carries and its one
// diagnostic layout, for records of a unit and for lines of a text file.
#include "recordio/io_failure.h"

#include <gtest/gtest.h>

#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {

TEST(IoFailure, ABadFieldCarriesItsValueAndColumnsApart) {
  MemoryUnit unit("unit 1, file 'X.EST'", "       1      1A\n");
  std::int32_t a = 0, b = 0;
  try {
    ReadRecord(unit, "(2I8)", {a, b});
    FAIL() << "read";
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.counted(), IoFailure::Counted::kRecord);
    EXPECT_EQ(e.record(), 1);
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(e.value(), "'      1A'");
    EXPECT_EQ(e.field().descriptor, "I8");
    EXPECT_EQ(e.field().first, 9);
    EXPECT_EQ(e.field().last, 16);
    EXPECT_EQ(e.Diagnostic(),
              "kirvo: unit 1, file 'X.EST', record 1\n"
              "kirvo: Bad value during integer read: '      1A' in I8 field, columns 9-16\n");
  }
}

TEST(IoFailure, ALineOfATextFileIsNamedAsALine) {
  const IoFailure at_line = IoFailure::AtLine("file 'X_d.ADF'", 10, "Bad time", "'1.x'");
  EXPECT_EQ(at_line.line(), 10);
  EXPECT_EQ(at_line.Diagnostic(), "kirvo: file 'X_d.ADF', line 10\nkirvo: Bad time: '1.x'\n");
  // The file itself (nothing read yet): no line.
  const IoFailure file = IoFailure::AtLine("file 'X_d.ADF'", 0, "Cannot open file");
  EXPECT_EQ(file.Diagnostic(), "kirvo: file 'X_d.ADF'\nkirvo: Cannot open file\n");
}

}  // namespace
}  // namespace kirvo
