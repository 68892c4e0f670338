// The public PSS/E cases of the shared data folder (psse_fixture.h), read
// whole: the counts of buses, branches and generators the reader keeps
// against a plain scan of the file's sections written here (records
// between "0" ends, split at commas, their status fields looked at), and
// for the small cases the stored solution's power balance on the network
// built, which only holds when every element landed where it belongs.
// Skipped, with the reason, where the folder is missing; the large cases
// are parsed only.
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "psse/raw_reader.h"
#include "psse_fixture.h"
#include "sparse/bus_admittance.h"
#include "sparse/load_flow.h"
#include "testing/files.h"

namespace kirvo {
namespace {

using Sections = std::vector<std::vector<std::vector<std::string>>>;

struct Counts {
  std::size_t buses = 0, generators = 0, branches = 0, transformers = 0;
  std::size_t network_branches = 0;  // what the network holds: lines and two-winding transformers
  double load_mw = 0.0;
};

bool Off(const std::vector<std::string>& record, std::size_t field, const char* off) {
  return field < record.size() && record[field] == off;
}

// Versions 33 and 32: buses (IDE, field 4), loads (STATUS 3, PL 6),
// generators (STAT 15), branches (ST 14), two-winding transformers (four
// lines, STAT 12).  None of the bundled cases has an isolated bus.
Counts CountVersion33(const Sections& s) {
  Counts c;
  for (const auto& r : s[0]) c.buses += Off(r, 3, "4") ? 0 : 1;
  for (const auto& r : s[1]) c.load_mw += Off(r, 2, "0") ? 0.0 : std::stod(r[5]);
  for (const auto& r : s[3]) c.generators += Off(r, 14, "0") ? 0 : 1;
  for (const auto& r : s[4]) c.branches += Off(r, 13, "0") ? 0 : 1;
  for (std::size_t k = 0; k < s[5].size(); k += 4) c.transformers += Off(s[5][k], 11, "0") ? 0 : 1;
  c.network_branches = c.branches + c.transformers;
  return c;
}

// Version 23: buses (IDE, field 2; PL 3), generators (STAT 15), branches
// (RATIO 10, ST 16).
Counts CountVersion23(const Sections& s) {
  Counts c;
  for (const auto& r : s[0]) {
    c.buses += Off(r, 1, "4") ? 0 : 1;
    c.load_mw += std::stod(r[2]);
  }
  for (const auto& r : s[1]) c.generators += Off(r, 14, "0") ? 0 : 1;
  for (const auto& r : s[2]) {
    if (Off(r, 15, "0")) continue;
    ++c.branches;
    c.transformers += std::stod(r[9]) != 0.0 ? 1 : 0;
  }
  c.network_branches = c.branches;
  return c;
}

struct Read {
  RawCase raw;
  Counts scanned;
};

Read ReadBundled(const std::string& name, int version) {
  const std::filesystem::path path = testing::PsseDataFolder() / name;
  const std::string text = testing::ReadFile(path);
  const Sections sections = testing::ScanSections(text, 3);
  // Only the two-area case gives REV: the version 23 ones are told by their
  // bus records, ACTIVSg2000 is read as 33.
  Read r{.raw = ReadRawCase(text, name),
         .scanned = version == 23 ? CountVersion23(sections) : CountVersion33(sections)};
  EXPECT_EQ(r.raw.version, version) << name;
  EXPECT_EQ(r.raw.version_from_layout, version == 23) << name;
  return r;
}

void ExpectCounts(const Read& r) {
  const Counts& c = r.scanned;
  EXPECT_EQ(r.raw.network.buses.size(), c.buses);
  EXPECT_EQ(r.raw.network.generators.size(), c.generators);
  EXPECT_EQ(r.raw.network.branches.size(), c.network_branches);
  EXPECT_EQ(r.raw.transformers, static_cast<int>(c.transformers));
  double pd = 0.0;
  for (const NetworkBus& bus : r.raw.network.buses) pd += bus.pd;
  EXPECT_NEAR(pd, c.load_mw, 1e-6 * std::max(1.0, c.load_mw));
}

#define SKIP_WITHOUT_DATA(name)                                                            \
  if (!std::filesystem::exists(testing::PsseDataFolder() / name)) {                        \
    GTEST_SKIP() << "no " << (testing::PsseDataFolder() / name).string()                   \
                 << ": the public PSS/E cases are not on this machine";                   \
  }

TEST(BundledRaw, Activsg2000Version33) {
  SKIP_WITHOUT_DATA("ACTIVSg2000.raw");
  const Read r = ReadBundled("ACTIVSg2000.raw", 33);
  EXPECT_EQ(r.raw.version, 33);  // no REV in the file
  EXPECT_EQ(r.scanned.buses, 2000u);
  EXPECT_EQ(r.scanned.transformers, 0u);  // folded into its branches
  ExpectCounts(r);
  std::printf("ACTIVSg2000: %zu buses, %zu branches, %zu generators in service (%zu out)\n",
              r.raw.network.buses.size(), r.raw.network.branches.size(),
              r.raw.network.generators.size(), r.raw.out_of_service_generators.size());
}

TEST(BundledRaw, Bus3000Version23) {
  SKIP_WITHOUT_DATA("bus3000.raw");
  const Read r = ReadBundled("bus3000.raw", 23);
  ExpectCounts(r);
  std::printf("bus3000: %zu buses, %zu branches (%d transformers), %zu generators\n",
              r.raw.network.buses.size(), r.raw.network.branches.size(), r.raw.transformers,
              r.raw.network.generators.size());
}

// The stored voltages against the network built: the load flow's largest
// mismatch there, and the flow from there.
LoadFlowSolution SolveFromStoredPoint(const RawCase& raw) {
  const EnergizedPart part = SelectEnergizedPart(raw.network);
  return SolveLoadFlow(raw.network, part, BuildBusAdmittance(raw.network, part));
}

// Per bus, by number: generation less load less what the network takes at
// the stored VM, VA, pu on the system base.
std::map<long, std::complex<double>> StoredMismatch(const RawCase& raw) {
  const EnergizedPart part = SelectEnergizedPart(raw.network);
  const int n = part.node_count();
  std::vector<std::complex<double>> v(n), balance(n);
  for (int i = 0; i < n; ++i) {
    const NetworkBus& bus = raw.network.buses[part.node_bus[i]];
    v[i] = std::polar(bus.vm, bus.va * std::numbers::pi / 180.0);
    balance[i] = -std::complex<double>(bus.pd, bus.qd) / raw.network.base_mva;
  }
  for (std::size_t k = 0; k < part.generators.size(); ++k) {
    const NetworkGenerator& g = raw.network.generators[part.generators[k]];
    balance[part.generator_node[k]] += std::complex<double>(g.pg, g.qg) / raw.network.base_mva;
  }
  const std::vector<std::complex<double>> current =
      NodeCurrents(BuildBusAdmittance(raw.network, part), v);
  std::map<long, std::complex<double>> by_bus;
  for (int i = 0; i < n; ++i) {
    by_bus[raw.network.buses[part.node_bus[i]].number] = balance[i] - v[i] * std::conj(current[i]);
  }
  return by_bus;
}

// The file stores voltages to 5 digits, and branches of X = 0.0008 pu
// turn a rounding of 1e-5 into about 0.0125 pu: 0.02 pu bounds that.  Buses
// 142 and 146 are joined by a branch of X = 0.0001 pu with the same stored
// voltage at both ends, so what flows on it cannot be read from them: their
// mismatches cancel each other instead.
TEST(BundledRaw, Ieee145Version23AndItsStoredSolution) {
  SKIP_WITHOUT_DATA("IEEE145.raw");
  const Read r = ReadBundled("IEEE145.raw", 23);
  ExpectCounts(r);
  const std::map<long, std::complex<double>> mismatch = StoredMismatch(r.raw);
  double largest = 0.0;
  for (const auto& [bus, m] : mismatch) {
    if (bus != 142 && bus != 146) largest = std::max(largest, std::abs(m));
  }
  std::printf("IEEE145: %zu buses, %zu branches (%d transformers), %zu generators; largest "
              "stored mismatch %.3g pu (142 and 146 apart), theirs together %.3g pu\n",
              r.raw.network.buses.size(), r.raw.network.branches.size(), r.raw.transformers,
              r.raw.network.generators.size(), largest,
              std::abs(mismatch.at(142) + mismatch.at(146)));
  EXPECT_LT(largest, 0.02);
  EXPECT_LT(std::abs(mismatch.at(142) + mismatch.at(146)), 1e-3);
  EXPECT_LT(SolveFromStoredPoint(r.raw).mismatch, 1e-9);
}

TEST(BundledRaw, KundurTwoAreaVersion33AndItsStoredSolution) {
  SKIP_WITHOUT_DATA("kundur-twoarea.raw");
  const Read r = ReadBundled("kundur-twoarea.raw", 33);
  EXPECT_EQ(r.scanned.buses, 11u);
  EXPECT_EQ(r.scanned.generators, 4u);
  EXPECT_EQ(r.scanned.branches, 8u);
  EXPECT_EQ(r.scanned.transformers, 4u);
  ExpectCounts(r);
  EXPECT_EQ(r.raw.buses[6].name, "LOAD A");
  EXPECT_EQ(r.raw.generators[0].zx, 0.25);
  const LoadFlowSolution flow = SolveFromStoredPoint(r.raw);
  std::printf("kundur: stored mismatch %.3g pu, solved in %d steps, largest VM change %.3g "
              "pu, VA %.3g deg\n",
              flow.stored_mismatch, flow.iterations, flow.largest_vm_change,
              flow.largest_va_change);
  EXPECT_LT(flow.stored_mismatch, 1e-3);
  for (const auto& [bus, m] : StoredMismatch(r.raw)) EXPECT_LT(std::abs(m), 1e-3) << bus;
  EXPECT_LT(flow.largest_vm_change, 1e-4);
  EXPECT_LT(flow.largest_va_change, 1e-2);
}

}  // namespace
}  // namespace kirvo
