// Thinning the curves of a long run to what a chart can show.
//
// The time span [low, high] is cut into `columns` equal columns (one per
// horizontal pixel of the plot, or finer).  Within each column every curve
// keeps its first, last, smallest and largest sample; a gap (NaN) keeps the
// sample on each side of it and its own first sample, so that the pen lifts
// where it lifted before.  The kept samples of all curves are merged into
// one ascending list of sample indices, shared by the curves of a chart, so
// every peak and trough of every curve survives exactly and a line drawn
// through the kept samples covers, column by column, the same vertical
// extent as the full data.  A run with fewer samples than four per column
// keeps them all.
#ifndef KIRVO_PLOT_CURVE_REDUCTION_H_
#define KIRVO_PLOT_CURVE_REDUCTION_H_

#include <cstddef>
#include <vector>

namespace kirvo {

// The indices of the samples to draw, ascending, without repeats.  times
// is ascending (equal neighbours allowed); curves[m][i] is curve m at
// times[i].
std::vector<std::size_t> ColumnExtremes(const std::vector<double>& times,
                                        const std::vector<std::vector<double>>& curves,
                                        double low, double high, int columns);

// The curves of a chart thinned for the interactive page, on one shared
// list of times.  Per column: when the first, last, smallest and largest
// samples of all the curves together are at most four samples, those
// samples, exactly; else four slots at the column's first sample, the
// samples a third and two thirds of the way through it, and its last
// sample, where each curve puts its first value, its smallest and largest
// (in the order they occur) and its last value.  Either way every curve
// keeps, column by column, its smallest and largest value exactly; a slot
// may stand up to one column away from the time of the value it carries.
// A gap (NaN) in a column keeps the column's samples exact when there are
// few, else it is carried as a NaN in the first slot.
struct ThinnedCurves {
  std::vector<double> times;
  std::vector<std::vector<double>> values;  // values[m][j] at times[j]; NaN = gap
};

ThinnedCurves ThinForColumns(const std::vector<double>& times,
                             const std::vector<std::vector<double>>& curves, double low,
                             double high, int columns);

}  // namespace kirvo

#endif  // KIRVO_PLOT_CURVE_REDUCTION_H_
