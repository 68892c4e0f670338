// The case-file layout against a complete case: every section starts where
// the layout says, with the records its format describes.
#include "casedata/case_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kirvo {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so the caller has to check the
// size before it looks at any record.
std::vector<std::string> ExampleLines(const std::string& name) {
  std::ifstream in(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / (name + ".EST"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CaseLayout, EveryRecordOfACaseIsWhereTheLayoutPutsIt) {
  // examples/DOSMAQ.EST: NB 3, NL 1, NTR 1, NG 2, four event records.
  const std::vector<std::string> lines = ExampleLines("DOSMAQ");
  // Two titles, a free line, the sizes and a free line make 5; 3 buses end at 8, the line is 10,
  // the transformer 12, the generators 14 and 15, the event heading 16 and the four events 17 to
  // 20.
  ASSERT_EQ(lines.size(), 20u);
  const CaseCounts counts{.nb = 3, .nl = 1, .ntr = 1, .ng = 2};
  // LineOf counts from 1 and the vector from 0, hence the - 1. A wrong layout that points past the
  // file throws from lines.at instead of reading outside the vector.
  auto at = [&](CaseSection section, int index) {
    return lines.at(static_cast<std::size_t>(LineOf(section, index, counts) - 1));
  };
  EXPECT_EQ(LineOf(CaseSection::kTitles, 1, counts), 1);
  EXPECT_EQ(at(CaseSection::kSizes, 1).substr(0, 8), "       3");
  EXPECT_EQ(at(CaseSection::kBuses, 1).substr(0, 8), "CENTRAL ");
  EXPECT_EQ(at(CaseSection::kBuses, 3).substr(0, 8), "PLANTA  ");
  EXPECT_EQ(at(CaseSection::kLines, 1).substr(0, 16), "SUBEST  PLANTA  ");
  EXPECT_EQ(at(CaseSection::kTransformers, 1).substr(0, 16), "CENTRAL SUBEST  ");
  EXPECT_EQ(at(CaseSection::kGenerators, 1).substr(0, 8), "GRANDE  ");
  EXPECT_EQ(at(CaseSection::kGenerators, 2).substr(0, 8), "CHICA   ");
  EXPECT_EQ(at(CaseSection::kEventHeading, 1).substr(0, 8), " TINICIO");
  EXPECT_EQ(at(CaseSection::kEvents, 1).substr(0, kEventTimeColumns), "  0.0000");
  EXPECT_EQ(at(CaseSection::kEvents, 4).substr(0, kEventTimeColumns), "  2.0000");
}

TEST(CaseLayout, EmptySectionsKeepTheirFreeLines) {
  // No lines and no transformers: their free lines are still there.
  const CaseCounts counts{.nb = 1, .nl = 0, .ntr = 0, .ng = 1};
  // Five fixed records come before the first bus, whatever the counts are.
  EXPECT_EQ(LineOf(CaseSection::kBuses, 1, counts), 6);
  EXPECT_EQ(LineOf(CaseSection::kFreeBeforeLines, 1, counts), 7);
  EXPECT_EQ(LineOf(CaseSection::kFreeBeforeTransformers, 1, counts), 8);
  EXPECT_EQ(LineOf(CaseSection::kFreeBeforeGenerators, 1, counts), 9);
  EXPECT_EQ(LineOf(CaseSection::kGenerators, 1, counts), 10);
  // The one generator is at 10 and the event heading at 11, so events begin at 12.
  EXPECT_EQ(LineOf(CaseSection::kEvents, 1, counts), 12);
}

}  // namespace
}  // namespace kirvo
