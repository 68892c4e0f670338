// A case's matrices are stamped, changed by its events and reduced only at
// its nodes 1..NT: outside the leading NT x NT block every matrix of the
// record stays zero through a whole run.  The network states copy the block
// alone from one matrix to another, which gives the whole matrix only while
// this holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "recordio/unit.h"
#include "study/case_files.h"
#include "study/run_study.h"
#include "testing/files.h"
#include "testing/memory_study.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The first element outside the leading nt x nt block that is not zero, as
// "(i, j)", or "" when there is none.
std::string NonzeroOutsideBlock(const Matrix& y, int nt) {
  for (int j = 1; j <= kLeadingDimension; ++j) {
    for (int i = 1; i <= kLeadingDimension; ++i) {
      if (i <= nt && j <= nt) continue;
      const ComplexD& e = y(i, j);
      if (e.re != 0.0 || e.im != 0.0 || std::signbit(e.re) || std::signbit(e.im)) {
        return "(" + std::to_string(i) + ", " + std::to_string(j) + ")";
      }
    }
  }
  return "";
}

// Cases with every kind of network event (faults made and extinguished,
// links opened and reclosed), from 3 to the most machines.
class NodeBlock : public ::testing::TestWithParam<const char*> {};

TEST_P(NodeBlock, MatricesStayZeroOutsideTheCaseNodesThroughAWholeRun) {
  const std::string name = GetParam();
  const std::string text = testing::ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) /
                                             "examples" / (name + ".EST"));
  ASSERT_FALSE(text.empty());
  Study study(FormFileNames(CaseName(name)));
  testing::MemoryUnits memory("case file '" + name + ".EST'", text);
  ASSERT_NO_THROW(RunStudy(study, memory.units));

  const CaseData& data = *study.data;
  const int nt = data.nt();
  ASSERT_GT(nt, data.ng);
  ASSERT_LT(nt, kLeadingDimension);  // something outside the block to look at
  EXPECT_EQ(NonzeroOutsideBlock(data.ybus, nt), "");
  EXPECT_EQ(NonzeroOutsideBlock(data.ystate, nt), "");
  EXPECT_EQ(NonzeroOutsideBlock(data.ywork, nt), "");
  // The last state's matrix is still in the block: the run did stamp it.
  EXPECT_NE(NonzeroOutsideBlock(data.ybus, 0), "");
}

INSTANTIATE_TEST_SUITE_P(Examples, NodeBlock,
                         ::testing::Values("NUEVEBAR", "CASE39", "DOSMAQ", "MAXIMO9", "UNAMAQ"));

}  // namespace
}  // namespace kirvo
