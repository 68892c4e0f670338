// The scale of one chart axis: a range that covers the data, cut into
// round steps.
//
// For data from `min` to `max`, the raw step (max - min) / target is
// rounded up to the next of 1, 2 or 5 times a power of ten, 10^e; the axis
// then runs from low = floor(min / step) step to high = ceil(max / step)
// step, widened by one step where the rounding of the quotient left it a
// hair inside the data, so that low <= min and max <= high always hold.
// The ticks are low + k step for k = 0 .. (high - low) / step, each formed
// as an integer times the step so that no error accumulates; their labels
// carry max(0, -e) decimals.  A range of one value is widened to +-5 % of
// it (+-1 when it is zero); no data at all gives 0 .. 1.
#ifndef KIRVO_PLOT_AXIS_SCALE_H_
#define KIRVO_PLOT_AXIS_SCALE_H_

#include <string>
#include <vector>

namespace kirvo {

struct AxisScale {
  double low = 0.0;
  double high = 1.0;
  double step = 0.2;
  int decimals = 1;
  std::vector<double> ticks;  // low .. high, ascending
};

// min and max are the smallest and largest finite data values; pass
// min > max (or NaN) when there are none.
AxisScale NiceScale(double min, double max, int target_steps = 6);

// The tick's label with the scale's decimals ("0.25", "-120", "0").
std::string TickLabel(const AxisScale& scale, double value);

}  // namespace kirvo

#endif  // KIRVO_PLOT_AXIS_SCALE_H_
