// The clearing trials of a network contingency against runs of the whole
// plan from the start, on the IEEE 39-bus example: every trial restarted
// from the fault-on trajectory's saved state must give the verdict, the
// largest separation, its time and its machines of the run from the start,
// exactly, whatever ran on the stepper before it.
#include "study/network_clearing.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/sparse_fixture.h"
#include "sparse/sparse_study.h"
#include "study/network_contingencies.h"

namespace kirvo {
namespace {

constexpr NetworkClearingTimes kTimes{.fault_time = 0.1, .step = 0.001, .end = 2.0};

struct Case {
  const char* label;
  long bus;
  std::vector<std::pair<long, long>> open;  // every circuit between the two buses
  std::vector<long> trip;                   // generators' buses
  bool relative;
};

NetworkContingency ContingencyOf(const NetworkModel& model, const Case& c) {
  NetworkContingency n;
  n.fault_bus = c.bus;
  for (const auto& [from, to] : c.open) {
    for (std::size_t b = 0; b < model.branches.size(); ++b) {
      const NetworkBranch& branch = model.branches[b];
      if ((branch.from == from && branch.to == to) || (branch.from == to && branch.to == from)) {
        n.open_branches.push_back(static_cast<int>(b));
      }
    }
  }
  for (long bus : c.trip) {
    for (std::size_t g = 0; g < model.generators.size(); ++g) {
      if (model.generators[g].bus == bus) n.trip_generators.push_back(static_cast<int>(g));
    }
  }
  return n;
}

// The trial of k steps run from time 0 by RunSparseStudy, judged by a
// judge of its own.
RunVerdict FromTheStart(const testing::ExampleNetwork& e, const NetworkClearingStudy& study,
                        const NetworkContingency& c, int k) {
  TrialJudge judge(study.initial_angles(), study.relative(), study.threshold());
  std::vector<double> trip(study.network().machines.size(),
                           std::numeric_limits<double>::infinity());
  for (std::size_t m = 0; m < trip.size(); ++m) {
    const int g = study.network().machines[m].generator;
    if (std::count(c.trip_generators.begin(), c.trip_generators.end(), g) > 0) {
      trip[m] = study.clearing_time(k);
    }
  }
  judge.SetTripTimes(trip);
  SparseStudyOptions options{.frequency = 60.0,
                             .step = kTimes.step,
                             .end = kTimes.end,
                             .events = study.TrialEvents(c, k),
                             .load_flow = {},
                             .sink = &judge};
  RunSparseStudy(e.model, e.constants, options);
  return judge.verdict();
}

void ExpectSameVerdict(const RunVerdict& a, const RunVerdict& b) {
  EXPECT_EQ(a.stable, b.stable);
  EXPECT_EQ(a.judged, b.judged);
  EXPECT_EQ(a.largest, b.largest);  // bit for bit
  EXPECT_EQ(a.time_of_largest, b.time_of_largest);
  EXPECT_EQ(a.largest_ahead, b.largest_ahead);
  EXPECT_EQ(a.largest_behind, b.largest_behind);
  EXPECT_EQ(a.reached, b.reached);
  EXPECT_EQ(a.time_reached, b.time_reached);
  EXPECT_EQ(a.non_finite, b.non_finite);
}

const std::vector<Case> kCases = {
    {"fault at 16 cleared by opening 16-17", 16, {{16, 17}}, {}, true},
    {"fault at 4 cleared without opening, absolute criterion", 4, {}, {}, false},
    {"fault at 29 cleared by opening 28-29 and 26-29", 29, {{28, 29}, {26, 29}}, {}, true},
    {"fault at 32 cleared by tripping its generator", 32, {}, {32}, true},
};

TEST(NetworkClearing, TrialsFromTheCheckpointAreRunsFromTheStart) {
  const testing::ExampleNetwork e = testing::ExampleWithMachines("case39");
  int stable = 0, unstable = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const NetworkClearingStudy study(e.model, e.constants, 60.0, kTimes, c.relative, 180.0);
    const NetworkContingency contingency = ContingencyOf(e.model, c);
    SparseStepper stepper(study.network());
    ContingencyTrials trials(study, stepper, contingency);
    const int longest = study.range().durations.back().steps;
    // Out of order, as a bisection asks for them, and one asked twice.
    for (int k : {longest, 0, 1, 150, 75, 250, 2, 500, 150}) {
      SCOPED_TRACE("k = " + std::to_string(k));
      const RunVerdict restarted = trials.Trial(k);
      ExpectSameVerdict(restarted, FromTheStart(e, study, contingency, k));
      (restarted.stable ? stable : unstable)++;
    }
  }
  // The table covers both verdicts.
  EXPECT_GT(stable, 0);
  EXPECT_GT(unstable, 0);
}

TEST(NetworkClearing, AContingencyDoesNotDependOnWhatTheStepperRanBefore) {
  const testing::ExampleNetwork e = testing::ExampleWithMachines("case39");
  const NetworkClearingStudy study(e.model, e.constants, 60.0, kTimes, true, 180.0);
  const NetworkContingency first = ContingencyOf(e.model, kCases[0]);
  const NetworkContingency second = ContingencyOf(e.model, kCases[3]);
  SparseStepper fresh(study.network()), used(study.network());
  {
    ContingencyTrials before(study, used, first);
    before.Trial(0);
    before.Trial(400);
  }
  ContingencyTrials a(study, fresh, second), b(study, used, second);
  for (int k : {0, 120, 300}) ExpectSameVerdict(a.Trial(k), b.Trial(k));
}

TEST(NetworkClearing, FaultOnTrajectoryAndFactorsServeEveryTrial) {
  const testing::ExampleNetwork e = testing::ExampleWithMachines("case39");
  const NetworkClearingStudy study(e.model, e.constants, 60.0, kTimes, true, 180.0);
  SparseStepper stepper(study.network());
  const int full_before = stepper.full_factors(), refactors_before = stepper.refactors();
  ContingencyTrials trials(study, stepper, ContingencyOf(e.model, kCases[0]));
  const int longest = study.range().durations.back().steps;
  // A solid fault held to the end loses synchronism during the fault: the
  // fault-on trajectory stops there, and every longer clearing is that
  // verdict without a run.
  ASSERT_TRUE(trials.decided_at().has_value());
  EXPECT_LT(*trials.decided_at(), longest);
  EXPECT_EQ(trials.fault_on_steps(), *trials.decided_at());
  const RunVerdict at_end = trials.Trial(longest);
  EXPECT_FALSE(at_end.stable);
  EXPECT_EQ(trials.post_fault_runs(), 0);
  for (int k = 0; k < 60; k += 3) trials.Trial(k);
  EXPECT_EQ(trials.post_fault_runs(), 20);
  // One full factorization (the prefault network) and two refactorizations
  // (faulted, post-fault) for the whole contingency.
  EXPECT_EQ(stepper.full_factors() - full_before, 1);
  EXPECT_EQ(stepper.refactors() - refactors_before, 2);
}

}  // namespace
}  // namespace kirvo

namespace kirvo {
namespace {

// The bracket from the energy estimate against the plain bisection over
// the whole range, on every contingency of the two example networks (each
// branch from both ends, and each bus without opening).  Where the two
// answers differ, stability must be non-monotone in the fault duration,
// which a scan shows.
TEST(NetworkClearing, EnergyBracketedSearchAnswersAsThePlainBisection) {
  const SearchSettings settings{.tolerance = 0.001, .threshold_degrees = 180.0};
  std::size_t contingencies = 0, estimated = 0, differ = 0, plain_trials = 0, bracket_trials = 0;
  for (const char* name : {"case9", "case39"}) {
    SCOPED_TRACE(name);
    const testing::ExampleNetwork e = testing::ExampleWithMachines(name);
    const NetworkClearingStudy study(e.model, e.constants, 60.0, kTimes, true, 180.0);
    const EnergizedPart& part = study.network().part;
    std::vector<NetworkOutage> list = ListNetworkContingencies(e.model, part, {}, false);
    for (NetworkOutage& o : ListNetworkContingencies(e.model, part, {}, true)) list.push_back(o);
    std::vector<std::string> names(study.network().machines.size(), "G");
    SparseStepper stepper(study.network());
    for (const NetworkOutage& o : list) {
      SCOPED_TRACE("fault at " + std::to_string(o.run.fault_bus) + ", opened " + OpenedLabel(o.shown));
      const NetworkSearch plain =
          SearchNetworkContingency(study, stepper, o.run, settings, names, false);
      const NetworkSearch bracketed =
          SearchNetworkContingency(study, stepper, o.run, settings, names, true);
      ++contingencies;
      estimated += bracketed.estimate.steps ? 1 : 0;
      plain_trials += plain.result.trials.size();
      bracket_trials += bracketed.result.trials.size();
      const auto duration = [](const std::optional<ClearingTrial>& t) {
        return t ? t->duration.steps : -1;
      };
      const ClearingSearchResult &p = plain.result, &b = bracketed.result;
      if (p.verdict == b.verdict && duration(p.stable) == duration(b.stable) &&
          duration(p.unstable) == duration(b.unstable)) {
        continue;
      }
      ++differ;
      SearchSettings scan = settings;
      scan.scan = true;
      const NetworkSearch all = SearchNetworkContingency(study, stepper, o.run, scan, names);
      ASSERT_TRUE(all.result.monotone.has_value());
      EXPECT_FALSE(*all.result.monotone);
    }
  }
  std::printf("%zu contingencies, %zu with an estimate, %zu answers differ; trials %zu plain, "
              "%zu bracketed\n",
              contingencies, estimated, differ, plain_trials, bracket_trials);
  EXPECT_GT(estimated, contingencies / 2);
  EXPECT_LT(bracket_trials, plain_trials);
}

}  // namespace
}  // namespace kirvo
