// The critical clearing time of one contingency by both engines: the exact
// engine's search on the example case file (examples/CASE39.EST, CASE9.EST,
// written by kirvo import from the MATPOWER files beside them) and the
// sparse engine's on the MATPOWER file with the same machines, both at a
// 1 ms step with the separation itself as the criterion.  The two share the
// model and differ in arithmetic (single precision, the exact engine's
// averaged first step of a period), so the critical fault durations must
// agree within 2 ms.  The contingencies are ones whose stability is
// monotone in the fault duration: where it is not (CASE9's fault at bus 7
// opened at 7-8 has a lone stable duration 12 ms past its first unstable
// one, by both engines), a bisection may land on either side.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/sparse_fixture.h"
#include "study/clearing_time.h"
#include "study/contingencies.h"
#include "study/network_clearing.h"

namespace kirvo {
namespace {

constexpr double kStep = 0.001;
constexpr double kFaultTime = 0.1;
constexpr double kEnd = 3.0;
constexpr double kAgreement = 0.002;

struct Case {
  const char* example;   // examples/NAME.EST
  const char* matpower;  // examples/matpower/NAME.m
  long bus;
  std::vector<std::pair<long, long>> open;
};

Name BusName(long number) {
  Name n;
  n.Assign("B" + std::to_string(number));
  return n;
}

// The exact engine's critical fault duration of the contingency.
double ExactCritical(const Case& c) {
  const std::string file = std::string(c.example) + ".EST";
  const CaseOutline outline = OutlineCase(
      ReadStudiedCase(testing::ReadRepositoryFile("examples/" + file), file), file);
  Contingency contingency;
  contingency.fault_bus = BusName(c.bus);
  for (const auto& [from, to] : c.open) contingency.opened.emplace_back(BusName(from), BusName(to));
  ClearingTimeCase search(
      ContingencyCase(outline, contingency, {.start = 0.0, .fault_time = kFaultTime, .step = kStep,
                                             .end = kEnd}),
      file, "B" + std::to_string(c.bus));
  const ClearingSearchResult r = search.Search({.tolerance = kStep, .threshold_degrees = 180.0});
  EXPECT_EQ(r.verdict, ClearingVerdict::kBracketed);
  return r.stable ? r.stable->duration.duration : NAN;
}

double SparseCritical(const Case& c) {
  const testing::ExampleNetwork e = testing::ExampleWithMachines(c.matpower);
  const NetworkClearingStudy study(e.model, e.constants, 60.0,
                                   {.fault_time = kFaultTime, .step = kStep, .end = kEnd},
                                   /*relative=*/false, 180.0);
  NetworkContingency contingency;
  contingency.fault_bus = c.bus;
  for (const auto& [from, to] : c.open) {
    for (std::size_t b = 0; b < e.model.branches.size(); ++b) {
      const NetworkBranch& br = e.model.branches[b];
      if ((br.from == from && br.to == to) || (br.from == to && br.to == from)) {
        contingency.open_branches.push_back(static_cast<int>(b));
      }
    }
  }
  SparseStepper stepper(study.network());
  std::vector<std::string> names;
  for (const ClassicalMachine& m : study.network().machines) {
    names.push_back("G" + std::to_string(e.model.generators[m.generator].bus));
  }
  const ClearingSearchResult r =
      SearchNetworkContingency(study, stepper, contingency,
                               {.tolerance = kStep, .threshold_degrees = 180.0}, names)
          .result;
  EXPECT_EQ(r.verdict, ClearingVerdict::kBracketed);
  return r.stable ? r.stable->duration.duration : NAN;
}

TEST(NetworkAgreement, BothEnginesGiveTheCriticalClearingTimeWithinTwoMilliseconds) {
  const std::vector<Case> cases = {
      {"CASE39", "case39", 16, {{16, 17}}},
      {"CASE39", "case39", 4, {}},
      {"CASE39", "case39", 29, {{28, 29}}},
      {"CASE39", "case39", 21, {{21, 22}}},
      {"CASE9", "case9", 8, {{8, 9}}},
      {"CASE9", "case9", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example) + " fault at " + std::to_string(c.bus));
    const double exact = ExactCritical(c), sparse = SparseCritical(c);
    std::printf("%s bus %ld: exact %.4f s, sparse %.4f s\n", c.example, c.bus, exact, sparse);
    EXPECT_LE(std::fabs(exact - sparse), kAgreement + 1e-9);
  }
}

}  // namespace
}  // namespace kirvo
