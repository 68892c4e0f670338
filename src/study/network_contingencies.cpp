#include "study/network_contingencies.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// Connected parts of the energized buses through the closed branches.
int CountParts(const EnergizedPart& part, std::span<const int> opened) {
  std::vector<int> root(static_cast<std::size_t>(part.node_count()));
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](int n) {
    while (root[n] != n) n = root[n] = root[root[n]];
    return n;
  };
  int parts = part.node_count();
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    if (std::find(opened.begin(), opened.end(), part.branches[k]) != opened.end()) continue;
    const int a = find(part.branch_from[k]), b = find(part.branch_to[k]);
    if (a != b) {
      root[a] = b;
      --parts;
    }
  }
  return parts;
}

Name NameOfBus(long number) {
  Name name;
  name.Assign(std::to_string(number));
  return name;
}

// The energized branches between two buses, either way round, file order.
std::vector<int> CircuitsBetween(const NetworkModel& model, const EnergizedPart& part, long a,
                                 long b) {
  std::vector<int> circuits;
  for (int k : part.branches) {
    const NetworkBranch& br = model.branches[k];
    if ((br.from == a && br.to == b) || (br.from == b && br.to == a)) circuits.push_back(k);
  }
  return circuits;
}

NetworkOutage Outage(const EnergizedPart& part, long bus,
                     const std::vector<std::pair<long, std::vector<int>>>& opened) {
  NetworkOutage o;
  o.shown.fault_bus = NameOfBus(bus);
  o.run.fault_bus = bus;
  for (const auto& [other, circuits] : opened) {
    o.shown.opened.emplace_back(NameOfBus(bus), NameOfBus(other));
    o.run.open_branches.insert(o.run.open_branches.end(), circuits.begin(), circuits.end());
  }
  o.shown.isolates = !o.run.open_branches.empty() && SplitsEnergizedPart(part, o.run.open_branches);
  return o;
}

std::optional<long> BusNumber(const std::string& word) {
  if (word.empty() || word.size() > 15) return std::nullopt;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::strtol(word.c_str(), nullptr, 10);
}

bool Energized(const NetworkModel& model, const EnergizedPart& part, long number) {
  const int bus = FindBus(model, number);
  return bus >= 0 && part.bus_node[bus] >= 0;
}

std::string Shown(const std::string& word) {
  return PrintableText(word.size() > 80 ? word.substr(0, 80) + "..." : word);
}

}  // namespace

bool SplitsEnergizedPart(const EnergizedPart& part, std::span<const int> opened) {
  return CountParts(part, opened) > CountParts(part, {});
}

std::vector<NetworkOutage> ListNetworkContingencies(const NetworkModel& model,
                                                    const EnergizedPart& part,
                                                    std::span<const long> buses, bool no_open) {
  std::vector<long> chosen(buses.begin(), buses.end());
  for (long number : chosen) {
    if (!Energized(model, part, number)) {
      throw UsageError("--bus " + std::to_string(number) +
                       ": no hay una barra energizada con ese numero en " + model.name);
    }
  }
  if (chosen.empty()) {
    for (int bus : part.node_bus) chosen.push_back(model.buses[bus].number);
  }
  std::vector<NetworkOutage> list;
  for (long bus : chosen) {
    if (no_open) {
      list.push_back(Outage(part, bus, {}));
      continue;
    }
    std::vector<long> neighbours;
    for (int k : part.branches) {
      const NetworkBranch& br = model.branches[k];
      const long other = br.from == bus ? br.to : (br.to == bus ? br.from : 0);
      if (other == 0 || other == bus) continue;
      if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end()) {
        neighbours.push_back(other);
      }
    }
    for (long other : neighbours) {
      list.push_back(Outage(part, bus, {{other, CircuitsBetween(model, part, bus, other)}}));
    }
  }
  return list;
}

std::vector<NetworkOutage> ReadNetworkContingencyList(const NetworkModel& model,
                                                      const EnergizedPart& part,
                                                      const std::string& text,
                                                      const std::string& file_name) {
  std::vector<NetworkOutage> list;
  std::size_t start = 0;
  long line = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    std::vector<std::string> words;
    std::size_t p = 0;
    while (p < row.size()) {
      while (p < row.size() && (row[p] == ' ' || row[p] == '\t')) ++p;
      std::size_t q = p;
      while (q < row.size() && row[q] != ' ' && row[q] != '\t') ++q;
      if (q > p) words.push_back(row.substr(p, q - p));
      p = q;
    }
    if (words.empty() || words[0][0] == '#') continue;
    const std::optional<long> bus = BusNumber(words[0]);
    if (!bus || !Energized(model, part, *bus)) {
      throw IoFailure::AtPosition(file_name, line, 0,
                                  "'" + Shown(words[0]) +
                                      "' no es el numero de una barra energizada de " + model.name);
    }
    NetworkOutage o = Outage(part, *bus, {});
    for (std::size_t w = 1; w < words.size(); ++w) {
      const std::size_t dash = words[w].find('-');
      const std::optional<long> from =
          dash == std::string::npos ? std::nullopt : BusNumber(words[w].substr(0, dash));
      const std::optional<long> to =
          dash == std::string::npos ? std::nullopt : BusNumber(words[w].substr(dash + 1));
      if (!from || !to) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "'" + Shown(words[w]) + "' no es una rama DESDE-HASTA");
      }
      const std::vector<int> circuits = CircuitsBetween(model, part, *from, *to);
      if (circuits.empty()) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "no hay rama en servicio entre las barras " +
                                        std::to_string(*from) + " y " + std::to_string(*to) +
                                        " en " + model.name);
      }
      o.shown.opened.emplace_back(NameOfBus(*from), NameOfBus(*to));
      o.run.open_branches.insert(o.run.open_branches.end(), circuits.begin(), circuits.end());
    }
    o.shown.isolates =
        !o.run.open_branches.empty() && SplitsEnergizedPart(part, o.run.open_branches);
    list.push_back(std::move(o));
  }
  return list;
}

}  // namespace kirvo
