// The verdict and the summary of `kirvo run` on a sparse run.
//
// Each sample after the start (one per step) is judged on the machines
// still in the network (a tripped machine coasts away on its own and
// leaves the judgement at its trip):
//   relative  (the default) the largest change of any two machines' angle
//             separation from its prefault value,
//               max_ij |(delta_i - delta_j)(t) - (delta_i - delta_j)(0)|
//             = max_i x_i - min_j x_j with x_i = delta_i(t) - delta_i(0):
//             a large system starts with wide spreads that are no sign of
//             trouble;
//   absolute  the separation itself, max_i delta_i - min_j delta_j, as the
//             case-file engine's batch run judges it.
// The run loses synchronism at the first sample whose figure reaches the
// threshold, or when a machine's angle or speed stops being finite.
//
// The summary, in Spanish: the network, the load flow's start, the
// machines' data, the events, then the RESUMEN and VEREDICTO lines of the
// batch run.  The JSON object (English keys) holds the same:
//   {"network", "format": "matpower"|"psse", "buses", "branches",
//    "case_buses", "machines": [names], "frequency_hz", "step_s", "end_s",
//    "load_flow": {"start": "stored_point"|"setpoints", "stored_mismatch_pu",
//                  "iterations", "mismatch_pu", "largest_vm_change_pu",
//                  "vm_change_bus", "largest_va_change_deg", "va_change_bus"},
//    "machine_data": {"source": "table"|"typical"|"dyr", "file": null or path,
//                     "typical_machines"},
//    "events": [{"t_s", "kind", and "bus", "r_pu", "x_pu" | "from", "to",
//                "circuit" (its place among the branches between the two
//                buses), "circuit_id" | "machine"}],
//    "notes": [...], "steps", "refactors",
//    "criterion": "relative"|"absolute", "threshold_deg",
//    "verdict": "ESTABLE"|"PIERDE SINCRONISMO", "stable",
//    "largest_deg", "largest_between": [ahead, behind], "largest_t_s",
//    "threshold_reached": null or {"t_s", "between"},
//    "non_finite": null or {"machine", "t_s"}}
// with the three largest_* null when nothing was judged.
#ifndef KIRVO_FRONTEND_NETWORK_SUMMARY_H_
#define KIRVO_FRONTEND_NETWORK_SUMMARY_H_

#include <span>
#include <string>
#include <vector>

#include "frontend/network_setup.h"
#include "sparse/sparse_study.h"
#include "study/run_result.h"

namespace kirvo {

// The verdict judged sample by sample as the run goes: a sample sink that
// keeps, whatever the run's length, only the machines' prefault angles and
// the figures so far.  next, when given, receives every sample after it
// (the results file), and its answer is the judge's.
class NetworkJudge : public SparseSampleSink {
 public:
  // trip_time: per machine, when it leaves the judgement.
  NetworkJudge(std::vector<double> trip_time, VerdictCriterion criterion, double threshold,
               SparseSampleSink* next = nullptr);

  bool Sample(const SparseSample& sample) override;
  // The judge needs none; the sink after it may.
  bool WantsBusVoltages() const override;
  // The same on a sample of angles in degrees (a stored run).
  void Judge(double time, std::span<const double> angle_deg, std::span<const double> speed);

  const RunVerdict& verdict() const { return verdict_; }
  long steps() const { return steps_; }  // of the last sample

 private:
  std::vector<double> trip_time_;
  bool relative_;
  SparseSampleSink* next_;
  RunVerdict verdict_;
  long samples_ = 0;
  long steps_ = 0;
  std::vector<double> start_;    // the first sample's angles, degrees
  std::vector<double> degrees_;  // the sample's angles, degrees
  std::vector<double> x_;        // what is judged: the angles, less start_ when relative
};

// The verdict of a stored run (every sample kept).
RunVerdict JudgeNetworkRun(const SparseRunResult& run, const std::vector<double>& trip_time,
                           VerdictCriterion criterion, double threshold);

struct NetworkReport {
  const NetworkRunOptions& options;
  const PlannedNetworkStudy& plan;
  const SparseRunResult& run;  // its prefault load flow and refactorizations
  const RunVerdict& verdict;
  long steps = 0;              // integration steps taken
};

// Each ends in "\n".
std::string NetworkSummaryText(const NetworkReport& report);
std::string NetworkSummaryJson(const NetworkReport& report);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_SUMMARY_H_
