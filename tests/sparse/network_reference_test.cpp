// The sparse engine against an independent integration of the same study
// (tools/network_reference.py: its own reading of the .m file, Ybus, load
// flow and reduction to the machines' internal nodes, integrated by
// fourth-order Runge-Kutta at a fraction of a millisecond) with typical
// machines: on case118 a solid fault at bus 23 from 0.1 s, cleared at
// 0.15 s by opening 23-24; on ACTIVSg2000 the same at bus 1001, opening
// 1001-1071.  The engine runs at its usual 1 ms.  Every machine's absolute
// angle, every 10 ms, stays within 0.05 degrees of the reference.
//
// The reference needs /usr/bin/python3 with numpy and scipy; without them
// the test is skipped.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/classical_machines.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_study.h"
#include "sparse_fixture.h"

namespace kirvo {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool ReferenceCanRun() {
  const std::string probe = std::string(kPython) + " -c 'import numpy, scipy.sparse' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

// The reference's CSV: a header, then time and one angle per machine.
struct Curves {
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;
};

Curves ReadCurves(const std::string& path) {
  std::ifstream in(path);
  Curves c;
  std::string line;
  std::getline(in, line);
  std::stringstream header(line);
  std::string field;
  std::getline(header, field, ',');  // time_s
  while (std::getline(header, field, ',')) c.names.push_back(field);
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::vector<double> values;
    while (std::getline(row, field, ',')) values.push_back(std::stod(field));
    c.rows.push_back(values);
  }
  return c;
}

struct Study {
  const char* file;  // under examples/matpower
  long fault_bus, open_from, open_to;
  double end;             // s
  double reference_step;  // s, the reference's Runge-Kutta step
  double smallest_swing;  // degrees: the largest swing is at least this
};

// Every branch between the two buses opens at the clearing, as the
// reference's --open F-T does.
std::vector<NetworkEvent> Events(const NetworkModel& model, const Study& c) {
  std::vector<NetworkEvent> events = {
      {.time = 0.1, .kind = NetworkEventKind::kFault, .bus = c.fault_bus},
      {.time = 0.15, .kind = NetworkEventKind::kClearFault, .bus = c.fault_bus}};
  for (std::size_t k = 0; k < model.branches.size(); ++k) {
    const NetworkBranch& b = model.branches[k];
    if ((b.from == c.open_from && b.to == c.open_to) ||
        (b.from == c.open_to && b.to == c.open_from)) {
      events.push_back(
          {.time = 0.15, .kind = NetworkEventKind::kOpenBranch, .branch = static_cast<int>(k)});
    }
  }
  EXPECT_GT(events.size(), 2u) << "no branch " << c.open_from << "-" << c.open_to;
  return events;
}

TEST(NetworkReference, AnglesAgreeWithARungeKuttaIntegration) {
  if (!ReferenceCanRun()) GTEST_SKIP() << kPython << " without numpy and scipy";
  const Study studies[] = {
      {"case118.m", 23, 23, 24, 2.0, 0.0002, 2.0},
      {"case_ACTIVSg2000.m", 1001, 1001, 1071, 1.5, 0.0005, 1.0},
  };
  for (const Study& c : studies) {
    SCOPED_TRACE(c.file);
    const std::string relative = std::string("examples/matpower/") + c.file;
    const std::string file = std::string(KIRVO_SOURCE_DIR) + "/" + relative;
    const NetworkModel model = ReadMatpowerNetwork(testing::ReadRepositoryFile(relative), file);
    const EnergizedPart part = SelectEnergizedPart(model);
    const SparseStudyOptions options{.frequency = 60.0,
                                     .step = 0.001,
                                     .end = c.end,
                                     .events = Events(model, c),
                                     .load_flow = {}};
    const SparseRunResult engine =
        RunSparseStudy(model, TypicalMachineConstants(model, part), options);

    const std::filesystem::path out =
        std::filesystem::temp_directory_path() /
        ("kirvo_reference_" + std::to_string(::getpid()) + ".csv");
    char arguments[256];
    std::snprintf(arguments, sizeof arguments,
                  " --fault %ld --fault-time 0.1 --clear 0.15 --open %ld-%ld --end %g --step %g"
                  " --every 0.01 -o ",
                  c.fault_bus, c.open_from, c.open_to, c.end, c.reference_step);
    const std::string command = std::string(kPython) + " " + KIRVO_SOURCE_DIR +
                                "/tools/network_reference.py " + file + arguments + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Curves reference = ReadCurves(out.string());
    std::filesystem::remove(out);

    ASSERT_EQ(reference.names.size(), engine.generator.size());
    ASSERT_EQ(reference.rows.size(), static_cast<std::size_t>(std::lround(c.end / 0.01)) + 1);
    double largest = 0.0, largest_swing = 0.0;
    for (const std::vector<double>& row : reference.rows) {
      ASSERT_EQ(row.size(), engine.generator.size() + 1);
      // The engine's sample at the same instant: one per 1 ms step.
      const std::size_t k = static_cast<std::size_t>(std::lround(row[0] / 0.001));
      ASSERT_NEAR(engine.time[k], row[0], 1e-9);
      for (std::size_t m = 0; m < engine.generator.size(); ++m) {
        largest = std::max(largest, std::abs(engine.angle[m][k] - row[m + 1]));
        largest_swing = std::max(largest_swing, std::abs(row[m + 1] - reference.rows[0][m + 1]));
      }
    }
    EXPECT_LT(largest, 0.05);
    // The fault moves the machines by degrees, so agreement is not rest.
    EXPECT_GT(largest_swing, c.smallest_swing);
    std::printf("%s: largest difference %.5f degrees, largest swing %.2f degrees\n", c.file,
                largest, largest_swing);
  }
}

}  // namespace
}  // namespace kirvo
