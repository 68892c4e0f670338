// The critical clearing time of a fault on a network of any size, on the
// sparse engine (sparse/sparse_study.h), with the search of
// study/clearing_search.h.
//
// A contingency is a fault at a bus at the fault time tf, cleared after k
// whole steps h of the study (tc = tf + k h, k = 0 .. K, the last clearing
// before the end), when its branches open and its generators trip at the
// same instant.  A trial of k steps is the run
//
//   fault at tf;  at tc: the fault cleared, the branches opened, the
//   generators tripped;  to the end,
//
// judged sample by sample as kirvo run judges a network (TrialJudge):
// the largest change of two machines' separation from its prefault value
// (relative) or the separation itself (absolute), of the machines still
// in the network; unstable at the first sample that reaches the threshold
// or whose state is not finite, where the run stops (the verdict cannot
// change after it; the largest separation is then the one that reached).
//
// Less work for the same answer:
//   - the network is prepared and run to the fault time once per network
//     (NetworkClearingStudy); every contingency starts from that state;
//   - per contingency, the prefault network is factored afresh and the
//     faulted one refactored, and the fault-on trajectory is integrated
//     once, to the longest clearing (or to where it passes the threshold:
//     every later clearing is unstable there, with that verdict); each
//     trial starts from its saved state at its clearing step;
//   - the post-fault network is factored once per contingency and serves
//     every trial;
//   - the energy estimate along the fault-on trajectory gives the search
//     its first bracket (SearchNetworkContingency);
//   - a fault cleared at once without opening anything is the run at rest,
//     made once per network.
// Each trial's samples are those of a run of the whole plan from the
// start, bit for bit.  A contingency's numbers depend on nothing that ran
// before it on the same stepper, so the results of a screening are the
// same for any count of threads.
#ifndef KIRVO_STUDY_NETWORK_CLEARING_H_
#define KIRVO_STUDY_NETWORK_CLEARING_H_

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recordio/step_time.h"
#include "sparse/sparse_study.h"
#include "study/clearing_search.h"
#include "study/run_result.h"
#include "study/trial_durations.h"

namespace kirvo {

// The verdict of a sparse run as its samples come: a sink that declines
// the first sample that decides it.  The first sample of a run (its
// prefault state) is not judged.
// Judges one sample of a network run into v: x[m] machine m's angle in
// degrees (less its prefault angle under the relative criterion), speed[m]
// its speed; a machine with trip_time[m] <= time has left.  A state that is
// not finite ends the judgement unstable, naming its machine; else the two
// machines furthest apart (two even when all stand together) give the
// sample's figure, the largest kept with its pair and instant, and the
// first that reaches v.threshold with its own.
void JudgeNetworkSample(RunVerdict& v, std::span<const double> x, std::span<const double> speed,
                        std::span<const double> trip_time, double time);

class TrialJudge : public SparseSampleSink {
 public:
  // initial: per machine, its prefault angle, rad; relative: judge the
  // change of the separation (else the separation itself); threshold in
  // degrees.
  TrialJudge(std::span<const double> initial, bool relative, double threshold);

  bool Sample(const SparseSample& sample) override;
  bool WantsBusVoltages() const override { return false; }

  const RunVerdict& verdict() const { return verdict_; }
  // Where a restarted run's judgement goes on from (the samples judged).
  void Resume(const RunVerdict& verdict, bool first_seen);
  bool first_seen() const { return first_seen_; }
  // Per machine, when it leaves the judgement (a trip); empty: never.
  void SetTripTimes(std::span<const double> trip_time);

 private:
  std::vector<double> reference_;  // degrees, 0 for the absolute criterion
  std::vector<double> trip_time_;
  std::vector<double> x_;
  RunVerdict verdict_;
  bool first_seen_ = false;
};

struct NetworkContingency {
  long fault_bus = 0;
  double fault_r = 0.0, fault_x = 0.0;  // pu; both 0: a solid fault
  std::vector<int> open_branches;       // model branch indices, opened at the clearing
  std::vector<int> trip_generators;     // model generator indices, tripped at the clearing
};

struct NetworkClearingTimes {
  double fault_time = 0.1;  // s
  double step = 0.001;      // s
  double end = 3.0;         // s
};

// A network made ready for the searches of its contingencies, and run at
// rest to the fault time.  Shared, read only, by the threads of a
// screening.  Throws SparseError as RunSparseStudy does.
class NetworkClearingStudy {
 public:
  NetworkClearingStudy(const NetworkModel& model, const std::vector<MachineConstants>& constants,
                       double frequency, const NetworkClearingTimes& times, bool relative,
                       double threshold);

  const SparseNetwork& network() const { return network_; }
  const NetworkClearingTimes& times() const { return times_; }
  // The clearings a search tries: k = 0 .. K whole steps.  Empty when the
  // fault time leaves no step before the end.
  const DurationRange& range() const { return range_; }
  // tf + k h, as the decimals of tf and h mean it (recordio/step_time.h).
  double clearing_time(int k) const { return StepTime(times_.fault_time, times_.step, k); }
  bool relative() const { return relative_; }
  double threshold() const { return threshold_; }
  const SparseCheckpoint& at_fault() const { return at_fault_; }
  const RunVerdict& verdict_at_fault() const { return verdict_at_fault_; }
  bool first_seen_at_fault() const { return first_seen_; }
  std::span<const double> initial_angles() const { return initial_; }
  // The verdict of a trial that changes nothing for good: a fault cleared
  // at once without opening or tripping anything leaves the prefault
  // network, and every such trial is the run at rest to the end.
  const RunVerdict& verdict_at_rest() const { return verdict_at_rest_; }

  // The events of the trial of k steps.
  std::vector<NetworkEvent> TrialEvents(const NetworkContingency& c, int k) const;

 private:
  SparseNetwork network_;
  NetworkClearingTimes times_;
  bool relative_ = true;
  double threshold_ = 180.0;
  DurationRange range_;
  std::vector<double> initial_;
  SparseCheckpoint at_fault_;  // the prefault state at the fault time
  RunVerdict verdict_at_fault_;
  bool first_seen_ = false;
  RunVerdict verdict_at_rest_;
};

// The trials of one contingency on a stepper of the study's network (a
// thread's own).  The constructor integrates the fault-on trajectory.
// Throws SparseError for a network state that cannot be solved.
class ContingencyTrials {
 public:
  ContingencyTrials(const NetworkClearingStudy& study, SparseStepper& stepper,
                    NetworkContingency contingency);

  // The verdict of the trial of k steps, 0 <= k <= K.
  RunVerdict Trial(int k);

  // The fault-on steps integrated, and the sample where the fault-on
  // trajectory reached its verdict (none: stable to the longest clearing).
  int fault_on_steps() const { return fault_on_steps_; }
  std::optional<int> decided_at() const { return decided_at_; }
  int post_fault_runs() const { return post_fault_runs_; }

  // The energy estimate of the critical clearing (potential energy
  // boundary surface): along the fault-on trajectory, with the machines'
  // speeds and angles against their centre of inertia,
  //   KE = 1/2 sum M_i (w_i - w_coi)^2,
  //   PE = - integral of sum_i (Pm_i - Pe_i(post) - M_i / M_T P_coi) d delta_i
  // (trapezoids over the steps; Pe(post) the post-fault network's powers at
  // the fault-on angles, P_coi = sum (Pm - Pe(post))), the critical energy
  // is PE's first maximum along the trajectory and the estimate the first
  // step where KE + PE reaches it.  None (and why, in Spanish) when PE has
  // no maximum before the trajectory ends or the contingency trips a
  // generator.  Computed once.
  struct Estimate {
    std::optional<int> steps;  // the estimated critical clearing, whole steps
    double critical_energy = 0.0;
    int exit_step = 0;         // where PE is largest
    std::string missing;
  };
  const Estimate& EnergyEstimate();

 private:
  const NetworkClearingStudy& study_;
  SparseStepper& stepper_;
  NetworkContingency contingency_;
  TrialJudge judge_;
  SparseCheckpoint fault_on_;            // the state just after the fault
  std::vector<double> motion_;           // per fault-on step s: delta then omega
  std::vector<RunVerdict> verdict_before_;  // per fault-on step s: the samples before it judged
  std::optional<int> decided_at_;
  RunVerdict decided_;
  // The factorization the post-fault factors descend from.  A run from the
  // start refactors the post-fault network on the faulted network's
  // pivots, or on the prefault ones when the clearing is immediate; the two
  // are the same unless the faulted network's refactorization had to
  // factor afresh (fault_factored_afresh_), and then each trial gets the
  // factors its own run from the start would have.
  enum class Lineage { kFaulted, kPrefault };
  Lineage lineage_ = Lineage::kFaulted;
  bool fault_factored_afresh_ = false;
  int fault_on_steps_ = 0;
  int post_fault_runs_ = 0;
  std::vector<double> trip_time_;
  std::optional<Estimate> estimate_;
};

// A clearing trial as the search reports it; names: per machine.
ClearingTrial TrialOfVerdict(const RunVerdict& v, const TrialDuration& duration,
                             const std::vector<std::string>& names);

// The search of one contingency on the study's clearings.  With
// energy_bracket (and without a scan), the energy estimate gives the first
// bracket, 8 ms either side, widened (doubling) until its low end is
// stable and its high end unstable, or it reaches an end of the range; the
// bisection then runs inside it.  The longest clearing is tried first (it
// is cheap): where it is stable, the range is.  Where stability is monotone in the
// fault duration its answer is the plain bisection's.  Throws SparseError
// for a network state that cannot be solved, std::logic_error when the
// search's bracket check fails.  before_trial, when given, is called before
// every trial (a stop it throws passes through).
struct NetworkSearch {
  ClearingSearchResult result;
  ContingencyTrials::Estimate estimate;
};
NetworkSearch SearchNetworkContingency(const NetworkClearingStudy& study, SparseStepper& stepper,
                                       const NetworkContingency& contingency,
                                       const SearchSettings& settings,
                                       const std::vector<std::string>& names,
                                       bool energy_bracket = true,
                                       const std::function<void()>& before_trial = {});

}  // namespace kirvo

#endif  // KIRVO_STUDY_NETWORK_CLEARING_H_
