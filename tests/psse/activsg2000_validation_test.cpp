// ACTIVSg2000 in both of its files: the RAW (PSS/E, version 33) and the
// MATPOWER case describe the same synthetic grid at two operating points.
// Their networks must be the same admittance matrix, entry by entry with
// the buses matched by number (the RAW lists the branches in another order
// and folds MATPOWER's unit-ratio transformers into plain branches, which
// Ybus does not see), and each file's stored voltages must be the solution
// of its own load flow.  Skipped where the shared data folder is missing.
#include <algorithm>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "psse/raw_reader.h"
#include "psse_fixture.h"
#include "sparse/bus_admittance.h"
#include "sparse/load_flow.h"
#include "sparse/matpower_network.h"
#include "testing/files.h"

namespace kirvo {
namespace {

using Entries = std::map<std::pair<long, long>, std::complex<double>>;

// Ybus of the energized part by (row bus, column bus).
Entries AdmittanceByBus(const NetworkModel& model) {
  const EnergizedPart part = SelectEnergizedPart(model);
  const BusAdmittance y = BuildBusAdmittance(model, part);
  const SparsePattern& p = y.layout.pattern;
  Entries entries;
  for (int c = 0; c < p.n; ++c) {
    for (int s = p.column_start[c]; s < p.column_start[c + 1]; ++s) {
      const long row = model.buses[part.node_bus[p.row_index[s]]].number;
      const long column = model.buses[part.node_bus[c]].number;
      entries[{row, column}] += y.values[s];
    }
  }
  return entries;
}

struct Difference {
  double largest = 0.0;
  std::pair<long, long> where;
  std::size_t only_one = 0;  // entries not zero in one matrix and absent from the other
};

Difference Compare(const Entries& a, const Entries& b) {
  Difference d;
  auto note = [&](const std::pair<long, long>& at, double size) {
    if (size > d.largest) {
      d.largest = size;
      d.where = at;
    }
  };
  for (const auto& [at, value] : a) {
    const auto other = b.find(at);
    if (other == b.end()) {
      if (value != 0.0) ++d.only_one;
      note(at, std::abs(value));
    } else {
      note(at, std::abs(value - other->second));
    }
  }
  for (const auto& [at, value] : b) {
    if (a.contains(at)) continue;
    if (value != 0.0) ++d.only_one;
    note(at, std::abs(value));
  }
  return d;
}

struct Files {
  RawCase raw;
  NetworkModel matpower;
};

const Files* LoadFiles() {
  static const Files* files = [] () -> const Files* {
    const std::filesystem::path psse = testing::PsseDataFolder();
    const std::filesystem::path m = psse.parent_path() / "matpower" / "case_ACTIVSg2000.m";
    if (!std::filesystem::exists(psse / "ACTIVSg2000.raw") || !std::filesystem::exists(m)) {
      return nullptr;
    }
    return new Files{
        .raw = ReadRawCase(testing::ReadFile(psse / "ACTIVSg2000.raw"), "ACTIVSg2000.raw"),
        .matpower = ReadMatpowerNetwork(testing::ReadFile(m), "case_ACTIVSg2000.m")};
  }();
  return files;
}

#define SKIP_WITHOUT_FILES()                                                              \
  const Files* files = LoadFiles();                                                       \
  if (files == nullptr) {                                                                 \
    GTEST_SKIP() << "no ACTIVSg2000.raw or case_ACTIVSg2000.m beside "                     \
                 << testing::PsseDataFolder().string();                                   \
  }

TEST(Activsg2000Validation, RawAndMatpowerCaseHaveOneAdmittanceMatrix) {
  SKIP_WITHOUT_FILES();
  const Entries raw = AdmittanceByBus(files->raw.network);
  const Entries m = AdmittanceByBus(files->matpower);
  const Difference d = Compare(raw, m);
  double largest_entry = 0.0;
  for (const auto& [at, value] : m) largest_entry = std::max(largest_entry, std::abs(value));
  std::printf("ACTIVSg2000 Ybus: %zu entries (RAW) and %zu (MATPOWER), largest |entry| %.6g "
              "pu; largest difference %.3g pu at (%ld, %ld); %zu entries in one only\n",
              raw.size(), m.size(), largest_entry, d.largest, d.where.first, d.where.second,
              d.only_one);
  EXPECT_EQ(d.only_one, 0u);
  EXPECT_LT(d.largest, 1e-6);
  EXPECT_EQ(files->raw.network.buses.size(), files->matpower.buses.size());
}

// The stored voltages of each file against the load flow run on that file
// (the RAW's, above the 1e-2 pu of a stored point, from its generators'
// setpoints), and how far the two operating points lie apart.
TEST(Activsg2000Validation, EachFilesStoredVoltagesAreItsOwnLoadFlowsSolution) {
  SKIP_WITHOUT_FILES();
  struct Case {
    const char* name;
    const NetworkModel* model;
  };
  for (const Case& c : {Case{"RAW", &files->raw.network}, Case{"MATPOWER", &files->matpower}}) {
    const EnergizedPart part = SelectEnergizedPart(*c.model);
    const LoadFlowSolution flow = SolveLoadFlow(*c.model, part, BuildBusAdmittance(*c.model, part));
    std::printf("ACTIVSg2000 %s: stored mismatch %.3g pu, start %s, %d Newton steps to %.3g pu; "
                "solved against stored: VM %.3g pu (bus %ld), VA %.3g deg (bus %ld)\n",
                c.name, flow.stored_mismatch,
                flow.start == VoltageStart::kStoredPoint ? "stored point" : "setpoints",
                flow.iterations, flow.mismatch, flow.largest_vm_change, flow.vm_change_bus,
                flow.largest_va_change, flow.va_change_bus);
    EXPECT_LT(flow.mismatch, 1e-9) << c.name;
    EXPECT_LT(flow.stored_mismatch, 0.05) << c.name;
    EXPECT_LT(flow.largest_vm_change, 1e-4) << c.name;
    EXPECT_LT(flow.largest_va_change, 0.05) << c.name;
  }
  // The two operating points differ (the data folder's README: up to 0.10
  // pu and 15 degrees): each file's flow holds its own, not the other's.
  double vm = 0.0, va = 0.0;
  for (const NetworkBus& bus : files->raw.network.buses) {
    const NetworkBus& other = files->matpower.buses[FindBus(files->matpower, bus.number)];
    vm = std::max(vm, std::abs(bus.vm - other.vm));
    va = std::max(va, std::abs(bus.va - other.va));
  }
  std::printf("ACTIVSg2000 RAW against MATPOWER stored voltages: VM %.3g pu, VA %.3g deg\n", vm,
              va);
  EXPECT_GT(vm, 0.05);
}

}  // namespace
}  // namespace kirvo
