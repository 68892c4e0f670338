// The diagnostic of an input/output failure shows every byte of the value:
// bytes that are not printable as escapes, the lines always finished.
#include <gtest/gtest.h>

#include <string>

#include "recordio/io_failure.h"
#include "recordio/printable_text.h"

namespace kirvo {
namespace {

using namespace std::string_literals;

TEST(DiagnosticText, BytesThatAreNotPrintableAreShownAsEscapes) {
  struct Case {
    std::string detail;
    const char* shown;
  } const cases[] = {
      {"'2\0 1'"s, "'2\\0 1'"},
      {"'\t1'", "'\\t1'"},
      {"'\x1b[2J'", "'\\x1b[2J'"},
      {"'A\r\nB'", "'A\\r\\nB'"},
      {"'\x7f\x80\xff'", "'\\x7f\\x80\\xff'"},
      {"'~ !'", "'~ !'"},
  };
  for (const Case& c : cases) {
    IoFailure failure("case file 'X.EST'", 4, "Bad value during integer read", c.detail);
    EXPECT_EQ(failure.Diagnostic(), std::string("kirvo: case file 'X.EST', record 4\n"
                                                 "kirvo: Bad value during integer read: ") +
                                        c.shown + "\n")
        << c.shown;
  }
}

TEST(DiagnosticText, TheUnitIsShownTheSameWay) {
  IoFailure failure("case file 'A\0B\x1b.EST'"s, 0, "Cannot open file");
  EXPECT_EQ(failure.Diagnostic(),
            "kirvo: case file 'A\\0B\\x1b.EST'\nkirvo: Cannot open file\n");
}

}  // namespace
}  // namespace kirvo
