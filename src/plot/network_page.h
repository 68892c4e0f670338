// The page of a network run (NAME.h5, sparse/network_results.h): the
// machines' rotor angles against the centre of inertia,
//
//   delta_coi(t) = sum_i H_i delta_i(t) / sum_i H_i   (machines still in the network)
//   theta_i(t)   = delta_i(t) - delta_coi(t),
//
// where a large system's hundreds of curves would hide one another: the
// ten machines of largest swing (max_t theta_i - min_t theta_i, while the
// machine is in the network) are named, coloured and listed with their
// swing; the rest are drawn faint, unnamed, as the background they are.
// Below it, the speed deviations of the ten.
//
// Size: every curve is thinned to the extremes of each column of the chart
// (curve_reduction.h: every peak kept): the named ones across the
// interactive page's columns, the faint ones across fewer (the more there
// are, the fewer, within a bound of their values) and to a hundredth of a
// degree, so that a run of 500 machines, or of thousands, gives a page of
// a few megabytes that a browser opens at once.  The page is
// self-contained (the vendored uPlot inline, no fetch) and its texts are in
// Spanish: the run's name, its network, the verdict and criterion, the
// events marked on the time axis.
#ifndef KIRVO_PLOT_NETWORK_PAGE_H_
#define KIRVO_PLOT_NETWORK_PAGE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sparse/network_results_reader.h"

namespace kirvo {

// How many machines the page names.
inline constexpr std::size_t kNamedMachines = 10;

// The angles against the centre of inertia, [machine][sample], degrees; a
// machine out of the network is NaN from its trip on.
std::vector<std::vector<double>> CentreOfInertiaAngles(const NetworkResultsReader& results);

// The indices of the machines of largest swing, largest first (ties: the
// lower index first), at most count.
std::vector<std::size_t> LargestSwings(const std::vector<std::vector<double>>& angles,
                                       std::size_t count, std::vector<double>& swing);

// A run as the page draws it, from NAME.h5 or from memory (the swing
// curves of a screened contingency, frontend/network_curves.h).
struct NetworkPageRun {
  std::string network;   // the network file, for the heading
  std::string verdict;   // "ESTABLE" or "PIERDE SINCRONISMO"
  bool relative = true;  // the criterion
  double threshold = 180.0;  // degrees
  double step = 0.001;       // s
  long save_every = 1;       // steps between samples
  std::vector<double> times;  // per sample, s
  std::vector<std::string> machine_names;
  std::vector<double> inertia;    // per machine, H on the system base, s
  std::vector<double> trip_time;  // per machine, s; past the end for one that stayed
  std::vector<NetworkResultEvent> events;
  // Per machine, the rotor angle at every sample, degrees: as given, then
  // against the centre of inertia once CentreOfInertia has run on it.
  std::vector<std::vector<double>> angle;
  // One machine's speed deviation at every sample, rad/s, into out.
  std::function<void(std::size_t machine, std::vector<double>& out)> speed;
  std::vector<std::string> lead_notes;  // what run this is, first among the notes
};

// The angles of run (absolute, degrees) turned into angles against the
// centre of inertia, as CentreOfInertiaAngles gives them for a file.
void CentreOfInertia(NetworkPageRun& run);

// The whole page.
std::string RenderNetworkPage(const std::string& name, const NetworkResultsReader& results);
// The page of a run whose angles are against the centre of inertia.
std::string RenderNetworkPage(const std::string& name, NetworkPageRun run);

}  // namespace kirvo

#endif  // KIRVO_PLOT_NETWORK_PAGE_H_
