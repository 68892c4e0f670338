// The critical fault duration of a screened contingency against an
// independent classical-model integration (tools/contingency_clearing.py:
// RK4 in steps of at most 2 ms, the periods timed as the program times
// them).  The WSCC 9-bus system's classic fault at bus 7 cleared by opening
// line 5-7 (Anderson & Fouad's numbering) is, in case9.m's numbering, a
// fault at B8 cleared by opening B8-B9: examples/CASE9.EST, imported from
// case9.m, in steps of 1 ms.  NUEVEBAR (the same system with damping and
// off-nominal step-up ratios, in Anderson & Fouad's numbering, steps of
// 10 ms) adds the same fault and two others.  Skipped when python3 is not
// on PATH.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

// The steps of the stable end of the bracket in the JSON of one contingency.
int StableSteps(const std::string& json) {
  const std::string key = "\"stable_duration_s\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return -1;
  const double duration = std::stod(json.substr(at + key.size()));
  const std::size_t step_at = json.find("\"step_s\":");
  const double step = std::stod(json.substr(step_at + 9));
  return static_cast<int>(duration / step + 0.5);
}

struct Contingency {
  const char* example;
  const char* list_line;
  const char* tool_args;
  double step;
};

TEST(ContingencyValidation, Wscc9FaultAtBus7AgreesWithAnIndependentIntegrationToOneStep) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const Contingency cases[] = {
      {"CASE9", "B8 B8-B9\n", "B8 B8-B9", 0.001},
      {"NUEVEBAR", "BARRA_7 BARRA_5-BARRA_7\n", "BARRA_7 BARRA_5-BARRA_7", 0.01},
      {"NUEVEBAR", "BARRA_7\n", "BARRA_7", 0.01},
      {"NUEVEBAR", "BARRA_5 BARRA_4-BARRA_5\n", "BARRA_5 BARRA_4-BARRA_5", 0.01},
  };
  for (const Contingency& c : cases) {
    SCOPED_TRACE(std::string(c.example) + ": " + c.list_line);
    ScratchFolder folder;
    CopyExample(folder, c.example);
    WriteFile(folder / "una.txt", c.list_line);
    const std::string example = c.example;
    ProgramResult run =
        RunKirvo(folder, nullptr, "screen " + example + " --jobs 1 --json --list una.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.out.find("\"verdict\":\"bracketed\""), std::string::npos) << run.out;
    const int program = StableSteps(run.out);
    if (example == "CASE9") {
      // The case's own event list is this contingency: cct finds the same.
      ProgramResult cct = RunKirvo(folder, nullptr, "cct CASE9 --json");
      ASSERT_EQ(cct.status, 0) << cct.err;
      EXPECT_EQ(StableSteps(cct.out), program) << cct.out;
    }

    const std::string command = "python3 '" KIRVO_SOURCE_DIR "/tools/contingency_clearing.py' '" +
                                (ExamplesFolder() / (example + ".EST")).string() + "' " +
                                c.tool_args + " > '" + (folder / "tool.out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int stable = -2, unstable = -2;
    double step = 0.0;
    const std::string tool = ReadFile(folder / "tool.out");
    ASSERT_EQ(std::sscanf(tool.c_str(), "pasos estables %d, inestables %d, paso %lf", &stable,
                          &unstable, &step),
              3)
        << tool;
    EXPECT_DOUBLE_EQ(step, c.step);
    EXPECT_GT(stable, 0) << tool;
    EXPECT_LE(std::abs(program - stable), 1) << run.out << "\n" << tool;
  }
}

}  // namespace
}  // namespace kirvo::testing
