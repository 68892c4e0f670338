/*
 * Turns the options and the planned study into the plan of the run's .h5 file, and the finished
 * report into the attributes of its root. PlanNetworkResults comes before the study: it settles
 * the path, the inertias on the system base, the buses to record and the sample spacing, and
 * throws for a bus that cannot be recorded before a step is taken. NetworkResultAttributes comes
 * after it, since it needs the load flow's start, the step count and the verdict.
 */
#include "frontend/network_results_file.h"

#include <cmath>
#include <filesystem>

#include "units/study_units.h"

namespace kirvo {

// A step of 0.001 s gives 10 and one of 0.003 s gives 3 (3.33 rounded). A step of 0.05 s rounds to
// 0 and becomes 1, because PlanNetworkResults divides by the spacing.
long DefaultSaveEvery(double step) {
  const double steps = std::round(0.01 / step);
  return steps >= 1.0 ? static_cast<long>(steps) : 1;
}

// A network "grids/case39.m" gives the name "case39", without its folder, while a folder in
// --output is kept. The suffix is cut just from names longer than three characters, so the cut
// cannot leave an empty name.
std::string NetworkResultsPath(const NetworkRunOptions& o) {
  std::string name = o.output;
  if (name.empty()) name = std::filesystem::path(o.network_path).stem().string();
  const std::size_t n = name.size();
  if (n > 3 && name.compare(n - 3, 3, ".h5") == 0) name.resize(n - 3);
  return NetworkResultsFileOf(name);
}

namespace {

// The node of an energized bus of --save-buses.
int SavedNode(const PlannedNetworkStudy& p, long number, const std::string& file) {
  const std::string option = "--save-buses " + std::to_string(number);
  const int bus = FindBus(p.model, number);
  if (bus < 0) throw UsageError(option + ": no hay barra con ese numero en " + file);
  // FindBus gives an index into the model; the engine numbers just the energized buses, and
  // bus_node is negative for the others.
  const int node = p.part.bus_node[bus];
  if (node < 0) throw UsageError(option + ": la barra no esta energizada en " + file);
  return node;
}

}  // namespace

NetworkResultsPlan PlanNetworkResults(const NetworkRunOptions& o, const PlannedNetworkStudy& p) {
  NetworkResultsPlan r;
  r.path = NetworkResultsPath(o);
  r.machine_names = p.machine_names;
  for (const MachineConstants& c : p.constants) {
    // H is given on the machine's own rating; the ratio moves it to the system base. H = 5 s on
    // 200 MVA with a 100 MVA base becomes 10 s.
    r.inertia.push_back(c.h * c.rating_mva / p.model.base_mva);
  }
  r.trip_time = p.trip_time;
  if (o.save_all_buses) {
    for (int node = 0; node < p.part.node_count(); ++node) {
      r.bus_numbers.push_back(p.model.buses[p.part.node_bus[node]].number);
      r.bus_nodes.push_back(node);
    }
  }
  for (long number : o.save_buses) {
    r.bus_numbers.push_back(number);
    r.bus_nodes.push_back(SavedNode(p, number, o.network_path));
  }
  r.save_every = o.save_every > 0 ? o.save_every : DefaultSaveEvery(p.study.step);
  // Every save_every-th step, each event's instant, the start and the end.
  const double steps = std::ceil(p.study.end / p.study.step);
  // With end 3 s, step 0.001 s, spacing 10 and two events: 3000 / 10 + 2 + 2 = 304.
  r.samples_hint = static_cast<long>(steps / r.save_every) + static_cast<long>(p.events.size()) + 2;
  for (const PlannedEvent& e : p.events) {
    r.event_times.push_back(e.event.time);
    r.events.push_back({e.event.time, e.kind, e.description});
  }
  return r;
}

std::vector<NetworkAttribute> NetworkResultAttributes(const NetworkReport& r,
                                                      const std::string& summary_json) {
  const PlannedNetworkStudy& p = r.plan;
  const char* source = p.source == MachineSource::kTable  ? "table"
                       : p.source == MachineSource::kDyr ? "dyr"
                                                         : "typical";
  const bool relative = r.options.criterion == VerdictCriterion::kRelative;
  return {
      {kAttributeNetwork, r.options.network_path},
      {kAttributeNetworkFormat, std::string(p.format == NetworkFormat::kPsse ? "psse" : "matpower")},
      {kAttributeFrequency, p.study.frequency},
      {kAttributeStep, p.study.step},
      {kAttributeEnd, p.study.end},
      {kAttributeMachineSource, std::string(source)},
      {kAttributeLoadFlowStart, std::string(r.run.flow.start == VoltageStart::kStoredPoint
                                                ? "stored_point"
                                                : "setpoints")},
      {kAttributeCriterion, std::string(relative ? "relative" : "absolute")},
      {kAttributeThreshold, r.verdict.threshold},
      {kAttributeVerdict, std::string(r.verdict.stable ? "ESTABLE" : "PIERDE SINCRONISMO")},
      {kAttributeStable, static_cast<long>(r.verdict.stable ? 1 : 0)},
      {kAttributeStepsTaken, r.steps},
      {kAttributeSummary, summary_json},
  };
}

}  // namespace kirvo
