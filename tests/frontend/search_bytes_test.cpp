// A contingency's search sent as bytes between the processes of a
// screening: every field comes back bit for bit (doubles of any value
// included), so the outputs made from it are the same bytes; bytes cut
// short, run long or holding an impossible value are refused, never read
// past their end.
#include "frontend/search_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/screen_outputs.h"
#include "frontend/screen_search.h"
#include "frontend/screen_table.h"
#include "program_run.h"
#include "study/clearing_time.h"
#include "study/contingencies.h"
#include "study/screen_times.h"

namespace kirvo::testing {
namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ExpectSameTrial(const ClearingTrial& a, const ClearingTrial& b) {
  EXPECT_EQ(a.duration.steps, b.duration.steps);
  EXPECT_EQ(Bits(a.duration.duration), Bits(b.duration.duration));
  EXPECT_EQ(a.duration.shift, b.duration.shift);
  EXPECT_EQ(Bits(a.duration.clearing_time), Bits(b.duration.clearing_time));
  EXPECT_EQ(a.stable, b.stable);
  EXPECT_EQ(Bits(a.largest_separation), Bits(b.largest_separation));
  EXPECT_EQ(Bits(a.time_of_largest), Bits(b.time_of_largest));
  EXPECT_EQ(a.leading_machine, b.leading_machine);
  EXPECT_EQ(a.lagging_machine, b.lagging_machine);
  EXPECT_EQ(a.non_finite, b.non_finite);
  EXPECT_EQ(a.non_finite_machine, b.non_finite_machine);
  EXPECT_EQ(Bits(a.non_finite_time), Bits(b.non_finite_time));
}

void ExpectSameOptionalTrial(const std::optional<ClearingTrial>& a,
                             const std::optional<ClearingTrial>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (a) ExpectSameTrial(*a, *b);
}

void ExpectSameOptional(const std::optional<double>& a, const std::optional<double>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (a) {
    EXPECT_EQ(Bits(*a), Bits(*b));
  }
}

void ExpectSameSearch(const ContingencySearch& a, const ContingencySearch& b) {
  EXPECT_EQ(a.error, b.error);
  ASSERT_EQ(a.result.has_value(), b.result.has_value());
  if (a.result) {
    const ClearingSearchResult &x = *a.result, &y = *b.result;
    EXPECT_EQ(x.fault_bus, y.fault_bus);
    for (auto [p, q] : {std::pair{x.fault_time, y.fault_time}, {x.step, y.step},
                        {x.tolerance, y.tolerance}, {x.resolution, y.resolution},
                        {x.threshold_degrees, y.threshold_degrees}, {x.range_low, y.range_low},
                        {x.range_high, y.range_high}}) {
      EXPECT_EQ(Bits(p), Bits(q));
    }
    EXPECT_EQ(x.narrowed, y.narrowed);
    EXPECT_EQ(x.narrowing, y.narrowing);
    EXPECT_EQ(x.scanned, y.scanned);
    EXPECT_EQ(x.verdict, y.verdict);
    ExpectSameOptionalTrial(x.stable, y.stable);
    ExpectSameOptionalTrial(x.unstable, y.unstable);
    EXPECT_EQ(x.monotone, y.monotone);
    ASSERT_EQ(x.stable_intervals.size(), y.stable_intervals.size());
    for (std::size_t i = 0; i < x.stable_intervals.size(); ++i) {
      EXPECT_EQ(Bits(x.stable_intervals[i].first), Bits(y.stable_intervals[i].first));
      EXPECT_EQ(Bits(x.stable_intervals[i].last), Bits(y.stable_intervals[i].last));
    }
    ASSERT_EQ(x.trials.size(), y.trials.size());
    for (std::size_t i = 0; i < x.trials.size(); ++i) ExpectSameTrial(x.trials[i], y.trials[i]);
  }
  ASSERT_EQ(a.energy.has_value(), b.energy.has_value());
  if (a.energy) {
    const EnergyEstimate &x = *a.energy, &y = *b.energy;
    ExpectSameOptional(x.clearing_time, y.clearing_time);
    EXPECT_EQ(x.missing, y.missing);
    EXPECT_EQ(x.equilibrium_converged, y.equilibrium_converged);
    EXPECT_EQ(x.newton_iterations, y.newton_iterations);
    EXPECT_EQ(Bits(x.newton_mismatch), Bits(y.newton_mismatch));
    ASSERT_EQ(x.equilibrium.size(), y.equilibrium.size());
    for (Eigen::Index i = 0; i < x.equilibrium.size(); ++i) {
      EXPECT_EQ(Bits(x.equilibrium[i]), Bits(y.equilibrium[i]));
    }
    ExpectSameOptional(x.critical_energy, y.critical_energy);
    ExpectSameOptional(x.exit_time, y.exit_time);
    EXPECT_EQ(Bits(x.energy_at_fault), Bits(y.energy_at_fault));
  }
}

// The searches of a bundled case's contingencies (or of those of list),
// each as the screening makes it.
struct Screened {
  std::vector<Contingency> contingencies;
  std::vector<ContingencySearch> searches;
  ScreenTimes times;
};

Screened Screen(const std::string& name, const std::string& list, bool scan) {
  const std::string file = name + ".EST";
  const CaseOutline outline =
      OutlineCase(ReadStudiedCase(ReadFile(ExamplesFolder() / file), file), file);
  Screened s;
  std::vector<std::string> notes;
  s.times = ChooseScreenTimes(outline, {}, {"--fault-time", "--step"}, notes);
  s.contingencies = list.empty() ? ListContingencies(outline, {})
                                 : ReadContingencyList(outline, list, "lista");
  SearchSettings settings;
  settings.scan = scan;
  for (const Contingency& c : s.contingencies) {
    s.searches.push_back(SearchContingency(ContingencyCase(outline, c, s.times), file,
                                           std::string(c.fault_bus.view()), settings));
  }
  return s;
}

// Every output of a screening whose searches are searches.
std::string Outputs(const Screened& s, const std::vector<ContingencySearch>& searches) {
  ScreenSummary summary;
  summary.case_name = "PRUEBA";
  summary.times = s.times;
  for (std::size_t i = 0; i < searches.size(); ++i) {
    summary.outcomes.push_back(
        {s.contingencies[i], searches[i].result, searches[i].energy, searches[i].error});
  }
  std::string table;
  {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    PrintScreenTable(out, summary, kTableColumns, "PRUEBA_screen.csv");
    std::fclose(out);
    table.assign(text, size);
    std::free(text);
  }
  return table + ScreenCsv(summary) + ScreenJson(summary) + ScreenHtml(summary);
}

// NUEVEBAR's contingencies (isolating openings without an energy estimate,
// bracketed ones with one) and CASE9's non-monotone one scanned (stable
// intervals, monotony known) come back whole, and give the same outputs.
TEST(SearchBytes, RealSearchesComeBackWhole) {
  for (const Screened& s : {Screen("NUEVEBAR", "", false), Screen("CASE9", "B6 B6-B7\n", true)}) {
    std::vector<ContingencySearch> decoded;
    for (const ContingencySearch& search : s.searches) {
      const std::string bytes = EncodeSearch(search);
      decoded.push_back(DecodeSearch(bytes));
      ExpectSameSearch(search, decoded.back());
      EXPECT_EQ(EncodeSearch(decoded.back()), bytes);
    }
    EXPECT_EQ(Outputs(s, decoded), Outputs(s, s.searches));
  }
}

// Values a real search rarely holds: a failed search (its text only), a
// non-finite trial, doubles that are not plain numbers, text with any
// byte, the extremes of the integers.
TEST(SearchBytes, UnusualValuesComeBackBitForBit) {
  const Screened s = Screen("CASE9", "B6 B6-B7\n", true);
  ContingencySearch odd = s.searches[0];
  ASSERT_TRUE(odd.result && odd.result->unstable && odd.energy);
  ClearingTrial& t = *odd.result->unstable;
  t.non_finite = true;
  t.non_finite_machine = std::string("GEN\0\xff\n", 6);
  t.non_finite_time = std::numeric_limits<double>::quiet_NaN();
  t.largest_separation = -0.0;
  t.time_of_largest = std::numeric_limits<double>::infinity();
  t.duration.steps = std::numeric_limits<std::int32_t>::min();
  t.duration.shift = std::numeric_limits<std::int64_t>::max();
  odd.result->stable.reset();
  odd.result->monotone = true;
  odd.result->narrowed = true;
  odd.result->narrowing = "desde 0.05 s";
  odd.energy->clearing_time.reset();
  odd.energy->critical_energy = std::numeric_limits<double>::denorm_min();
  odd.energy->newton_iterations = -7;
  ContingencySearch failed;
  failed.error = "el caso no puede simularse: REDUCCION DE KRON: PIVOTE NULO";
  for (const ContingencySearch& search : {odd, failed, ContingencySearch{}}) {
    const ContingencySearch back = DecodeSearch(EncodeSearch(search));
    ExpectSameSearch(search, back);
  }
}

TEST(SearchBytes, DamagedBytesAreRefused) {
  const Screened s = Screen("CASE9", "B6 B6-B7\n", false);
  const std::string bytes = EncodeSearch(s.searches[0]);
  // Cut anywhere, or with a byte more.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_THROW(DecodeSearch(std::string_view(bytes).substr(0, n)), std::runtime_error) << n;
  }
  EXPECT_THROW(DecodeSearch(bytes + '\0'), std::runtime_error);
  // A flag that is neither 0 nor 1; a length past the end (not allocated).
  std::string flag = bytes;
  flag[0] = '\2';
  EXPECT_THROW(DecodeSearch(flag), std::runtime_error);
  std::string length = bytes;
  std::memset(&length[1], 0x7f, 8);  // the fault bus's length
  EXPECT_THROW(DecodeSearch(length), std::runtime_error);
  std::string negative = bytes;
  std::memset(&negative[1], 0xff, 8);
  EXPECT_THROW(DecodeSearch(negative), std::runtime_error);
}

}  // namespace
}  // namespace kirvo::testing
