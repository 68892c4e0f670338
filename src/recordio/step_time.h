// The instant of a step of a simulated period: start + k x step, as the
// decimal numbers the case writes mean it.  Summing or multiplying the
// binary doubles leaves their rounding in the time (0.1 + 2 x 0.01 is
// 0.12000000000000001); here start and step are taken at the shortest
// decimals that read back to them, the sum is made in whole numbers of
// the smaller decimal unit, and the result is the double nearest that
// decimal, so a time prints as the case's figures would (0.12); where the
// step has no short decimal (1/120 s) and the doubles' product prints
// shorter, that product is kept.  Where the
// decimals do not fit a 64-bit count (more than 17 significant digits in
// all, or no finite value), the double arithmetic is the answer.
#ifndef KIRVO_RECORDIO_STEP_TIME_H_
#define KIRVO_RECORDIO_STEP_TIME_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kirvo {

double StepTime(double start, double step, long k);

// start and step as whole numbers of one decimal unit (start = a 10^unit,
// step = b 10^unit); ok false where they do not fit 64 bits.
struct StepDecimals {
  bool ok = false;
  std::int64_t a = 0, b = 0;
  int unit = 0;
};

// The instants of a run's steps from their counts.  The clock starts one
// step before the first period's start; each period takes its steps on
// from where the one before ended, which is its written start whenever
// the steps fit it (a period's last step may go past the next start).
class SampleClock {
 public:
  // The next period: its written start, its step and the steps it takes.
  void AddPeriod(double start, double step, long steps);
  // The instant of step (1-based) of period (0-based).
  double Time(std::size_t period, long step) const;
  std::size_t periods() const { return periods_.size(); }
  void Clear() { periods_.clear(); }

 private:
  struct Period {
    double origin;  // the instant of step `first`
    double step;
    long first;     // 1 for the first period, 0 for the others
    StepDecimals decimals;  // of origin and step
  };
  std::vector<Period> periods_;
  double end_ = 0.0;  // where the last period added ended
};

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_STEP_TIME_H_
