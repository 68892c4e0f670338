// The results file of a network run, NAME.h5 (HDF5): the one description
// of its layout, shared by its writer (network_results_writer.h) and its
// reader (network_results_reader.h).
//
//   /time_s                 [samples]            s
//   /steps                  [samples]            integration steps before the sample
//   /machines/name          [machines]           fixed-length text ("G30", "G2:2")
//   /machines/inertia_s     [machines]           H on the system base, s (for the
//                                                centre of inertia)
//   /machines/trip_time_s   [machines]           when the machine left the network, s;
//                                                past end_s for one that stayed
//   /machines/angle_deg     [samples][machines]  rotor angle delta, degrees
//   /machines/speed_rad_s   [samples][machines]  speed deviation omega, rad/s
//   /machines/pe_pu         [samples][machines]  electrical power, pu on the system base
//   /machines/pm_pu         [samples][machines]  mechanical power, pu on the system base
//   /buses/number           [buses]              the saved buses' numbers
//   /buses/vm_pu            [samples][buses]     voltage magnitude, pu
//   /buses/va_deg           [samples][buses]     voltage angle, degrees
//   /events/time_s          [events]             s
//   /events/kind            [events]             "fault", "clear_fault", "open_branch",
//                                                "close_branch", "trip_generator"
//   /events/description     [events]             the event in Spanish, as the summary says it
//
// The root's attributes say what was studied and how it ended: the format
// and its version, the network file and its format, frequency, step, end,
// how many steps apart the samples are, the machines' source, the load
// flow's start, the criterion, threshold and verdict, the number of steps
// and the run's JSON summary (the same object as `kirvo run --json`).
// The buses group is always there; vm_pu and va_deg only when buses were
// saved (number has then one or more).
//
// The sampled datasets are chunked along the samples and grow as the run
// goes; nothing is compressed (a reader may then bound what it reads by
// the file's own size).  No object carries a time stamp, so the same run
// gives the same bytes.  A complete file has every dataset above with
// matching sizes and the format attribute; the writer renames the file to
// its name only then.
#ifndef KIRVO_SPARSE_NETWORK_RESULTS_H_
#define KIRVO_SPARSE_NETWORK_RESULTS_H_

#include <string>
#include <variant>
#include <vector>

namespace kirvo {

// The results file of the run named name.
inline std::string NetworkResultsFileOf(const std::string& name) { return name + ".h5"; }

inline constexpr const char* kNetworkResultsFormat = "kirvo network results";
inline constexpr long kNetworkResultsVersion = 1;

inline constexpr const char* kResultsTime = "time_s";
inline constexpr const char* kResultsSteps = "steps";
inline constexpr const char* kResultsMachines = "machines";
inline constexpr const char* kResultsMachineName = "name";
inline constexpr const char* kResultsInertia = "inertia_s";
inline constexpr const char* kResultsTripTime = "trip_time_s";
inline constexpr const char* kResultsBuses = "buses";
inline constexpr const char* kResultsBusNumber = "number";
inline constexpr const char* kResultsEvents = "events";
inline constexpr const char* kResultsEventTime = "time_s";
inline constexpr const char* kResultsEventKind = "kind";
inline constexpr const char* kResultsEventText = "description";

// The sampled quantities, each a [samples][items] dataset of its group.
enum class NetworkQuantity { kAngle, kSpeed, kElectricalPower, kMechanicalPower, kBusMagnitude,
                             kBusAngle };
inline constexpr int kNetworkQuantities = 6;

struct NetworkQuantityName {
  NetworkQuantity quantity;
  const char* group;    // kResultsMachines or kResultsBuses
  const char* dataset;  // within it
};

inline constexpr NetworkQuantityName kNetworkQuantityNames[kNetworkQuantities] = {
    {NetworkQuantity::kAngle, kResultsMachines, "angle_deg"},
    {NetworkQuantity::kSpeed, kResultsMachines, "speed_rad_s"},
    {NetworkQuantity::kElectricalPower, kResultsMachines, "pe_pu"},
    {NetworkQuantity::kMechanicalPower, kResultsMachines, "pm_pu"},
    {NetworkQuantity::kBusMagnitude, kResultsBuses, "vm_pu"},
    {NetworkQuantity::kBusAngle, kResultsBuses, "va_deg"},
};

inline bool IsBusQuantity(NetworkQuantity q) {
  return q == NetworkQuantity::kBusMagnitude || q == NetworkQuantity::kBusAngle;
}

// The root's attributes.
inline constexpr const char* kAttributeFormat = "format";
inline constexpr const char* kAttributeVersion = "format_version";
inline constexpr const char* kAttributeNetwork = "network";
inline constexpr const char* kAttributeNetworkFormat = "network_format";
inline constexpr const char* kAttributeFrequency = "frequency_hz";
inline constexpr const char* kAttributeStep = "step_s";
inline constexpr const char* kAttributeEnd = "end_s";
inline constexpr const char* kAttributeSaveEvery = "save_every_steps";
inline constexpr const char* kAttributeMachineSource = "machine_source";
inline constexpr const char* kAttributeLoadFlowStart = "load_flow_start";
inline constexpr const char* kAttributeCriterion = "criterion";
inline constexpr const char* kAttributeThreshold = "threshold_deg";
inline constexpr const char* kAttributeVerdict = "verdict";
inline constexpr const char* kAttributeStable = "stable";
inline constexpr const char* kAttributeStepsTaken = "steps_taken";
inline constexpr const char* kAttributeSummary = "summary_json";

// One attribute of the root: a text, a whole number or a real number.
struct NetworkAttribute {
  std::string name;
  std::variant<std::string, long, double> value;
};

// One event of the run as the file keeps it.
struct NetworkResultEvent {
  double time = 0.0;
  std::string kind;
  std::string description;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_NETWORK_RESULTS_H_
