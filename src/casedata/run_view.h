// What the front ends see of a run of the exact engine: plain arrays inside
// the run's record, laid out once per run, read without a call per value.
//
// A step observer (units/study_units.h) gets the view after every step;
// a Study hands one out once its run has ended or stopped (the batch
// summary, a trial's verdict, the result in memory).  The view owns
// nothing: its pointers are good while the Study that made it lives, and
// the values they point to are those of the instant it is read (after a
// step: that step's; after a run: its last).
//
// Machines are numbered from 0 here, the first machine of the case being
// machine 0; periods are numbered from 1, as the event records that open
// them, and the record after the last period is the closing one.
//
// Units are the integrator's: angles in electrical radians, speeds in
// electrical rad/s, accelerations in rad/s^2, powers per unit; M = H / (pi f)
// with the study's single-precision pi.
#ifndef KIRVO_CASEDATA_RUN_VIEW_H_
#define KIRVO_CASEDATA_RUN_VIEW_H_

#include <cstddef>
#include <cstdint>

#include "casedata/case_fields.h"
#include "casedata/complex.h"

namespace kirvo {

// DELTA converted to degrees, with the single-precision pi: the angle the
// result files and the report print.
inline double DeltaInDegrees(double delta) { return delta * 180.0 / kPi; }

// One value of every machine, each a fixed number of bytes after the one
// before (the machines' states lie side by side, one record each).
template <typename T>
class MachineValues {
 public:
  MachineValues() = default;
  MachineValues(const T* first, std::size_t stride_bytes)
      : first_(reinterpret_cast<const unsigned char*>(first)), stride_(stride_bytes) {}

  T operator[](std::size_t machine) const {
    return *reinterpret_cast<const T*>(first_ + machine * stride_);
  }

 private:
  const unsigned char* first_ = nullptr;
  std::size_t stride_ = 0;
};

struct RunView {
  // Sizes, as the case declared them.
  int machines = 0;  // NG
  int periods = 0;   // NESTADOS: the event records before the closing one
  double frequency = 0.0;
  const FileNames* file_names = nullptr;

  // The run's clock and every machine's state: after a step, that step's.
  const double* clock = nullptr;
  const Name* machine_names = nullptr;  // [0, machines)
  MachineValues<double> angle;              // DELTA
  MachineValues<double> speed;              // OMEGA, the deviation from synchronous
  MachineValues<double> acceleration;       // ALFA
  MachineValues<float> electrical_power;    // PELEC, as the network solution gives it
  MachineValues<double> accelerating_power; // PACEL

  // The machines of the current network, reduced to their internal nodes:
  // Ykron(i, j) at reduced[i + j * reduced_stride] (valid once the period's
  // reduction is made; after the prefault report, the prefault network), and
  // each machine's |E'|, M, D and PMEC, all [0, machines).
  const ComplexD* reduced = nullptr;
  std::size_t reduced_stride = 0;
  const double* internal_voltage = nullptr;  // |E'|
  const double* inertia = nullptr;           // M
  const double* damping = nullptr;           // D
  const double* shaft_power = nullptr;       // PMEC

  // The schedule, per period k in [1, periods + 1] (the closing record last).
  const EventWord* event = nullptr;  // event word as written
  const Name* bus1 = nullptr;
  const Name* bus2 = nullptr;
  const double* start = nullptr;        // TINICIO
  const double* step_length = nullptr;  // PASO
  const double* step_quotient = nullptr;  // AXIT: the period's length over its step
  const std::int32_t* step_count = nullptr;  // MAXIT
  const std::int32_t* file_counter = nullptr;
  // The rows the result files get over the whole run, by the schedule.
  long result_rows = 0;

  double time() const { return *clock; }

  // The steps period k takes: MAXIT(k), or none when its length is under
  // one step.
  std::int32_t StepsTaken(int k) const {
    return step_quotient[k] >= 1.0 ? step_count[k] : 0;
  }

  // Whether the step of period k just taken wrote the result-file rows: the
  // file counter of the sample schedule is 0 exactly after such a step.
  bool WroteResultRows(int k) const { return file_counter[k] == 0; }

  // Ykron(i, j) of the current network, machines from 0.
  const ComplexD& Reduced(int i, int j) const {
    return reduced[static_cast<std::size_t>(i) +
                   static_cast<std::size_t>(j) * reduced_stride];
  }
};

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_RUN_VIEW_H_
