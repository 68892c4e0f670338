// What `kirvo run NETWORK` puts in its results file NAME.h5
// (sparse/network_results.h): NAME is the network file's stem in the
// working folder, or the --output name (a trailing ".h5" dropped); the
// machines' names and inertias on the system base, the buses of
// --save-buses, one sample every --save-every steps (by default the steps
// of 10 ms of simulated time, at least one), the events as planned, and at
// the end the model's choices and the verdict as the root's attributes.
#ifndef KIRVO_FRONTEND_NETWORK_RESULTS_FILE_H_
#define KIRVO_FRONTEND_NETWORK_RESULTS_FILE_H_

#include <string>
#include <vector>

#include "frontend/network_setup.h"
#include "frontend/network_summary.h"
#include "sparse/network_results_writer.h"

namespace kirvo {

// The samples' spacing when --save-every is not given: the steps of 10 ms.
long DefaultSaveEvery(double step);

// The path of the results file: NAME.h5.
std::string NetworkResultsPath(const NetworkRunOptions& options);

// The file's plan.  Throws UsageError for a bus of --save-buses that the
// network does not have energized, naming the option, the value and the
// network file.
NetworkResultsPlan PlanNetworkResults(const NetworkRunOptions& options,
                                      const PlannedNetworkStudy& plan);

// The root's attributes of a finished run; summary_json is the run's JSON
// summary.
std::vector<NetworkAttribute> NetworkResultAttributes(const NetworkReport& report,
                                                      const std::string& summary_json);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_RESULTS_FILE_H_
