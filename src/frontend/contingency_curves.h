// The swing curves of one contingency of a screening, at the two fault
// durations that bracket its critical one: the last stable (the critical
// duration) and the first unstable.  Each is a run of the contingency's case
// (study/contingencies.h: ContingencyCase) with its clearing moved to that
// duration (study/clearing_time.h: TrialCase), made in memory and recorded
// sample by sample (study/result_recorder.h), then drawn as the plot
// command draws a run from its files (plot/plot_page.h), under the stem
// NAME_cN (screen_outputs.h: ContingencyPlotStem):
//
//   NAME_cN_critica.html    + its six SVG charts, at the critical duration
//   NAME_cN_inestable.html  + its six SVG charts, at the first unstable one
//
// N is the contingency's rank in the screening's table and NAME_screen.csv.
// `kirvo screen` writes them for its most critical contingency; `kirvo plot
// NAME --contingency N` for any other, from the row of rank N of
// NAME_screen.csv (its fault bus, opened links and the two durations).
// Nothing is written into the case's result files.
#ifndef KIRVO_FRONTEND_CONTINGENCY_CURVES_H_
#define KIRVO_FRONTEND_CONTINGENCY_CURVES_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recordio/file_open.h"
#include "study/contingencies.h"

namespace kirvo {

struct ContingencyPlot {
  std::string case_name;       // NAME, trailing blanks removed
  std::string case_file_name;  // NAME.EST as opened, for the run's messages
  Contingency contingency;
  std::size_t rank = 0;        // in the screening's table
  ScreenTimes times;           // the screening's
  std::optional<double> critical;  // the last stable fault duration, s
  std::optional<double> unstable;  // the first unstable one, s
  // The largest separation the screening saw at the unstable duration,
  // degrees: the run must see the same one.
  std::optional<double> unstable_separation;
  double threshold_degrees = 180.0;
};

// Writes the pages of the durations given and their charts; returns the
// files written, in order.  Both runs are made before anything is written.
// Throws UsageError when a duration is not one the contingency's case can
// simulate, or its run's verdict is not the screening's (stable at the
// critical duration, unstable at the first unstable one): a screening made
// with other times or another case;
// StudyStopped when the case refuses to run, IoFailure when a file cannot be
// written or is one of read.
std::vector<std::string> WriteContingencyCurves(const CaseOutline& outline,
                                                const ContingencyPlot& plot,
                                                std::span<const FileIdentity> read);

// The curves of the most critical contingency of a screening: the first in
// rank order that does not isolate part of the network and whose search
// ran; none (an empty list) when there is no such contingency.
struct ScreenSummary;
std::vector<std::string> WriteMostCriticalCurves(const CaseOutline& outline,
                                                 const ScreenSummary& summary,
                                                 const std::string& case_file_name,
                                                 std::span<const FileIdentity> read);

// The row of rank `rank` of a screening's CSV text as its fields: the
// fault bus and the openings as the CSV writes them, the two durations and
// the unstable trial's separation.  Throws IoFailure naming the file and
// line for a row whose numbers do not read, UsageError when there is no
// such rank or its search did not run (no duration to draw).
struct ScreeningRow {
  long line = 0;  // in the file, 1-based
  std::string fault_bus;
  std::string opened;  // "" when nothing opens
  std::optional<double> critical, unstable, unstable_separation;
};
ScreeningRow ReadScreeningRow(const std::string& csv_text, const std::string& file_name,
                              std::size_t rank);

// The row of rank `rank` of a screening's CSV text (file_name for the
// messages) as the contingency and durations it names; the times are left
// as they are.  Throws IoFailure naming the file and line for a row that
// does not read or names a bus or link the case does not have, and
// UsageError when there is no such rank.
ContingencyPlot ContingencyOfScreening(const CaseOutline& outline, const std::string& csv_text,
                                       const std::string& file_name, std::size_t rank);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_CONTINGENCY_CURVES_H_
