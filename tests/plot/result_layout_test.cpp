// The result files as the run writes them read back through the plot's
// reader: one layout (study/result_layout.h) for the writer and the reader,
// the same five quantities in the same files.
#include <gtest/gtest.h>

#include <string>

#include "plot/result_series.h"
#include "simulation/result_files.h"
#include "study/case_files.h"
#include "testing/memory_study.h"
#include "units/result_layout.h"

namespace kirvo {
namespace {

// Gives every quantity of a machine a different value, so two files swapped between writer and
// reader would show up as wrong numbers.
TEST(ResultLayout, WhatTheRunWritesThePlotReadsBackQuantityByQuantity) {
  testing::MemoryStudy study;
  CaseData& data = study.d();
  data.file_names = FormFileNames(CaseName("DOS"));
  data.ng = 2;
  // The study's machines count from 1, while the series read back count from 0: machine[1] is
  // compared as values[0].
  data.node_name[1] = Name("NORTE");
  data.node_name[2] = Name("SUR");
  data.machine[1] = {.delta = 0.5, .omega = 1.25, .alfa = -2.0, .pacel = 0.75};
  data.machine[1].pelec = 0.5f;
  data.machine[2] = {.delta = -0.25, .omega = -1.0, .alfa = 3.5, .pacel = -0.125};
  data.machine[2].pelec = 1.5f;
  data.t = 0.01;
  // The headers go first because the reader takes the banner and the names from the first two
  // lines of each file.
  WriteResultHeaders(data, study.units);
  ResultFormats texts;
  BuildResultFormats(texts, data.ng);
  WriteResultSamples(study.units, *CompileResultRowFormats(texts).file_data, data);

  // One row per result file, indexed by the enum's number, one column per machine. Only the angle
  // changes unit on its way to the file; electrical power comes before accelerating power.
  const double expected[kResultFileCount][2] = {
      {DeltaInDegrees(0.5), DeltaInDegrees(-0.25)}, {1.25, -1.0}, {-2.0, 3.5}, {0.5, 1.5},
      {0.75, -0.125}};
  for (ResultFile file : kResultFiles) {
    const std::string name = "DOS" + std::string(ResultSuffix(file));
    EXPECT_EQ(data.file_names.results[static_cast<int>(file)].trimmed(), name);
    const ResultSeries series = ParseResultText(study.result(file).output(), name);
    EXPECT_EQ(series.case_file, "DOS.EST") << name;
    ASSERT_EQ(series.machine_names, (std::vector<std::string>{"NORTE", "SUR"})) << name;
    ASSERT_EQ(series.times, std::vector<double>{0.01}) << name;
    for (int m = 0; m < 2; ++m) {
      // Half a unit of the third decimal, the most that rounding to three decimals can change a
      // value.
      EXPECT_NEAR(series.values[m][0], expected[static_cast<int>(file)][m], 0.0005) << name;
    }
  }
}

}  // namespace
}  // namespace kirvo
