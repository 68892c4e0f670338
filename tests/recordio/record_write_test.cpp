// Formatted writes through a unit: whole records, as the unit receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {

std::string Written(std::string_view format, const std::vector<OutItem>& items) {
  MemoryUnit unit;
  WriteRecord(unit, format, std::span<const OutItem>(items));
  return unit.output();
}

struct WriteCase {
  const char* format;
  std::vector<OutItem> items;
  const char* expected;  // CR LF written as \r\n
};

TEST(RecordWrite, FieldsLiteralsAndBlanksInColumnOrder) {
  const WriteCase cases[] = {
      {"(2X,I3,3X,A8,1X,2(2X,F7.3))", {7, "BARRA1", 1.5, -0.25},
       "    7     BARRA1     1.500   -0.250\r\n"},
      {"(i5,f5.1)", {42, 2.25}, "   42  2.3\r\n"},  // lower case; 2.25 is an exact half
      {"(6X, 5(1X,A8))", {"A", "B", "C", "D", "E"},
       "              A        B        C        D        E\r\n"},
      {"(3X'OBTENCION')", {}, "   OBTENCION\r\n"},
      {"('A''B',  'C' 'D')", {}, "ABCD\r\n"},  // literals with or without commas
      {"(A12)", {"0123456789ABCDEFGHIJ"}, "0123456789AB\r\n"},
      {"(A8,'|')", {"AB"}, "      AB|\r\n"},
      {"(A,'|')", {"free width"}, "free width|\r\n"},
      {"(5H',()X,I2)", {3}, "',()X 3\r\n"},  // Hollerith takes anything
      {"(1X,4('-'))", {}, " ----\r\n"},
      {"(I3)   ignored: 0I3 ((", {12}, " 12\r\n"},  // text after the closing parenthesis
      {"(2X,F6.3,I3)", {0.5f, 7}, "   0.500  7\r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
}

TEST(RecordWrite, SlashesEndRecordsAndMakeEmptyOnes) {
  const WriteCase cases[] = {
      {"(1X,'A'/)", {}, " A\r\n\r\n"},
      {"(//,'X')", {}, "\r\n\r\nX\r\n"},
      {"(' REACTANCIAS TRANSITORIAS:'//1X'B')", {}, " REACTANCIAS TRANSITORIAS:\r\n\r\n B\r\n"},
      {"(/5X'EN PASOS')", {}, "\r\n     EN PASOS\r\n"},
      {"(I1/I1)", {1, 2}, "1\r\n2\r\n"},
      {"(I1,2/I1)", {1, 2}, "1\r\n\r\n2\r\n"},
      {"(/)", {}, "\r\n\r\n"},
      {"()", {}, "\r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
}

TEST(RecordWrite, WalkStopsAtTheFirstDataDescriptorWithoutAnItem) {
  const WriteCase cases[] = {
      {"(1X,'T=',I3,' S',I3,' END')", {5}, " T=  5 S\r\n"},
      {"(I3,' A',I3)", {}, "\r\n"},
      {"(2X,F6.3,*(2X,F9.3))", {0.5}, "   0.500  \r\n"},  // the 2X before the stop is written
      {"('X',3('-',I1))", {1}, "X-1-\r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
  // A literal repeated through a group, with no item at all.
  EXPECT_EQ(Written("(63('-'))", {}), std::string(63, '-') + "\r\n");
}

TEST(RecordWrite, ReversionResumesAtTheLastTopLevelGroup) {
  const WriteCase cases[] = {
      // No group: back to the beginning, one record per pass.
      {"(I3)", {1, 2, 3}, "  1\r\n  2\r\n  3\r\n"},
      {"(1X,A8,F8.3)", {"GEN_1", 1.25, "GEN_2", -0.5},
       "    GEN_1   1.250\r\n    GEN_2  -0.500\r\n"},
      // Back to 3(I3), the last group closed at the top level, with its count.
      {"(I1,2(I2),'-',3(I3),I4)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       "1 2 3-  4  5  6   7\r\n  8  9 10  11\r\n"},
      // A nested group inside the resumed one repeats again too.
      {"('T',1X,2(I1,2(I2)))", {1, 2, 3, 4, 5, 6, 7, 8, 9},
       "T 1 2 34 5 6\r\n7 8 9\r\n"},
      // Literals of the resumed list are written until the next item is wanted.
      {"('X',2(1X,I2))", {1, 2, 3}, "X  1  2\r\n  3 \r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
}

TEST(RecordWrite, UnlimitedGroupRepeatsWhileItemsRemain) {
  const WriteCase cases[] = {
      {"(2X,F6.3,*(2X,F9.3))", {0.25, 1.0, -2.0, 3.5},
       "   0.250      1.000     -2.000      3.500\r\n"},
      {"(2X,'tiempo',*(4X,A8))", {"G1", "G2"}, "  tiempo          G1          G2\r\n"},
      {"(*(I2))", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       " 1 2 3 4 5 6 7 8 9101112\r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
}

TEST(RecordWrite, GroupOfFixedTextAndOneFieldStopsAndResumesLikeItsBody) {
  // Groups such as 2(1X,2I2) are written as runs of fields; where the
  // items end inside a pass, at a reversion or right after '$', the
  // records are those of walking the body element by element.
  const WriteCase cases[] = {
      {"(2(1X,2I2))", {1, 2, 3}, "  1 2  3\r\n"},
      {"(2(1X,2I2))", {1, 2, 3, 4, 5}, "  1 2  3 4\r\n  5\r\n"},
      {"(2(2I2),'|')", {1, 2, 3}, " 1 2 3\r\n"},
      {"(2(2I2),'|')", {1, 2, 3, 4}, " 1 2 3 4|\r\n"},
      {"(*(2I2),'|')", {1, 2, 3}, " 1 2 3\r\n"},
      {"(3(1X,A2))", {"ABC", "D"}, " AB  D \r\n"},  // the third 1X, then the stop
      {"(*('<',F4.1),'>')", {1.5, 2.5}, "< 1.5< 2.5>\r\n"},
      {"(*('<',F4.1),'>')", {}, "<\r\n"},
      {"('A',$,2(1X,I2))", {}, "A \r\n"},  // the 1X is acted on after '$'
      {"('A',$,*(I2))", {}, "A"},           // nothing acted on after '$'
      {"('A',$,*(I2))", {7}, "A 7\r\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(Written(c.format, c.items), c.expected) << c.format;
}

TEST(RecordWrite, DollarAsLastElementLeavesTheRecordOpen) {
  MemoryUnit unit;
  WriteRecord(unit, "(3X,'INGRESE ... ',$)");
  EXPECT_EQ(unit.output(), "   INGRESE ... ");
  EXPECT_EQ(unit.records_written(), 0);
  WriteRecord(unit, "(' ERROR')");
  EXPECT_EQ(unit.output(), "   INGRESE ...  ERROR\r\n");
  EXPECT_EQ(unit.records_written(), 1);
  // Not the last element acted on: the record is ended.
  EXPECT_EQ(Written("('A',$,'B')", {}), "AB\r\n");
  // The walk stops at a field without an item right after '$': still open.
  EXPECT_EQ(Written("('A',$,I2)", {}), "A");
}

TEST(RecordWrite, RecordsReachTheUnitOneByOne) {
  // A unit that keeps each record apart shows where records end.
  class Records : public RecordUnit {
   public:
    std::vector<std::string> records;
    std::string Describe() const override { return "records"; }

   protected:
    void Put(std::string_view text, bool ends_record) override {
      records.push_back(std::string(text) + (ends_record ? "|" : "..."));
    }
  } unit;
  // After the last item the walk still acts on the '/', then stops at I2.
  WriteRecord(unit, "(I2,/,I2)", {1, 2, 3});
  const std::vector<std::string> expected = {" 1|", " 2|", " 3|", "|"};
  EXPECT_EQ(unit.records, expected);
}

TEST(RecordWrite, CompiledFormatIsParsedOnceAndKeptByText) {
  const Format& first = CompileFormat("(1X,I5)");
  const std::string same = "(1X,I5)";
  for (int i = 0; i < 500; ++i) CompileFormat("(" + std::to_string(i + 1) + "I3)");
  EXPECT_EQ(&CompileFormat(same), &first);
  MemoryUnit unit;
  WriteRecord(unit, first, {12345});
  EXPECT_EQ(unit.output(), " 12345\r\n");
}

TEST(RecordWrite, ItemOfTheWrongKindIsAProgramFaultReportedAsIoFailure) {
  struct Case {
    const char* format;
    std::vector<OutItem> items;
    const char* detail;
  } const cases[] = {
      {"(I3)", {"abc"}, "text item 1 for I3 in '(I3)'"},
      {"(1X,I3,F8.2)", {1, 2}, "integer item 2 for F8.2 in '(1X,I3,F8.2)'"},
      {"(A8)", {1.5}, "double item 1 for A8 in '(A8)'"},
      {"(I3)", {1.5f}, "single-precision item 1 for I3 in '(I3)'"},
  };
  for (const Case& c : cases) {
    MemoryUnit unit("unit 3, file 'X.SAL'");
    try {
      WriteRecord(unit, c.format, std::span<const OutItem>(c.items));
      ADD_FAILURE() << c.format << " did not throw";
    } catch (const IoFailure& e) {
      EXPECT_EQ(e.unit(), "unit 3, file 'X.SAL'");
      EXPECT_EQ(e.record(), 1);
      EXPECT_EQ(e.reason(), "Item does not fit its edit descriptor");
      EXPECT_EQ(e.detail(), c.detail);
    }
  }
}

TEST(RecordWrite, ItemsLeftOverWithoutADataDescriptorToTakeThem) {
  const char* const formats[] = {"('NO FIELDS')", "(I3,2('-'))"};
  for (const char* format : formats) {
    MemoryUnit unit;
    try {
      WriteRecord(unit, format, {1, 2});
      ADD_FAILURE() << format << " did not throw";
    } catch (const IoFailure& e) {
      EXPECT_EQ(e.unit(), "format");
      EXPECT_EQ(e.reason(), "Items remain but the format repeats no I, F or A descriptor");
      EXPECT_EQ(e.detail(), "'" + std::string(format) + "'");
    }
  }
}

TEST(ListDirectedWrite, LeadingBlankAndSeparatorsExceptBetweenTexts) {
  MemoryUnit unit;
  WriteListDirected(unit, {"AXIT(", 1, ") = ", 12.5});
  EXPECT_EQ(unit.output(), " AXIT(           1 ) =    12.500000000000000     \r\n");
  unit.ClearOutput();
  WriteListDirected(unit, {"ERROR: EL NOMBRE", " DEL ARCHIVO"});
  EXPECT_EQ(unit.output(), " ERROR: EL NOMBRE DEL ARCHIVO\r\n");
  unit.ClearOutput();
  WriteListDirected(unit, {0.0, -3, "X"});
  EXPECT_EQ(unit.output(), "   0.0000000000000000E+000          -3 X\r\n");
  unit.ClearOutput();
  WriteListDirected(unit, {});
  EXPECT_EQ(unit.output(), " \r\n");
}

TEST(TextComparison, ShorterTextIsPaddedWithBlanks) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } const cases[] = {
      {"CN", "CN             ", true}, {"CN             ", "CN", true}, {"", "   ", true},
      {"CN", " CN", false},            {"cn", "CN", false},            {"AB", "ABC", false},
      {"GEN_1   ", "GEN_1", true},    {"GEN_1", "GEN_10", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextEquals(c.a, c.b), c.equal) << "'" << c.a << "' vs '" << c.b << "'";
  }
  FixedText<15> word("CN");
  EXPECT_TRUE(word == "CN");
  EXPECT_TRUE(word == FixedText<2>("CN"));
  EXPECT_FALSE(word == "CF");
}


// A unit that says it discards gets no record at all: the formatted writes
// do not even build them (a trial run's report and result files).
TEST(RecordWrite, AUnitThatDiscardsReceivesNothing) {
  class CountingDiscarder : public RecordUnit {
   public:
    std::string Describe() const override { return "discarding unit"; }
    bool Discards() const override { return true; }
    int puts = 0;

   protected:
    void Put(std::string_view, bool) override { ++puts; }
  };
  CountingDiscarder unit;
  WriteRecord(unit, "(2X,F6.3,3(F8.3))", {1.0, 2.0, 3.0, 4.0});
  WriteRecord(unit, CompileFormat("(' TEXTO')"));
  WriteListDirected(unit, {"AXIT(", 1, ") = ", 2.5});
  EXPECT_EQ(unit.puts, 0);
  EXPECT_EQ(unit.records_written(), 0);
}

}  // namespace
}  // namespace kirvo
