/*
 * Searches the clearing time of network contingencies without repeating the work that trials
 * share. NetworkClearingStudy integrates up to the fault once and saves that state and verdict for
 * every contingency. ContingencyTrials integrates the fault-on path once, up to the longest
 * clearing or the step that decides it, and records the motion at each step; a trial then resumes
 * at its clearing step and integrates only what follows. The same record yields an energy estimate
 * of the critical step, which can start a bracketed search. The stepper is shared by reference and
 * restored before each use, so the order of restores, clock changes and runs matters.
 */
#include "study/network_clearing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "sparse/sparse_error.h"

namespace kirvo {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kNever = std::numeric_limits<double>::infinity();

// The samples before the fault time judged; the one at the fault time is
// the fault-on run's first.
class BeforeTheFault : public SparseSampleSink {
 public:
  BeforeTheFault(TrialJudge& judge, double fault_time) : judge_(judge), fault_time_(fault_time) {}
  bool Sample(const SparseSample& s) override {
    // Returning true at the fault time lets the run finish normally; false would be taken by the
    // caller as synchronism lost before the fault.
    return s.time >= fault_time_ ? true : judge_.Sample(s);
  }

 private:
  TrialJudge& judge_;
  double fault_time_;
};

// The fault-on trajectory: each step's angles and speeds and the verdict
// of the samples before it; stops where the judge decides or at the
// longest clearing.
class FaultOnRecord : public SparseSampleSink {
 public:
  FaultOnRecord(TrialJudge& judge, SparseStepper& stepper, long first_step, int longest,
                std::vector<double>& motion, std::vector<RunVerdict>& verdict_before,
                SparseCheckpoint& fault_on)
      : judge_(judge), stepper_(stepper), first_step_(first_step), longest_(longest),
        motion_(motion), verdict_before_(verdict_before), fault_on_(fault_on) {}

  bool Sample(const SparseSample& s) override {
    // Step number counted from the fault, so k is also the index of the row appended below.
    const long k = s.steps - first_step_;
    if (k == 0) {
      // At the first sample the stepper already has the fault applied, so this checkpoint can
      // later be given the motion of any recorded step.
      stepper_.Save(fault_on_);
      full_factors_at_fault_ = stepper_.full_factors();
    }
    // One row per step, 2 * machines long: all the angles, then all the speeds. Trial and
    // EnergyEstimate index it by this layout.
    motion_.insert(motion_.end(), s.delta.begin(), s.delta.end());
    motion_.insert(motion_.end(), s.omega.begin(), s.omega.end());
    // Taken before this sample is judged: a trial clearing at step k judges that instant itself,
    // in its own run.
    verdict_before_.push_back(judge_.verdict());
    // A clearing at the longest step needs this row but not a verdict on it, so the run ends
    // unjudged.
    if (k >= longest_) return false;
    if (!judge_.Sample(s)) {
      decided_at_ = static_cast<int>(k);
      return false;
    }
    return true;
  }
  std::optional<int> decided_at() const { return decided_at_; }
  int full_factors_at_fault() const { return full_factors_at_fault_; }

 private:
  int full_factors_at_fault_ = 0;
  TrialJudge& judge_;
  SparseStepper& stepper_;
  long first_step_;
  int longest_;
  std::vector<double>& motion_;
  std::vector<RunVerdict>& verdict_before_;
  SparseCheckpoint& fault_on_;
  std::optional<int> decided_at_;
};

}  // namespace

TrialJudge::TrialJudge(std::span<const double> initial, bool relative, double threshold)
    : reference_(initial.size(), 0.0), trip_time_(initial.size(), kNever), x_(initial.size()) {
  if (relative) {
    // With relative set, angles are measured from each machine's initial one; otherwise the
    // references stay zero and the angles count as they are.
    for (std::size_t m = 0; m < initial.size(); ++m) reference_[m] = initial[m] * kDegrees;
  }
  verdict_.threshold = threshold;
}

void TrialJudge::Resume(const RunVerdict& verdict, bool first_seen) {
  // Replaces the whole verdict, its threshold included, so the one passed in must come from a
  // judge with the same threshold.
  verdict_ = verdict;
  first_seen_ = first_seen;
}

void TrialJudge::SetTripTimes(std::span<const double> trip_time) {
  // An empty span means no machine trips. Otherwise it must have one entry per machine, as the
  // copy does not check the length.
  if (trip_time.empty()) {
    std::fill(trip_time_.begin(), trip_time_.end(), kNever);
  } else {
    std::copy(trip_time.begin(), trip_time.end(), trip_time_.begin());
  }
}

void JudgeNetworkSample(RunVerdict& v, std::span<const double> x, std::span<const double> speed,
                        std::span<const double> trip_time, double time) {
  const std::size_t machines = x.size();
  std::size_t ahead = machines, behind = machines, counted = 0;
  for (std::size_t m = 0; m < machines; ++m) {
    // A machine leaves the comparison from its trip instant on, even if its state later stops
    // being finite.
    if (trip_time[m] <= time) continue;
    if (!std::isfinite(x[m]) || !std::isfinite(speed[m])) {
      v.non_finite = true;
      v.non_finite_machine = m;
      v.non_finite_time = time;
      // Returns before the separation is updated, so the largest value stays that of the last
      // finite sample.
      v.stable = false;
      return;
    }
    ++counted;
    if (ahead == machines || x[m] > x[ahead]) ahead = m;
    if (behind == machines || x[m] < x[behind]) behind = m;
  }
  // One machine alone has no separation; the sample leaves the verdict as it was.
  if (counted < 2) return;
  // Every machine at the same place: the pair is still two machines.
  while (behind == ahead || trip_time[behind] <= time) {
    // With three machines level, ahead and behind are both the first one; this steps behind on,
    // wrapping round, to the next machine still in service. The count above guarantees that one
    // exists, so the loop ends.
    behind = behind + 1 == machines ? 0 : behind + 1;
  }
  const double figure = x[ahead] - x[behind];
  // The first judged sample is taken even when its separation is 0, so the pair and time are
  // filled in.
  if (!v.judged || figure > v.largest) {
    v.largest = figure;
    v.time_of_largest = time;
    v.largest_ahead = ahead;
    v.largest_behind = behind;
  }
  v.judged = true;
  // Reaching the threshold exactly counts as a crossing, and only the first crossing is kept.
  if (!v.reached && figure >= v.threshold) {
    v.reached = true;
    v.time_reached = time;
    v.reached_ahead = ahead;
    v.reached_behind = behind;
    v.stable = false;
  }
}

bool TrialJudge::Sample(const SparseSample& s) {
  // The very first sample of a study is passed over. The flag travels with the saved verdict, so a
  // resumed run does not skip a second one.
  if (!first_seen_) {
    first_seen_ = true;
    return true;
  }
  for (std::size_t m = 0; m < x_.size(); ++m) x_[m] = s.delta[m] * kDegrees - reference_[m];
  JudgeNetworkSample(verdict_, x_, s.omega, trip_time_, s.time);
  // The verdict is decided at the first crossing or non-finite state.
  return !verdict_.reached && !verdict_.non_finite;
}

NetworkClearingStudy::NetworkClearingStudy(const NetworkModel& model,
                                           const std::vector<MachineConstants>& constants,
                                           double frequency, const NetworkClearingTimes& times,
                                           bool relative, double threshold)
    : network_(PrepareSparseNetwork(model, constants, frequency, {})),
      times_(times),
      relative_(relative),
      threshold_(threshold) {
  for (const ClassicalMachine& m : network_.machines) initial_.push_back(m.delta0);
  range_.fault_period = 1;
  range_.fault_time = times.fault_time;
  range_.step = times.step;
  // Every clearing before the end, the post-fault piece at least a step long
  // within a millionth.
  const double room = (times.end - times.fault_time) / times.step;
  const int longest = static_cast<int>(std::ceil(room - 1e-6)) - 1;
  // Entry k holds the clearing k steps after the fault. Code below uses a duration's steps as its
  // index in this range, so it must start at 0 and have no gaps.
  for (int k = 0; k <= longest; ++k) {
    range_.durations.push_back({.steps = k,
                                .duration = StepTime(0.0, times.step, k),
                                .shift = 0,
                                .clearing_time = clearing_time(k)});
  }
  // With no usable clearing the shared runs are skipped, and ContingencyTrials later refuses such
  // a study.
  if (range_.durations.empty()) return;
  SparseStepper stepper(network_);
  TrialJudge judge(initial_, relative_, threshold_);
  BeforeTheFault before(judge, times.fault_time);
  const SparsePlan prefault(network_, {}, times.step, times.fault_time);
  stepper.StartAtRest();
  // The network at rest must stay below the threshold up to the fault; otherwise every trial would
  // start from a verdict already decided.
  if (!stepper.Run(prefault, &before)) {
    throw SparseError(SparseErrorKind::kInvalidStudy,
                      model.name + ": las maquinas pierden el sincronismo antes de la falla, en reposo");
  }
  // Saved before the at-rest run below moves the stepper on. The judge's verdict and flag are
  // copied for the same reason, since that run goes on with the same judge.
  stepper.Save(at_fault_);
  verdict_at_fault_ = judge.verdict();
  first_seen_ = judge.first_seen();
  // On at rest: an instant at the fault time that changes nothing, as a
  // fault cleared at once without opening.
  const long bus = model.buses[network_.part.node_bus.front()].number;
  const SparsePlan at_rest(
      network_, {{.time = times.fault_time, .kind = NetworkEventKind::kClearFault, .bus = bus}},
      times.step, times.end);
  stepper.Run(at_rest, &judge);
  verdict_at_rest_ = judge.verdict();
}

std::vector<NetworkEvent> NetworkClearingStudy::TrialEvents(const NetworkContingency& c,
                                                            int k) const {
  // For k = 0 both times coincide; the fault is still listed ahead of its clearing.
  const double tf = times_.fault_time, tc = clearing_time(k);
  std::vector<NetworkEvent> events;
  events.push_back({.time = tf, .kind = NetworkEventKind::kFault, .bus = c.fault_bus,
                    .r = c.fault_r, .x = c.fault_x});
  events.push_back({.time = tc, .kind = NetworkEventKind::kClearFault, .bus = c.fault_bus});
  for (int b : c.open_branches) {
    events.push_back({.time = tc, .kind = NetworkEventKind::kOpenBranch, .branch = b});
  }
  for (int g : c.trip_generators) {
    events.push_back({.time = tc, .kind = NetworkEventKind::kTripGenerator, .generator = g});
  }
  return events;
}

ContingencyTrials::ContingencyTrials(const NetworkClearingStudy& study, SparseStepper& stepper,
                                     NetworkContingency contingency)
    : study_(study),
      stepper_(stepper),
      contingency_(std::move(contingency)),
      judge_(study.initial_angles(), study.relative(), study.threshold()) {
  if (study.range().durations.empty()) {
    throw std::logic_error("no hay tiempos de despeje que probar");
  }
  const int longest = study.range().durations.back().steps;
  const std::size_t machines = study.network().machines.size();
  // Left empty when nothing trips, which Trial reads as no trip times to fill in.
  if (!contingency_.trip_generators.empty()) trip_time_.assign(machines, kNever);
  // Placing the trial's events checks every bus, branch and generator the
  // contingency names.
  const SparsePlan longest_plan(study.network(), study.TrialEvents(contingency_, longest),
                                study.times().step, study.times().end);
  motion_.reserve(static_cast<std::size_t>(longest + 1) * 2 * machines);
  verdict_before_.reserve(static_cast<std::size_t>(longest + 1));
  // The stepper may come from another contingency, so both its state and its factors are renewed,
  // and the judge takes up where the pre-fault run ended.
  stepper_.Restore(study.at_fault());
  stepper_.FactorAfresh();
  judge_.Resume(study.verdict_at_fault(), study.first_seen_at_fault());
  FaultOnRecord record(judge_, stepper_, study.at_fault().steps, longest, motion_, verdict_before_,
                       fault_on_);
  // With only the zero-length clearing in the range there is no fault-on path to record.
  if (longest > 0) {
    const int full_factors = stepper_.full_factors();
    stepper_.Run(longest_plan, &record);
    // A higher count at the first fault-on sample means that applying the fault needed a full
    // factorisation, which decides the state Trial factors from when k is 0.
    fault_factored_afresh_ = record.full_factors_at_fault() > full_factors;
    decided_at_ = record.decided_at();
    // Copied because judge_ is reused by each trial.
    if (decided_at_) decided_ = judge_.verdict();
    // The first row is the fault instant itself: 11 rows mean 10 steps.
    fault_on_steps_ = static_cast<int>(verdict_before_.size()) - 1;
  }
}

RunVerdict ContingencyTrials::Trial(int k) {
  const NetworkClearingStudy& s = study_;
  // Every sample up to the clearing is the fault-on trajectory's: where
  // that decided, the trial is decided.
  if (decided_at_ && k > *decided_at_) return decided_;
  // A fault cleared at once with nothing opened or tripped leaves the network unchanged, so the
  // study's at-rest verdict serves.
  if (k == 0 && contingency_.open_branches.empty() && contingency_.trip_generators.empty()) {
    return s.verdict_at_rest();
  }
  const double tc = s.clearing_time(k);
  const Lineage wanted =
      fault_factored_afresh_ && k == 0 ? Lineage::kPrefault : Lineage::kFaulted;
  // Factors are redone only when the starting state changes between pre-fault and faulted;
  // successive trials of the same kind keep them. The restores below are still needed each time,
  // because the previous trial moved the stepper on.
  if (wanted != lineage_) {
    stepper_.Restore(wanted == Lineage::kPrefault ? s.at_fault() : fault_on_);
    stepper_.FactorAfresh();
    lineage_ = wanted;
  }
  // Nothing has been integrated under the fault yet, so the trial starts from the saved pre-fault
  // state.
  if (k == 0) {
    stepper_.Restore(s.at_fault());
    judge_.Resume(s.verdict_at_fault(), s.first_seen_at_fault());
  } else {
    const std::size_t machines = s.network().machines.size();
    // Row k of the record: the angles in its first half, the speeds in its second.
    const std::span<const double> motion(motion_.data() + static_cast<std::size_t>(k) * 2 * machines,
                                         2 * machines);
    stepper_.Restore(fault_on_);
    stepper_.SetMotion(motion.first(machines), motion.last(machines));
    // The checkpoint carries the clock of the fault instant, so time and step count are moved to
    // the clearing.
    stepper_.SetClock(tc, s.at_fault().steps + k);
    // Takes in the samples before step k only; the run below judges from step k on. The first
    // sample has been seen by then, hence true.
    judge_.Resume(verdict_before_[static_cast<std::size_t>(k)], true);
  }
  if (!trip_time_.empty()) {
    for (std::size_t m = 0; m < trip_time_.size(); ++m) {
      const int g = s.network().machines[m].generator;
      const bool trips = std::find(contingency_.trip_generators.begin(),
                                   contingency_.trip_generators.end(),
                                   g) != contingency_.trip_generators.end();
      // Trips happen at the clearing, so these times are set anew for each k.
      trip_time_[m] = trips ? tc : kNever;
    }
  }
  judge_.SetTripTimes(trip_time_);
  const SparsePlan plan(s.network(), s.TrialEvents(contingency_, k), s.times().step, s.times().end);
  stepper_.Run(plan, &judge_);
  ++post_fault_runs_;
  return judge_.verdict();
}

ClearingTrial TrialOfVerdict(const RunVerdict& v, const TrialDuration& duration,
                             const std::vector<std::string>& names) {
  ClearingTrial t;
  t.duration = duration;
  t.stable = v.stable;
  // Without a judged sample the separation and its machines keep the defaults of ClearingTrial.
  if (v.judged) {
    t.largest_separation = v.largest;
    t.time_of_largest = v.time_of_largest;
    t.leading_machine = names.at(v.largest_ahead);
    t.lagging_machine = names.at(v.largest_behind);
  }
  if (v.non_finite) {
    t.non_finite = true;
    t.non_finite_machine = names.at(v.non_finite_machine);
    t.non_finite_time = v.non_finite_time;
  }
  return t;
}

// Declines the first sample: the network of a plan's instant made ready.
class FirstSampleOnly : public SparseSampleSink {
 public:
  bool Sample(const SparseSample&) override { return false; }
};

// Computes, once, the clearing step at which the fault has given the machines as much energy as
// the post-fault network can absorb. Potential energy is integrated along the recorded fault-on
// path with post-fault powers; its first maximum is the critical energy, and the estimate is the
// first step whose total energy reaches it. If no estimate can be made, missing says why and steps
// stays empty.
const ContingencyTrials::Estimate& ContingencyTrials::EnergyEstimate() {
  if (estimate_) return *estimate_;
  Estimate e;
  const NetworkClearingStudy& s = study_;
  const std::size_t machines = s.network().machines.size();
  const int steps = static_cast<int>(verdict_before_.size()) - 1;
  if (!contingency_.trip_generators.empty()) {
    e.missing = "la contingencia saca generadores de servicio";
  } else if (steps < 2) {
    e.missing = "la trayectoria con falla es demasiado corta";
  } else {
    // The post-fault network, factored as the trials have it.
    stepper_.Restore(fault_on_);
    stepper_.SetClock(s.clearing_time(1), s.at_fault().steps + 1);
    FirstSampleOnly ready;
    const SparsePlan plan(s.network(), s.TrialEvents(contingency_, 1), s.times().step,
                          s.times().end);
    // Run only to put the post-fault network in place: the sink stops it at its first sample, and
    // PowersAt then uses that network.
    stepper_.Run(plan, &ready);
    std::vector<double> m(machines), pm(fault_on_.pm), pe(machines), f(machines), last(machines);
    double total = 0.0;
    for (std::size_t i = 0; i < machines; ++i) total += m[i] = s.network().machines[i].m;
    double pe_energy = 0.0, largest = 0.0;
    std::vector<double> energy(static_cast<std::size_t>(steps) + 1);
    int exit = -1;
    for (int k = 0; k <= steps; ++k) {
      const double* delta = motion_.data() + static_cast<std::size_t>(k) * 2 * machines;
      const double* omega = delta + machines;
      // Electrical powers the post-fault network would give at the angles reached under the fault.
      stepper_.PowersAt({delta, machines}, pe);
      double coi = 0.0, w_coi = 0.0;
      for (std::size_t i = 0; i < machines; ++i) {
        coi += pm[i] - pe[i];
        w_coi += m[i] * omega[i];
      }
      w_coi /= total;
      // Takes from each machine its inertia share of the total imbalance. The results then add up
      // to zero, so turning all angles together does no work and the raw angles can be used in the
      // integral.
      for (std::size_t i = 0; i < machines; ++i) f[i] = pm[i] - pe[i] - m[i] / total * coi;
      if (k > 0) {
        const double* before = delta - 2 * machines;
        for (std::size_t i = 0; i < machines; ++i) {
          // Trapezoidal rule over the step: a force going from -0.2 to -0.4 while the angle grows
          // by 0.1 adds 0.5 * 0.6 * 0.1 = 0.03.
          pe_energy -= 0.5 * (last[i] + f[i]) * (delta[i] - before[i]);
        }
      }
      last = f;
      double kinetic = 0.0;
      for (std::size_t i = 0; i < machines; ++i) {
        // Speeds are taken relative to the inertia-weighted mean, so a common drift of all
        // machines carries no energy.
        kinetic += 0.5 * m[i] * (omega[i] - w_coi) * (omega[i] - w_coi);
      }
      energy[static_cast<std::size_t>(k)] = kinetic + pe_energy;
      // Starting from 0, only a positive potential energy can become the maximum.
      if (pe_energy > largest) {
        largest = pe_energy;
        exit = k;
      } else if (exit >= 0 && pe_energy < largest) {
        break;  // past PE's first maximum
      }
    }
    // A maximum at the last recorded step may still be rising, so it is not accepted as a peak.
    if (exit < 0 || exit >= steps) {
      e.missing = "la energia potencial no llega a un maximo durante la falla";
    } else {
      e.critical_energy = largest;
      e.exit_step = exit;
      for (int k = 0; k <= exit && !e.steps; ++k) {
        // The search ends by the exit step at the latest, where kinetic energy is added to the
        // maximum itself.
        if (energy[static_cast<std::size_t>(k)] >= largest) e.steps = k;
      }
    }
  }
  estimate_ = e;
  return *estimate_;
}

namespace {

// The bisection inside a bracket from the estimate, widened until checked;
// every trial once, in the order run.  The longest clearing is tried
// first: it is cheap (its fault-on trajectory is integrated, a step or the
// stop of its verdict remains), and where it is stable the range is stable
// throughout, which a bracket would only find by widening.  A side that
// still fails after kWidenings doublings goes to its end of the range.
constexpr int kWidenings = 3;
// The first bracket: the estimate, this much either side (s; at least a
// step).  The estimate of a large network's critical clearing is off by a
// few milliseconds to a few tens: a bracket of a step either side would
// mostly be widened, each widening upward a stable trial run to the end.
constexpr double kFirstHalfWidth = 0.008;

ClearingSearchResult BracketedSearch(const DurationRange& range, const SearchSettings& settings,
                                     int estimate, const TrialRun& run) {
  const int last = static_cast<int>(range.durations.size()) - 1;
  std::vector<std::optional<ClearingTrial>> seen(range.durations.size());
  std::vector<ClearingTrial> order;
  // Each trial runs at most once; later requests for the same step are answered from seen, while
  // order keeps the sequence of real runs.
  auto trial = [&](int k) -> const ClearingTrial& {
    if (!seen[static_cast<std::size_t>(k)]) {
      seen[static_cast<std::size_t>(k)] = run(range.durations[static_cast<std::size_t>(k)]);
      order.push_back(*seen[static_cast<std::size_t>(k)]);
    }
    return *seen[static_cast<std::size_t>(k)];
  };
  int low = 0, high = last;
  if (!trial(last).stable) {
    // A step of 0.001 gives 8 steps either side, 0.005 gives 2, and 0.02 rounds to 0 and is raised
    // to 1.
    int width = std::max(1, static_cast<int>(std::lround(kFirstHalfWidth / range.step)));
    low = std::clamp(estimate - width, 0, last);
    high = std::clamp(estimate + width, 0, last);
    int down = 0, up = 0;
    for (;;) {
      // An unstable low end becomes the new high end, so the work already done still bounds the
      // answer. From an estimate of 50 and a width of 8 the bracket is 42 to 58; if 42 is unstable
      // it becomes 26 to 42, with the width now 16.
      if (low > 0 && !trial(low).stable) {
        high = low;
        width *= 2;
        // The first three failures widen by the doubled width; the fourth goes straight to step 0.
        // The other side counts separately but shares the width.
        low = ++down > kWidenings ? 0 : std::max(0, low - width);
      } else if (high < last && trial(high).stable) {
        low = high;
        width *= 2;
        high = ++up > kWidenings ? last : std::min(last, high + width);
      } else {
        break;
      }
    }
  }
  DurationRange inside = range;
  inside.durations.assign(range.durations.begin() + low, range.durations.begin() + high + 1);
  // The lookup by steps relies on entry k of the full range being k steps long; bracket ends
  // already tried come from the cache.
  ClearingSearchResult r =
      SearchFaultDuration(inside, settings, [&](const TrialDuration& d) { return trial(d.steps); });
  // The inner search saw only the bracket, so the full range's limits and the trials of the
  // widening are put back into the result.
  r.range_low = range.durations.front().duration;
  r.range_high = range.durations.back().duration;
  r.trials = order;
  return r;
}

}  // namespace

NetworkSearch SearchNetworkContingency(const NetworkClearingStudy& study, SparseStepper& stepper,
                                       const NetworkContingency& contingency,
                                       const SearchSettings& settings,
                                       const std::vector<std::string>& names,
                                       bool energy_bracket,
                                       const std::function<void()>& before_trial) {
  // Called here as well because building the trials integrates the fault-on path; a callback that
  // throws stops the search before that work.
  if (before_trial) before_trial();
  ContingencyTrials trials(study, stepper, contingency);
  const TrialRun run = [&](const TrialDuration& d) {
    if (before_trial) before_trial();
    return TrialOfVerdict(trials.Trial(d.steps), d, names);
  };
  NetworkSearch found;
  // Computed even when the bracket is not used, since the estimate is part of what is returned.
  found.estimate = trials.EnergyEstimate();
  // A scan, or a contingency without an estimate, goes through the plain search over the full
  // range.
  if (energy_bracket && !settings.scan && found.estimate.steps) {
    found.result = BracketedSearch(study.range(), settings, *found.estimate.steps, run);
  } else {
    found.result = SearchFaultDuration(study.range(), settings, run);
  }
  found.result.fault_bus = std::to_string(contingency.fault_bus);
  return found;
}

}  // namespace kirvo
