// The result of one run in memory: the samples of the five result files,
// the events as the run simulated them and the verdict, as plain vectors of
// any size, with nothing of the report's capacities.
//
// A RunResult comes from one of two places, and means the same either way:
//   from the run itself   study/result_recorder.h: the values the study held
//                         when it wrote each row, unrounded;
//   from its files        plot/run_record.h: the values as the files print
//                         them (three decimals, NaN where a file holds
//                         asterisks, NaN or Inf), at the times of the
//                         case's schedule;
// so two results of the same run agree to the files' three printed decimals.
//
// Samples.  times[i] is the simulation clock (seconds) of sample i; per
// quantity q (indexed as the result files, study/result_layout.h) and machine
// m (0-based, in the order of the case file's generators), values[q][m][i]
// is the quantity at that sample: the angle in degrees (DELTA 180 / pi), the
// speed deviation OMEGA, the acceleration ALFA, the electrical power PELEC
// and the accelerating power PACEL.
//
// Periods.  One entry per event record the run took, the closing one (FS)
// last: the event's two-letter code, its buses, and where it takes effect
// on the simulation clock: where the steps of the periods before it left
// the clock, the first at 0 (where the first sample is).
//
// Verdict.  The largest rotor-angle separation max_m DELTA(m) - min_m
// DELTA(m) in degrees against a threshold (study/swing_watch.h): the run
// keeps synchronism while every separation stays below it.  Judged at every
// step for a run in memory, at every sample for one read from its files.
// Machines are named by their 0-based place in machine_names.
#ifndef KIRVO_STUDY_RUN_RESULT_H_
#define KIRVO_STUDY_RUN_RESULT_H_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "units/result_layout.h"

namespace kirvo {

// The separation at which a run loses synchronism unless a front end says
// otherwise, degrees.
inline constexpr double kDefaultThresholdDegrees = 180.0;

struct SimulatedPeriod {
  std::string event;  // "CN", "F3", "EF", "AE", "RE"; "FS" closes the run
  double start = 0.0; // where the event takes effect on the simulation clock, seconds
  std::string bus1;   // BARRA1, trailing blanks removed ("" when none)
  std::string bus2;   // BARRA2, trailing blanks removed ("" when none)
};

struct RunVerdict {
  double threshold = kDefaultThresholdDegrees;
  bool judged = false;       // a step (or a sample) was judged
  bool stable = true;        // below the threshold throughout, every state finite
  // The largest separation, degrees, when it was reached, and its machines:
  // the one ahead, then the one behind.
  double largest = 0.0;
  double time_of_largest = 0.0;
  std::size_t largest_ahead = 0;
  std::size_t largest_behind = 0;
  // The first step (or sample) whose separation reached the threshold.
  bool reached = false;
  double time_reached = 0.0;
  std::size_t reached_ahead = 0;
  std::size_t reached_behind = 0;
  // The first machine whose state stopped being finite, and when; the
  // largest separation is then the one before (a run in memory only).
  bool non_finite = false;
  std::size_t non_finite_machine = 0;
  double non_finite_time = 0.0;
};

struct RunResult {
  std::string case_file;                  // the case file of the run, trailing blanks removed
  std::vector<std::string> machine_names; // trailing blanks removed
  std::vector<double> times;              // seconds, one per sample
  // values[q][m][i]: quantity q of machine m at times[i]; every curve holds
  // one value per sample.
  std::array<std::vector<std::vector<double>>, kResultFileCount> values;
  std::vector<SimulatedPeriod> periods;
  RunVerdict verdict;

  std::size_t machine_count() const { return machine_names.size(); }
  std::size_t sample_count() const { return times.size(); }
  // Every machine's curve of one quantity.
  const std::vector<std::vector<double>>& curves(ResultFile q) const {
    return values[static_cast<std::size_t>(q)];
  }
  const std::vector<double>& curve(ResultFile q, std::size_t machine) const {
    return curves(q)[machine];
  }
  // One curve per machine in every quantity, and room in the times and
  // every curve for samples samples: the storage of a run set at once.
  void Reserve(std::size_t machines, std::size_t samples) {
    times.reserve(samples);
    for (std::vector<std::vector<double>>& quantity : values) {
      quantity.resize(machines);
      for (std::vector<double>& curve : quantity) curve.reserve(samples);
    }
  }
};

}  // namespace kirvo

#endif  // KIRVO_STUDY_RUN_RESULT_H_
