// The swing curves of a network screening's contingencies, at the two fault
// durations that bracket each one's critical duration: the last stable (the
// critical duration) and the first unstable.  Each is the run of the
// contingency's trial (study/network_clearing.h: TrialEvents) from the
// start, in memory, on the network the screening prepared: the same
// operations on the same numbers as the screening's trial, so its verdict
// and, at the unstable duration, the separation where the threshold was
// passed are the screening's own, bit for bit.  The run goes on to the end
// (or to where its state stops being finite) and keeps a sample every
// save-every steps of kirvo run (10 ms by default), each event's instant and
// the last; it is drawn as kirvo plot draws NAME.h5 (plot/network_page.h),
// under the stem NAME_cN (screen_outputs.h: ContingencyPlotStem):
//
//   NAME_cN_critica.html    at the critical duration
//   NAME_cN_inestable.html  at the first unstable one
//
// N is the contingency's rank in NAME_screen.csv.  kirvo screen NETWORK
// writes them for its kNetworkCurveContingencies most critical contingencies
// that keep the network whole and whose search ran, on its --jobs threads
// (each page depends on its contingency alone: the same bytes for any
// count); kirvo plot NAME --contingency N for any rank, from the row of
// NAME_screen.csv and the screening replayed (frontend/screening_command.h).
// No NAME.h5 is written.
#ifndef KIRVO_FRONTEND_NETWORK_CURVES_H_
#define KIRVO_FRONTEND_NETWORK_CURVES_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "frontend/network_screen.h"
#include "recordio/file_open.h"
#include "study/trial_durations.h"

namespace kirvo {

// How many contingencies a network screening draws.
inline constexpr std::size_t kNetworkCurveContingencies = 20;

// One contingency to draw: its rank, its place in the screening's list and
// what the screening found at the two durations.
struct NetworkCurvePlot {
  std::size_t rank = 0;   // 1-based, in NAME_screen.csv
  std::size_t index = 0;  // in NetworkScreening::list
  std::optional<TrialDuration> critical, unstable;
  // The largest separation the screening saw at the unstable duration,
  // degrees (none when its state went non-finite): the run must see it.
  std::optional<double> unstable_separation;
};

// The contingencies a screening draws: the first kNetworkCurveContingencies
// in rank order that do not split the network and whose search ran.
std::vector<NetworkCurvePlot> MostCriticalNetworkCurves(const NetworkScreening& screening);

// The pages of one contingency, (file name, text), in the order critica,
// inestable; both runs are made and checked before either page is made.
// Throws UsageError when a run's verdict is not the screening's, SparseError
// for a network state that cannot be solved.
std::vector<std::pair<std::string, std::string>> NetworkCurvePages(
    const NetworkScreening& screening, const PlannedNetworkStudy& plan,
    const NetworkRunOptions& options, const NetworkCurvePlot& plot);

// Writes the pages of every plot on jobs threads, each replaced whole and
// never over a file of read; returns the files written in rank order.  A
// contingency whose pages fail writes none; once every one has been tried,
// the first failure in rank order is thrown (as NetworkCurvePages does,
// or IoFailure for a file that cannot be written).  Once stop_requested()
// is true no more contingencies start.
std::vector<std::string> WriteNetworkCurves(const NetworkScreening& screening,
                                            const PlannedNetworkStudy& plan,
                                            const NetworkRunOptions& options,
                                            const std::vector<NetworkCurvePlot>& plots, int jobs,
                                            std::span<const FileIdentity> read,
                                            const std::function<bool()>& stop_requested);

// The row of rank `rank` of a screening's CSV text (file_name for the
// messages) found among the screening's contingencies, by its fault bus and
// openings as the CSV writes them.  Throws as ReadScreeningRow does, and
// UsageError when the row names no contingency of the screening or a
// duration its times cannot simulate (the network or the options changed).
NetworkCurvePlot NetworkCurveOfScreening(const NetworkScreening& screening,
                                         const std::string& csv_text,
                                         const std::string& file_name, std::size_t rank);

// kirvo plot NAME --contingency N of a network screening: the record
// NAME_screen_command.txt read and its files checked, the screening's
// network and contingencies made again from it (no search), the row of
// rank N of NAME_screen.csv drawn; returns the files written.  Throws
// UsageError (no record or CSV, a file changed, a rank out of range, a run
// that is not the screening's), IoFailure (a record or a row that does not
// read) or as the screening does for its network.
std::vector<std::string> PlotNetworkContingency(const std::string& name, std::size_t rank);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_CURVES_H_
