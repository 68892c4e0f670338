// The machines of a MATPOWER network reduced by the sparse engine's
// factors, against the case file `kirvo import` wrote from the same case
// and machine table (examples/CASE39.EST, whose reduced matrix is the
// exact engine's Kron reduction in single precision, from voltages printed
// with 7 digits), and against the sparse engine's own start at rest.
#include "modes/sparse_machine_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "importer/machine_table.h"
#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"
#include "modes_fixture.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_study.h"

namespace kirvo {
namespace {

using testing::ReadText;
using testing::SourcePath;

NetworkModel Case(const std::string& name) {
  const std::string file = "examples/matpower/" + name + ".m";
  return ReadMatpowerNetwork(ReadText(SourcePath(file)), file);
}

// The table's constants on the system base, one per in-service generator.
std::vector<MachineConstants> TableConstants(const NetworkModel& model, const std::string& file) {
  const MachineTable table = ReadMachineTable(ReadText(SourcePath(file)), file);
  std::vector<MachineConstants> constants;
  for (int g : SelectEnergizedPart(model).generators) {
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const MachineRow& r) {
      return r.bus == model.generators[g].bus;
    });
    EXPECT_NE(row, table.rows.end());
    constants.push_back(
        {.h = row->h, .xd = row->xd, .d = row->d, .rating_mva = model.base_mva});
  }
  return constants;
}

std::vector<std::string> Names(const NetworkModel& model) {
  std::vector<std::string> names;
  for (int g : SelectEnergizedPart(model).generators) {
    names.push_back("G" + std::to_string(model.generators[g].bus));
  }
  return names;
}

TEST(SparseMachineNetwork, Case39ReducesAsTheImportedCaseFileDoes) {
  const NetworkModel model = Case("case39");
  const MachineNetwork sparse = SparseMachineNetwork(
      model, TableConstants(model, "examples/matpower/case39_machines.csv"), Names(model), 60.0);
  const MachineNetwork exact =
      PrefaultMachines(ReadText(SourcePath("examples/CASE39.EST")), "CASE39.EST");
  ASSERT_EQ(sparse.size(), 10);
  ASSERT_EQ(exact.size(), 10);
  // Both list the machines in the case's generator order (buses 30 .. 39).
  const double scale = exact.ykron.cwiseAbs().maxCoeff();
  EXPECT_LT((sparse.ykron - exact.ykron).cwiseAbs().maxCoeff(), 1e-5 * scale);
  EXPECT_LT((sparse.e - exact.e).cwiseAbs().maxCoeff(), 1e-5);
  EXPECT_LT((sparse.delta - exact.delta).cwiseAbs().maxCoeff(), 1e-5);
  EXPECT_LT((sparse.m - exact.m).cwiseAbs().maxCoeff(), 1e-6 * exact.m.maxCoeff());

  const std::vector<ElectromechanicalMode> a = ElectromechanicalModes(sparse);
  const std::vector<ElectromechanicalMode> b = ElectromechanicalModes(exact);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].zero_mode, b[k].zero_mode) << "mode " << k + 1;
    if (a[k].zero_mode) continue;
    EXPECT_NEAR(a[k].frequency_hz, b[k].frequency_hz, 1e-4 * b[k].frequency_hz)
        << "mode " << k + 1;
    EXPECT_EQ(a[k].participation.front().machine, b[k].participation.front().machine)
        << "mode " << k + 1;
  }
}

// Pm is the power the engine's run starts with, machine by machine, and
// typical machines on their ratings give it for a case without a table.
TEST(SparseMachineNetwork, PmIsThePowerTheEngineStartsAtRestWith) {
  const NetworkModel model = Case("case118");
  const std::vector<MachineConstants> constants =
      TypicalMachineConstants(model, SelectEnergizedPart(model));
  const MachineNetwork net = SparseMachineNetwork(model, constants, Names(model), 60.0);
  const SparseRunResult r = RunSparseStudy(
      model, constants,
      {.frequency = 60.0, .step = 0.01, .end = 0.01, .events = {}, .load_flow = {}});
  ASSERT_EQ(net.size(), static_cast<int>(r.mechanical.size()));
  for (int i = 0; i < net.size(); ++i) {
    EXPECT_NEAR(net.pmec(i), r.mechanical[i][0], 1e-10) << net.names[i];
    EXPECT_NEAR(net.delta(i) * 180.0 / std::numbers::pi, r.angle[i][0], 1e-12) << net.names[i];
  }
  // Undamped machines at a stable equilibrium: every root but the zero
  // mode's is +/- j w, none grows.
  for (const ElectromechanicalMode& mode : ElectromechanicalModes(net)) {
    if (!mode.zero_mode) {
      EXPECT_LE(mode.eigenvalue.real(), 1e-9);
      EXPECT_GT(mode.frequency_hz, 0.1);
    }
  }
}

}  // namespace
}  // namespace kirvo
