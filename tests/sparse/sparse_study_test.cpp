// The sparse study on a network small enough to be solved by hand: two
// machines on two buses joined by two parallel lossless lines.  The
// reference is formed in the test from first principles: the prefault
// flow of a lossless line, E' behind Xd', a dense solution of the buses
// with a solidly faulted bus eliminated, and fourth-order Runge-Kutta at a
// step a hundred times finer.
#include "sparse/sparse_study.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "sparse/sparse_error.h"

namespace kirvo {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kF = 60.0;
constexpr double kLineX = 0.4;  // each of the two lines
constexpr double kP = 0.8;      // pu from bus 1 to bus 2
constexpr double kXd[2] = {0.3, 0.1};
constexpr double kH[2] = {4.0, 40.0};
constexpr double kD[2] = {0.0, 2.0};

// Bus 1 (PV, generator 1) and bus 2 (reference, generator 2), both at 1 pu.
NetworkModel TwoMachines() {
  NetworkModel model;
  model.name = "two machines";
  model.base_mva = 100.0;
  model.buses = {{.number = 1, .type = BusType::kPV}, {.number = 2, .type = BusType::kReference}};
  model.branches = {{.from = 1, .to = 2, .x = kLineX}, {.from = 1, .to = 2, .x = kLineX}};
  model.generators = {{.bus = 1, .pg = 100.0 * kP, .vg = 1.0, .mbase = 100.0},
                      {.bus = 2, .pg = 0.0, .vg = 1.0, .mbase = 100.0}};
  return model;
}

std::vector<MachineConstants> Constants() {
  return {{.h = kH[0], .xd = kXd[0], .d = kD[0], .rating_mva = 100.0},
          {.h = kH[1], .xd = kXd[1], .d = kD[1], .rating_mva = 100.0}};
}

// The reference's network at one time.
struct RefState {
  std::array<bool, 2> line_closed{true, true};
  std::array<bool, 2> solid{false, false};
  std::array<Complex, 2> shunt{};
  std::array<bool, 2> online{true, true};
};

struct RefEvent {
  double time;
  RefState after;
};

// Pe of both machines at the angles, with bus k eliminated when solidly
// faulted (its voltage is zero, so its row and column drop out).
std::array<double, 2> RefPowers(const RefState& s, const std::array<double, 2>& emf_magnitude,
                                const std::array<double, 2>& delta) {
  Eigen::Matrix2cd y = Eigen::Matrix2cd::Zero();
  for (int k = 0; k < 2; ++k) {
    if (!s.line_closed[k]) continue;
    const Complex yl = 1.0 / Complex(0.0, kLineX);
    y(0, 0) += yl, y(1, 1) += yl, y(0, 1) -= yl, y(1, 0) -= yl;
  }
  Eigen::Vector2cd j = Eigen::Vector2cd::Zero();
  std::array<Complex, 2> emf{};
  for (int b = 0; b < 2; ++b) y(b, b) += s.shunt[b];
  for (int m = 0; m < 2; ++m) {
    emf[m] = std::polar(emf_magnitude[m], delta[m]);
    if (!s.online[m]) continue;
    const Complex ym = 1.0 / Complex(0.0, kXd[m]);
    y(m, m) += ym;
    j(m) = emf[m] * ym;
  }
  std::array<Complex, 2> v{};
  if (s.solid[0] || s.solid[1]) {
    for (int k = 0; k < 2; ++k) v[k] = s.solid[k] ? Complex(0.0) : j(k) / y(k, k);
  } else {
    const Eigen::Vector2cd solved = y.partialPivLu().solve(j);
    v = {solved(0), solved(1)};
  }
  std::array<double, 2> pe{};
  for (int m = 0; m < 2; ++m) {
    if (s.online[m]) pe[m] = (emf[m] * std::conj((emf[m] - v[m]) / Complex(0.0, kXd[m]))).real();
  }
  return pe;
}

struct RefRun {
  std::vector<double> time;
  std::vector<std::array<double, 2>> delta;
};

// The prefault point by hand: a lossless link of X = kLineX / 2 carrying kP
// between two buses at 1 pu, angle sin(theta) = kP X; each end supplies the
// link's Q = (1 - cos theta) / X.
RefRun ReferenceRun(const std::vector<RefEvent>& events, double end, int steps_per_ms) {
  const double x = kLineX / 2.0;
  const double theta = std::asin(kP * x);
  const double q = (1.0 - std::cos(theta)) / x;
  const std::array<Complex, 2> v{std::polar(1.0, theta), Complex(1.0)};
  const std::array<Complex, 2> s{Complex(kP, q), Complex(-kP, q)};
  std::array<double, 2> e{}, delta{}, omega{}, pm{}, m{};
  for (int k = 0; k < 2; ++k) {
    const Complex emf = v[k] + Complex(0.0, kXd[k]) * std::conj(s[k] / v[k]);
    e[k] = std::abs(emf);
    delta[k] = std::arg(emf);
    pm[k] = s[k].real();
    m[k] = kH[k] / (kPi * kF);
  }
  RefState state;
  const auto derivative = [&](const std::array<double, 2>& d, const std::array<double, 2>& w) {
    const std::array<double, 2> pe = RefPowers(state, e, d);
    std::array<double, 2> a{};
    for (int k = 0; k < 2; ++k) a[k] = (pm[k] - pe[k] - kD[k] * w[k]) / m[k];
    return a;
  };
  RefRun run{.time = {0.0}, .delta = {delta}};
  std::vector<double> cuts;
  for (const RefEvent& ev : events) cuts.push_back(ev.time);
  cuts.push_back(end);
  double t = 0.0;
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    const int n = static_cast<int>(std::ceil((cuts[c] - t) * 1000.0 * steps_per_ms));
    const double h = (cuts[c] - t) / n;
    for (int i = 0; i < n; ++i) {
      const auto a1 = derivative(delta, omega);
      std::array<double, 2> d2, w2, d3, w3, d4, w4;
      for (int k = 0; k < 2; ++k) {
        d2[k] = delta[k] + h / 2 * omega[k];
        w2[k] = omega[k] + h / 2 * a1[k];
      }
      const auto a2 = derivative(d2, w2);
      for (int k = 0; k < 2; ++k) {
        d3[k] = delta[k] + h / 2 * w2[k];
        w3[k] = omega[k] + h / 2 * a2[k];
      }
      const auto a3 = derivative(d3, w3);
      for (int k = 0; k < 2; ++k) {
        d4[k] = delta[k] + h * w3[k];
        w4[k] = omega[k] + h * a3[k];
      }
      const auto a4 = derivative(d4, w4);
      for (int k = 0; k < 2; ++k) {
        delta[k] += h / 6 * (omega[k] + 2 * w2[k] + 2 * w3[k] + w4[k]);
        omega[k] += h / 6 * (a1[k] + 2 * a2[k] + 2 * a3[k] + a4[k]);
      }
      run.time.push_back(t + (i + 1) * h);
      run.delta.push_back(delta);
    }
    t = cuts[c];
    if (c < events.size()) {
      state = events[c].after;
      if (!state.online[0]) pm[0] = 0.0;
      if (!state.online[1]) pm[1] = 0.0;
    }
  }
  return run;
}

// The largest angle difference, degrees, at the sparse run's samples, the
// reference interpolated linearly between its own (its step of 10 us
// leaves an interpolation error below 1e-8 degrees at these accelerations).
double LargestDifference(const SparseRunResult& sparse, const RefRun& ref) {
  double largest = 0.0;
  std::size_t j = 1;
  for (std::size_t i = 1; i < sparse.time.size(); ++i) {
    const double t = sparse.time[i];
    while (j + 1 < ref.time.size() && ref.time[j] < t) ++j;
    const double w = (t - ref.time[j - 1]) / (ref.time[j] - ref.time[j - 1]);
    EXPECT_GE(w, -1e-9);
    EXPECT_LE(w, 1.0 + 1e-9);
    for (int m = 0; m < 2; ++m) {
      const double expected = (1.0 - w) * ref.delta[j - 1][m] + w * ref.delta[j][m];
      largest = std::max(largest, std::abs(sparse.angle[m][i] - expected * 180.0 / kPi));
    }
  }
  return largest;
}

struct Scenario {
  const char* name;
  std::vector<NetworkEvent> events;
  std::vector<RefEvent> reference;
  // After its events every acceleration is constant, which the
  // predictor-corrector integrates without error at any step.
  bool exact = false;
};

std::vector<Scenario> Scenarios() {
  RefState fault1, cleared_open, fault2z, open1, tripped;
  fault1.solid[0] = true;
  cleared_open.line_closed[1] = false;
  fault2z.shunt[1] = 1.0 / Complex(0.01, 0.05);
  open1.line_closed[0] = false;
  tripped.online[1] = false;
  // Instants off the step grid, so that every piece is cut where it acts.
  return {
      {"solid fault at bus 1, cleared by opening a line",
       {{.time = 0.1003, .kind = NetworkEventKind::kFault, .bus = 1},
        {.time = 0.2507, .kind = NetworkEventKind::kClearFault, .bus = 1},
        {.time = 0.2507, .kind = NetworkEventKind::kOpenBranch, .branch = 1}},
       {{0.1003, fault1}, {0.2507, cleared_open}}},
      {"fault through an impedance at bus 2, cleared",
       {{.time = 0.05, .kind = NetworkEventKind::kFault, .bus = 2, .r = 0.01, .x = 0.05},
        {.time = 0.2121, .kind = NetworkEventKind::kClearFault, .bus = 2}},
       {{0.05, fault2z}, {0.2121, RefState{}}}},
      {"line opened and reclosed",
       {{.time = 0.0995, .kind = NetworkEventKind::kOpenBranch, .branch = 0},
        {.time = 0.4001, .kind = NetworkEventKind::kCloseBranch, .branch = 0}},
       {{0.0995, open1}, {0.4001, RefState{}}}},
      {"generator 2 tripped",
       {{.time = 0.1234, .kind = NetworkEventKind::kTripGenerator, .generator = 1}},
       {{0.1234, tripped}},
       true},
  };
}

// Against the fine reference, the predictor-corrector's error is of second
// order: it quarters when the step halves (an event acting a step late, or
// a first-order scheme, would only halve it).
TEST(SparseStudy, AnglesConvergeToTheReferenceAtSecondOrder) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    const RefRun ref = ReferenceRun(scenario.reference, 1.0, 100);
    double error[2] = {};
    for (int k = 0; k < 2; ++k) {
      const SparseStudyOptions options{.frequency = kF,
                                       .step = k == 0 ? 0.002 : 0.001,
                                       .end = 1.0,
                                       .events = scenario.events,
                                       .load_flow = {}};
      error[k] = LargestDifference(RunSparseStudy(TwoMachines(), Constants(), options), ref);
    }
    if (scenario.exact) {
      // Machine 1 alone on an unloaded network keeps Pm and no Pe, machine
      // 2 is at rest without power: only roundings remain.
      EXPECT_LT(error[0], 1e-6);
      EXPECT_LT(error[1], 1e-6);
      continue;
    }
    EXPECT_LT(error[1], 0.01);
    EXPECT_GT(error[0] / error[1], 3.5) << error[0] << " then " << error[1];
    EXPECT_LT(error[0] / error[1], 4.5) << error[0] << " then " << error[1];
  }
}

TEST(SparseStudy, StartsAtRestWithPmThePrefaultGeneration) {
  const SparseRunResult r =
      RunSparseStudy(TwoMachines(), Constants(),
                     {.frequency = kF, .step = 0.01, .end = 0.5, .events = {}, .load_flow = {}});
  for (int m = 0; m < 2; ++m) {
    EXPECT_NEAR(r.mechanical[m][0], m == 0 ? kP : -kP, 1e-12);
    EXPECT_NEAR(r.electrical[m].back(), r.mechanical[m][0], 1e-12);
    EXPECT_NEAR(r.angle[m].back(), r.angle[m][0], 1e-9);
    EXPECT_NEAR(r.speed[m].back(), 0.0, 1e-12);
  }
  EXPECT_EQ(r.time.size(), 51u);
  EXPECT_EQ(r.generator, (std::vector<int>{0, 1}));
}

// A solid fault holds its bus at zero: the machine there delivers no power
// at all (a large shunt would leave it a little), and the event instants
// refactor the prefault factors rather than factor afresh.
TEST(SparseStudy, SolidFaultHoldsTheBusAtZeroOnRefactoredFactors) {
  const SparseStudyOptions options{
      .frequency = kF, .step = 0.001, .end = 0.4, .events = Scenarios()[0].events, .load_flow = {}};
  const SparseRunResult r = RunSparseStudy(TwoMachines(), Constants(), options);
  int during = 0;
  for (std::size_t i = 0; i < r.time.size(); ++i) {
    if (r.time[i] < 0.1003 || r.time[i] >= 0.2507) continue;
    EXPECT_LT(std::abs(r.electrical[0][i]), 1e-15) << "t = " << r.time[i];
    ++during;
  }
  EXPECT_GT(during, 140);
  EXPECT_EQ(r.full_factors, 1);
  EXPECT_EQ(r.refactors, 2);
  // The instants are samples of their own: 0.1003 and 0.2507 both appear.
  EXPECT_NE(std::find(r.time.begin(), r.time.end(), 0.2507), r.time.end());
}

// A bus hung from bus 1 by a branch without charging, with no load or
// shunt, carries no current: with it closed or open, the machines swing as
// in the network without it.  Opened, it has no path to ground (its row of
// A would be zero); it is a dead island, held at zero until the reclosing.
// Tripping generator 1 leaves bus 1 with bus 3 and no machine: dead too.
TEST(SparseStudy, ABusLeftWithoutAMachineDropsOutUntilItIsJoinedAgain) {
  NetworkModel hanging = TwoMachines();
  hanging.buses.push_back({.number = 3, .type = BusType::kPQ});
  hanging.branches.push_back({.from = 1, .to = 3, .x = 0.2});
  const std::vector<NetworkEvent> fault = {
      {.time = 0.05, .kind = NetworkEventKind::kFault, .bus = 2},
      {.time = 0.1, .kind = NetworkEventKind::kClearFault, .bus = 2}};
  struct Case {
    const char* what;
    std::vector<NetworkEvent> more;  // on the network with bus 3
  };
  const NetworkEvent open{.time = 0.1, .kind = NetworkEventKind::kOpenBranch, .branch = 2};
  const NetworkEvent close{.time = 0.25, .kind = NetworkEventKind::kCloseBranch, .branch = 2};
  const NetworkEvent trip{.time = 0.3, .kind = NetworkEventKind::kTripGenerator, .generator = 0};
  const Case cases[] = {{"opened", {open}}, {"opened and closed", {open, close}},
                        {"opened, closed, its machine tripped", {open, close, trip}}};
  for (const Case& c : cases) {
    std::vector<NetworkEvent> with = fault, without = fault;
    for (const NetworkEvent& e : c.more) {
      with.push_back(e);
      if (e.kind == NetworkEventKind::kTripGenerator) without.push_back(e);
    }
    const SparseRunResult a = RunSparseStudy(
        hanging, Constants(),
        {.frequency = kF, .step = 0.001, .end = 0.5, .events = with, .load_flow = {}});
    const SparseRunResult b = RunSparseStudy(
        TwoMachines(), Constants(),
        {.frequency = kF, .step = 0.001, .end = 0.5, .events = without, .load_flow = {}});
    ASSERT_EQ(a.time.size(), b.time.size()) << c.what;
    for (std::size_t i = 0; i < a.time.size(); ++i) {
      for (int m = 0; m < 2; ++m) {
        ASSERT_NEAR(a.angle[m][i], b.angle[m][i], 1e-9) << c.what << ", t = " << a.time[i];
        ASSERT_NEAR(a.electrical[m][i], b.electrical[m][i], 1e-12) << c.what;
      }
    }
    // The faults swing the machines: the comparison is not of two rests.
    EXPECT_GT(std::abs(a.angle[0].back() - a.angle[0].front()), 1.0) << c.what;
  }
}

TEST(SparseStudy, SameInputSameBytes) {
  const SparseStudyOptions options{
      .frequency = kF, .step = 0.001, .end = 0.6, .events = Scenarios()[0].events, .load_flow = {}};
  const SparseRunResult a = RunSparseStudy(TwoMachines(), Constants(), options);
  const SparseRunResult b = RunSparseStudy(TwoMachines(), Constants(), options);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.electrical, b.electrical);
}

// A sink sees the samples the result would have held, and a sink that
// declines one stops the run there.
class KeepingSink : public SparseSampleSink {
 public:
  explicit KeepingSink(double stop_after) : stop_after_(stop_after) {}
  bool Sample(const SparseSample& s) override {
    time.push_back(s.time);
    steps.push_back(s.steps);
    angle.push_back(s.delta[0] * (180.0 / std::numbers::pi));
    electrical.push_back(s.pe[1]);
    return s.time < stop_after_;
  }
  std::vector<double> time, angle, electrical;
  std::vector<long> steps;

 private:
  double stop_after_;
};

TEST(SparseStudy, SinkTakesEverySampleOrStopsTheRun) {
  SparseStudyOptions options{
      .frequency = kF, .step = 0.001, .end = 0.6, .events = Scenarios()[0].events, .load_flow = {}};
  const SparseRunResult kept = RunSparseStudy(TwoMachines(), Constants(), options);
  KeepingSink whole(1e9);
  options.sink = &whole;
  const SparseRunResult streamed = RunSparseStudy(TwoMachines(), Constants(), options);
  EXPECT_TRUE(streamed.time.empty());
  EXPECT_FALSE(streamed.stopped);
  EXPECT_EQ(whole.time, kept.time);
  EXPECT_EQ(whole.angle, kept.angle[0]);
  EXPECT_EQ(whole.electrical, kept.electrical[1]);
  EXPECT_EQ(whole.steps.front(), 0);
  EXPECT_EQ(whole.steps.back(), static_cast<long>(kept.time.size()) - 1);

  KeepingSink early(0.3);
  options.sink = &early;
  const SparseRunResult stopped = RunSparseStudy(TwoMachines(), Constants(), options);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_GE(early.time.back(), 0.3);
  EXPECT_LT(early.time.back(), 0.302);
}

TEST(SparseStudy, EventsNamingWhatIsNotEnergizedAreRefused) {
  struct Case {
    NetworkEvent event;
    const char* message;
  };
  const Case cases[] = {
      {{.time = 0.1, .kind = NetworkEventKind::kFault, .bus = 7},
       "two machines: el evento 1 nombra la barra 7, que no esta energizada"},
      {{.time = 0.1, .kind = NetworkEventKind::kOpenBranch, .branch = 5},
       "two machines: el evento 1 nombra la rama 6, que no esta energizada"},
      {{.time = 0.1, .kind = NetworkEventKind::kTripGenerator, .generator = 2},
       "two machines: el evento 1 nombra el generador 3, que no tiene maquina"},
  };
  for (const Case& c : cases) {
    try {
      RunSparseStudy(
          TwoMachines(), Constants(),
          {.frequency = kF, .step = 0.01, .end = 0.5, .events = {c.event}, .load_flow = {}});
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const SparseError& e) {
      EXPECT_EQ(e.kind(), SparseErrorKind::kInvalidStudy);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace kirvo
