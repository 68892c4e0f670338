// The sparse engine against the exact one on the two imported example
// cases (examples/matpower/README.md): CASE9.EST and CASE39.EST were
// written by `kirvo import` from case9.m and case39.m with the machine
// tables beside them.  The exact engine runs the case file in memory; the
// sparse engine runs the MATPOWER file with the same machines, each event
// at the instant the exact run simulated it, at the same step.
//
// The two share the model; they differ in arithmetic.  The exact engine
// rounds the network and the phasors to single precision and starts from
// the voltages as the case file prints them (7 digits): at rest the two
// agree to 1e-4 degrees.  And it averages the accelerating power of each
// period's first step with the one before (simulation/swing_integrator.h),
// which acts like a change made about one step late: an error of first
// order in the step, where the sparse engine's predictor-corrector is of
// second order.  During a fault that lateness changes the whole system's
// acceleration for about a step, so after it every machine of the exact
// run turns at a slightly other mean speed: the absolute angles drift
// apart together, by a difference that grows with time and halves with the
// step, while the angles against the centre of inertia (what the machines'
// synchronism depends on) stay close.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "casedata/case_reader.h"
#include "importer/machine_table.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_study.h"
#include "sparse_fixture.h"
#include "study/case_run.h"
#include "study/result_recorder.h"

namespace kirvo {
namespace {

constexpr double kStep = 1e-4;
constexpr double kToleranceDegrees = 0.05;

RunResult ExactRun(const std::string& case_name, double step) {
  CaseDescription c =
      ReadCaseFromText(testing::ReadRepositoryFile("examples/" + case_name + ".EST"),
                       "case file '" + case_name + "'");
  for (CaseEvent& e : c.events) {
    if (e.step != 0.0) e.step = step;
  }
  Study study = StudyOfCase(case_name + ".EST");
  ResultRecorder recorder;
  RunCaseInMemory(study, c, &recorder);
  return recorder.TakeResult(study.view());
}

long BusNumber(const std::string& name) { return std::stol(name.substr(1)); }  // "B16" -> 16

// The exact run's events, at the instants it simulated them.
std::vector<NetworkEvent> EventsOf(const NetworkModel& model, const RunResult& exact) {
  std::vector<NetworkEvent> events;
  for (const SimulatedPeriod& p : exact.periods) {
    if (p.event == "F3") {
      events.push_back(
          {.time = p.start, .kind = NetworkEventKind::kFault, .bus = BusNumber(p.bus1)});
    } else if (p.event == "EF") {
      events.push_back(
          {.time = p.start, .kind = NetworkEventKind::kClearFault, .bus = BusNumber(p.bus1)});
    } else if (p.event == "AE" || p.event == "RE") {
      const int branch = FindBranch(model, BusNumber(p.bus1), BusNumber(p.bus2));
      EXPECT_GE(branch, 0) << p.bus1 << "-" << p.bus2;
      events.push_back(
          {.time = p.start,
           .kind = p.event == "AE" ? NetworkEventKind::kOpenBranch : NetworkEventKind::kCloseBranch,
           .branch = branch});
    }
  }
  return events;
}

// The machine table's constants, on the system base, per in-service generator.
std::vector<MachineConstants> TableConstants(const NetworkModel& model,
                                             const std::string& table_file) {
  const MachineTable table = ReadMachineTable(testing::ReadRepositoryFile(table_file), table_file);
  std::vector<MachineConstants> constants;
  for (int g : SelectEnergizedPart(model).generators) {
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const MachineRow& r) {
      return r.bus == model.generators[g].bus;
    });
    EXPECT_NE(row, table.rows.end()) << "generator at bus " << model.generators[g].bus;
    constants.push_back({.h = row->h,
                         .xd = row->xd,
                         .d = row->d,
                         .rating_mva = row->mbase > 0.0 ? row->mbase : model.base_mva});
  }
  return constants;
}

// The largest differences over every sample of the exact run, degrees:
// of the absolute angles, and of the angles against the centre of inertia
// sum H delta / sum H of each run.
struct Agreement {
  double absolute = 0.0, absolute_at = 0.0;
  double relative = 0.0, relative_at = 0.0;
};

// The sparse machine of each exact machine ("G30" is the generator at bus 30).
std::vector<std::size_t> SparseMachines(const RunResult& exact, const SparseRunResult& sparse,
                                        const NetworkModel& model) {
  std::vector<std::size_t> of;
  for (const std::string& name : exact.machine_names) {
    std::size_t k = 0;
    while (k < sparse.generator.size() &&
           model.generators[sparse.generator[k]].bus != BusNumber(name))
      ++k;
    EXPECT_LT(k, sparse.generator.size()) << name;
    of.push_back(std::min(k, sparse.generator.size() - 1));
  }
  return of;
}

Agreement Compare(const RunResult& exact, const SparseRunResult& sparse, const NetworkModel& model,
                  const std::vector<MachineConstants>& constants) {
  const std::vector<std::size_t> of = SparseMachines(exact, sparse, model);
  const std::size_t machines = of.size();
  std::vector<double> there(machines);
  Agreement a;
  std::size_t j = 1;
  for (std::size_t i = 0; i < exact.sample_count(); ++i) {
    const double t = exact.times[i];
    while (j + 1 < sparse.time.size() && sparse.time[j] < t) ++j;
    const double w = (t - sparse.time[j - 1]) / (sparse.time[j] - sparse.time[j - 1]);
    double inertia = 0.0, exact_centre = 0.0, sparse_centre = 0.0;
    for (std::size_t m = 0; m < machines; ++m) {
      const std::vector<double>& curve = sparse.angle[of[m]];
      there[m] = (1.0 - w) * curve[j - 1] + w * curve[j];
      const double h = constants[of[m]].h * constants[of[m]].rating_mva;
      inertia += h;
      exact_centre += h * exact.curve(ResultFile::kAngle, m)[i];
      sparse_centre += h * there[m];
    }
    for (std::size_t m = 0; m < machines; ++m) {
      const double here = exact.curve(ResultFile::kAngle, m)[i];
      const double absolute = std::abs(there[m] - here);
      const double relative =
          std::abs((there[m] - sparse_centre / inertia) - (here - exact_centre / inertia));
      if (absolute > a.absolute) a.absolute = absolute, a.absolute_at = t;
      if (relative > a.relative) a.relative = relative, a.relative_at = t;
    }
  }
  return a;
}

struct Example {
  const char* case_name;
  const char* matpower;
  const char* machines;
};

constexpr Example kExamples[] = {
    {"CASE9", "case9", "examples/matpower/case9_machines.csv"},
    {"CASE39", "case39", "examples/matpower/case39_machines.csv"},
};

Agreement RunBoth(const Example& e, double step) {
  const RunResult exact = ExactRun(e.case_name, step);
  const NetworkModel model = NetworkOfMatpowerCase(testing::ExampleCase(e.matpower));
  const std::vector<MachineConstants> constants = TableConstants(model, e.machines);
  const SparseStudyOptions options{.frequency = 60.0,
                                   .step = step,
                                   .end = exact.times.back(),
                                   .events = EventsOf(model, exact),
                                   .load_flow = {}};
  EXPECT_EQ(options.events.size(), 3u);
  const SparseRunResult sparse = RunSparseStudy(model, constants, options);
  EXPECT_EQ(sparse.time.size(), exact.sample_count());
  const Agreement a = Compare(exact, sparse, model, constants);
  std::printf(
      "%s at %.1f ms: largest difference %.4f degrees absolute (t = %.4f s), "
      "%.4f against the centre of inertia (t = %.4f s)\n",
      e.case_name, step * 1e3, a.absolute, a.absolute_at, a.relative, a.relative_at);
  return a;
}

TEST(EngineAgreement, AnglesAgainstTheCentreOfInertiaAgreeAtATenthOfAMillisecond) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.case_name);
    const Agreement a = RunBoth(e, kStep);
    EXPECT_LT(a.relative, kToleranceDegrees) << "at t = " << a.relative_at;
  }
}

// The absolute angles do not meet the same figure (0.09 degrees on CASE9
// at 2 s, 0.25 on CASE39 at 3 s, at 0.1 ms): their difference is the exact
// engine's first-order term, and halves when the step halves (the sparse
// engine's own error, of second order, is about 1e-4 degrees or less here).
TEST(EngineAgreement, AbsoluteAnglesDifferByTheExactEnginesFirstOrderTerm) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.case_name);
    const double coarse = RunBoth(e, 2.0 * kStep).absolute;
    const double fine = RunBoth(e, kStep).absolute;
    EXPECT_GT(coarse / fine, 1.8) << coarse << " then " << fine;
    EXPECT_LT(coarse / fine, 2.2) << coarse << " then " << fine;
  }
}

}  // namespace
}  // namespace kirvo
