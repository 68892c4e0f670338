/*
 * Builds the outages a network study runs, from three sources: the branches meeting at chosen
 * buses, a plain text list, and a MATPOWER chgtab table. The three readers start each outage from
 * Outage, which fills the faulted bus, then append matching entries to its two halves: shown
 * carries names for output, run carries the model indices to simulate. Since branches arrive after
 * that call, the readers set shown.isolates themselves, by counting connected parts with and
 * without the opened branches. Branches and buses are checked against the energized part; bad
 * input throws, with file and line where a file row is at fault.
 */
#include "study/network_contingencies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The words of a row: the runs of characters that are none of separators.
std::vector<std::string> WordsOf(std::string_view row, std::string_view separators) {
  std::vector<std::string> words;
  std::size_t p = row.find_first_not_of(separators);
  while (p != std::string_view::npos) {
    // The last word has no separator after it, so find_first_of gives npos; clamping to the row's
    // size keeps q valid for both the substr and the next search, which then ends the loop.
    const std::size_t q = std::min(row.find_first_of(separators, p), row.size());
    words.emplace_back(row.substr(p, q - p));
    p = row.find_first_not_of(separators, q);
  }
  return words;
}

// Connected parts of the energized buses through the closed branches.
int CountParts(const EnergizedPart& part, std::span<const int> opened) {
  // Union-find over the part's nodes: each node starts as its own part, and the count drops by one
  // per merge. Four nodes with closed branches 0-1 and 1-2 go from 4 to 2 parts, {0,1,2} and {3}.
  std::vector<int> root(static_cast<std::size_t>(part.node_count()));
  std::iota(root.begin(), root.end(), 0);
  // Follows parents to the root, pointing the nodes it visits at their grandparents on the way, so
  // that long chains shorten as they are used.
  const auto find = [&](int n) {
    while (root[n] != n) n = root[n] = root[root[n]];
    return n;
  };
  int parts = part.node_count();
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    // opened holds model branch indices, so it is compared with part.branches[k]; k itself is a
    // position in the part's arrays, whose branch_from and branch_to give node numbers.
    if (std::find(opened.begin(), opened.end(), part.branches[k]) != opened.end()) continue;
    const int a = find(part.branch_from[k]), b = find(part.branch_to[k]);
    // A branch whose ends already share a root closes a loop or runs parallel to another, and
    // joins nothing new.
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

// The model branches between the two buses of branch k, and k's place
// among them (1-based), in file order, either way round.
struct Circuit {
  int number = 1;
  int of = 1;
};

// Counts over the whole model, out-of-service branches included, unlike CircuitsBetween. With
// branches 3, 7 and 9 between the same two buses, k = 7 gives number 2 of 3: number follows the
// count until j passes k.
Circuit CircuitOf(const NetworkModel& model, int k) {
  const NetworkBranch& b = model.branches[k];
  Circuit c{0, 0};
  for (std::size_t j = 0; j < model.branches.size(); ++j) {
    const NetworkBranch& o = model.branches[j];
    if (!((o.from == b.from && o.to == b.to) || (o.from == b.to && o.to == b.from))) continue;
    ++c.of;
    if (static_cast<int>(j) <= k) c.number = c.of;
  }
  return c;
}

// "TO", or "TO:ID" where the two buses have parallel circuits.
Name CircuitEnd(const NetworkModel& model, int k, long to) {
  // The ID is added whenever the model has a parallel circuit, even one that is not energized, so
  // the label names the same branch whatever is in service.
  const Circuit c = CircuitOf(model, k);
  Name name;
  name.Assign(std::to_string(to) + (c.of > 1 ? ":" + CircuitId(model, k) : ""));
  return name;
}

// A circuit ID as a list writes it after ':', blanks and one pair of quotes
// dropped.
std::string ListedId(std::string_view text) {
  const auto trim = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  text = trim(text);
  // A lone quote is both front and back of its text, so the size test leaves it as it is. A quoted
  // ID is trimmed again inside the quotes: "' 1 '" becomes "1", while "''" becomes empty, which
  // the list reader rejects.
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
      text.back() == text.front()) {
    text = trim(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

// Starts an outage with its fault bus in both halves. isolates reflects just the branches passed
// in, so a caller that appends branches afterwards has to work it out again.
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

// Digits alone are accepted, so a sign, a blank or a trailing letter gives none. The limit of 15
// digits keeps the value within a 64-bit long, where strtol would otherwise clamp it silently.
std::optional<long> BusNumber(const std::string& word) {
  if (word.empty() || word.size() > 15) return std::nullopt;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::strtol(word.c_str(), nullptr, 10);
}

// A bus can exist in the model yet lie outside the energized part, where its bus_node is negative.
// The index is tested first because FindBus gives a negative one for an unknown number.
bool Energized(const NetworkModel& model, const EnergizedPart& part, long number) {
  const int bus = FindBus(model, number);
  return bus >= 0 && part.bus_node[bus] >= 0;
}

// Cuts the word before it is made printable, so that a malformed file cannot fill an error message
// with one endless word.
std::string Shown(const std::string& word) {
  return PrintableText(word.size() > 80 ? word.substr(0, 80) + "..." : word);
}

}  // namespace

// Compares with the count before the opening rather than with 1, since the energized part may
// already consist of several islands. With 2 to begin with, opening one of two parallel circuits
// leaves 2 (false); opening the sole link to a bus gives 3 (true).
bool SplitsEnergizedPart(const EnergizedPart& part, std::span<const int> opened) {
  return CountParts(part, opened) > CountParts(part, {});
}

std::vector<NetworkOutage> ListNetworkContingencies(const NetworkModel& model,
                                                    const EnergizedPart& part,
                                                    std::span<const long> buses, bool no_open) {
  std::vector<long> chosen(buses.begin(), buses.end());
  // The requested buses are all checked before any outage is built, so one bad number rejects the
  // request.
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
    for (int k : part.branches) {
      const NetworkBranch& br = model.branches[k];
      // 0 marks a branch that does not touch this bus. The next test also drops a branch with both
      // ends on it, which has no far end to name.
      const long other = br.from == bus ? br.to : (br.to == bus ? br.from : 0);
      if (other == 0 || other == bus) continue;
      NetworkOutage o = Outage(part, bus, {});
      o.shown.opened.emplace_back(NameOfBus(bus), CircuitEnd(model, k, other));
      o.run.open_branches.push_back(k);
      // Outage was given no branches, so isolates is still false until it is computed here.
      o.shown.isolates = SplitsEnergizedPart(part, o.run.open_branches);
      list.push_back(std::move(o));
    }
  }
  return list;
}

// A row is the faulted bus followed by the branches opened at the clearing, such as "5 5-7 7-9:2".
// A bus alone is a fault cleared without opening anything. The branches need not touch the faulted
// bus.
std::vector<NetworkOutage> ReadNetworkContingencyList(const NetworkModel& model,
                                                      const EnergizedPart& part,
                                                      const std::string& text,
                                                      const std::string& file_name) {
  std::vector<NetworkOutage> list;
  std::size_t start = 0;
  long line = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last row without a newline ends at the text's size; start then becomes size + 1, which
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const std::vector<std::string> words = WordsOf(row, " \t");
    // Skipped rows have already been counted, so errors name the line as an editor shows it. A '#'
    // starts a comment only as the row's first character after blanks.
    if (words.empty() || words[0][0] == '#') continue;
    const std::optional<long> bus = BusNumber(words[0]);
    if (!bus || !Energized(model, part, *bus)) {
      throw IoFailure::AtPosition(file_name, line, 0,
                                  "'" + Shown(words[0]) +
                                      "' no es el numero de una barra energizada de " + model.name);
    }
    NetworkOutage o = Outage(part, *bus, {});
    for (std::size_t w = 1; w < words.size(); ++w) {
      const std::string& word = words[w];
      const std::size_t dash = word.find('-');
      const std::size_t colon = word.find(':');
      const std::optional<long> from =
          dash == std::string::npos ? std::nullopt : BusNumber(word.substr(0, dash));
      // For "12-34:1" the dash is at 2 and the colon at 5, so the second bus is the 2 characters
      // from 3, "34". Without a colon the count is npos and the rest of the word is taken.
      const std::optional<long> to =
          dash == std::string::npos
              ? std::nullopt
              : BusNumber(word.substr(dash + 1, colon == std::string::npos ? colon
                                                                           : colon - dash - 1));
      const std::string id = colon == std::string::npos ? std::string()
                                                        : ListedId(word.substr(colon + 1));
      // "5-7:" is refused rather than read as "5-7", which would open all the parallel circuits
      // instead of one.
      if (!from || !to || (colon != std::string::npos && id.empty())) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "'" + Shown(word) + "' no es una rama DESDE-HASTA o DESDE-HASTA:ID");
      }
      const long f = from.value_or(0), t = to.value_or(0);
      // Without an ID, every energized circuit between the two buses opens, yet the outage shows
      // them as a single entry. With one, the circuits whose ID differs are dropped, and an ID
      // that matches none is an error.
      std::vector<int> circuits = CircuitsBetween(model, part, f, t);
      if (!id.empty()) {
        std::erase_if(circuits, [&](int k) { return CircuitId(model, k) != id; });
      }
      if (circuits.empty()) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "no hay rama en servicio " +
                                        std::string(!id.empty() ? "con ese circuito " : "") +
                                        "entre las barras " + std::to_string(f) + " y " +
                                        std::to_string(t) + " en " + model.name);
      }
      Name end;
      end.Assign(std::to_string(t) + (id.empty() ? "" : ":" + id));
      o.shown.opened.emplace_back(NameOfBus(f), end);
      o.run.open_branches.insert(o.run.open_branches.end(), circuits.begin(), circuits.end());
    }
    // Judged on the row's branches together: two lines that each leave the network whole can split
    // it when both open.
    o.shown.isolates =
        !o.run.open_branches.empty() && SplitsEnergizedPart(part, o.run.open_branches);
    list.push_back(std::move(o));
  }
  return list;
}

}  // namespace kirvo

namespace kirvo {
namespace {

// MATPOWER's names of the change table's codes.
struct TableCode {
  const char* name;
  double value;
};
// CT_TGEN and CT_REP share the value 1, so a code means something only by its column; the reader
// tests the numbers, and a table written with plain numbers reads the same.
constexpr TableCode kTableCodes[] = {
    {"CT_TGEN", 1},   {"CT_TBRCH", 2}, {"CT_REP", 1},
    {"BR_STATUS", 11}, {"GEN_STATUS", 8},
};

std::optional<double> TableNumber(const std::string& word) {
  for (const TableCode& c : kTableCodes) {
    if (word == c.name) return c.value;
  }
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // strtod must consume the whole word, so "5x" is refused. The empty word needs its own test:
  // there end equals the start, which is also the word's end.
  if (word.empty() || end != word.c_str() + word.size()) return std::nullopt;
  return v;
}

}  // namespace

// Collects the table's rows into labelled outages first, then expands each into one contingency
// per bus its elements touch. machine_names runs parallel to part.generators. skipped returns the
// number of labels groups dropped because an element is not energized.
std::vector<NetworkOutage> ReadContingencyTable(const NetworkModel& model,
                                                const EnergizedPart& part,
                                                const std::vector<std::string>& machine_names,
                                                const std::string& text,
                                                const std::string& file_name, int& skipped) {
  skipped = 0;
  // label -> its branches and generators (model indices), in file order.
  struct TableOutage {
    double label;
    std::vector<int> branches, generators;
    bool out_of_service = false;
  };
  std::vector<TableOutage> outages;
  bool inside = false, seen = false;
  long line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    start = end + 1;
    ++line;
    // Comments go before the search for chgtab, so a commented-out table does not start the
    // reading.
    if (const std::size_t comment = row.find('%'); comment != std::string::npos) row.resize(comment);
    if (!inside) {
      const std::size_t at = row.find("chgtab");
      if (at != std::string::npos && row.find('[', at) != std::string::npos &&
          row.find('=', at) != std::string::npos) {
        inside = seen = true;
        // Keeps what follows the bracket, so a first row written on the same line as "chgtab = ["
        // is read too.
        row = row.substr(row.find('[', at) + 1);
      } else {
        continue;
      }
    }
    // The row is cut at the bracket but still read, since the last row may share its line; the
    // loop ends after it.
    const std::size_t close = row.find(']');
    if (close != std::string::npos) row.resize(close);
    const std::vector<std::string> words = WordsOf(row, " ;,\t\r");
    if (!words.empty()) {
      if (words.size() != 7) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "una fila de chgtab tiene 7 columnas (label prob table row "
                                    "col chgtype newval), esta tiene " +
                                        std::to_string(words.size()));
      }
      double v[7];
      for (int k = 0; k < 7; ++k) {
        const std::optional<double> n = TableNumber(words[k]);
        if (!n) {
          throw IoFailure::AtPosition(file_name, line, 0,
                                      "'" + Shown(words[k]) + "' no es un numero ni un codigo de "
                                      "chgtab (CT_TBRCH, CT_TGEN, BR_STATUS, GEN_STATUS, CT_REP)");
        }
        v[k] = *n;
      }
      // Columns count from 0: v[2] is the table, v[3] the row, v[4] the column, v[5] the change
      // type, v[6] the new value. "1 0.01 CT_TBRCH 5 BR_STATUS CT_REP 0" reads as 1, 0.01, 2, 5,
      // 11, 1, 0: branch row 5 set out of service. The probability v[1] has to be a number but
      // does not affect the outage.
      const bool branch = v[2] == 2 && v[4] == 11;
      const bool generator = v[2] == 1 && v[4] == 8;
      if (!(branch || generator) || v[5] != 1 || v[6] != 0) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    "solo se leen salidas de ramas (CT_TBRCH BR_STATUS) y de "
                                    "generadores (CT_TGEN GEN_STATUS) con CT_REP 0");
      }
      const std::size_t count = branch ? model.branches.size() : model.generators.size();
      // Written as a negated conjunction so that a NaN, which strtod accepts, is refused as well.
      // The range is checked before the cast to int, and the table's 1-based row 5 becomes index
      // 4.
      if (!(v[3] >= 1 && v[3] <= static_cast<double>(count) && v[3] == std::floor(v[3]))) {
        throw IoFailure::AtPosition(file_name, line, 0,
                                    std::string("la fila ") + words[3] + " no es " +
                                        (branch ? "una rama" : "un generador") + " de " +
                                        model.name);
      }
      const int index = static_cast<int>(v[3]) - 1;
      // Rows join an outage only while their label repeats without a break: labels 1, 1, 2, 1 make
      // three outages.
      if (outages.empty() || outages.back().label != v[0]) outages.push_back({v[0], {}, {}});
      TableOutage& o = outages.back();
      const std::vector<int>& energized = branch ? part.branches : part.generators;
      // One element out of the energized part marks the whole outage, which is later skipped
      // rather than run with the elements that remain.
      if (std::find(energized.begin(), energized.end(), index) == energized.end()) {
        o.out_of_service = true;
      } else {
        (branch ? o.branches : o.generators).push_back(index);
      }
    }
    if (close != std::string::npos) break;
  }
  if (!seen) {
    throw IoFailure::AtPosition(file_name, 0, 0, "no tiene una tabla chgtab = [ ... ]");
  }
  std::vector<NetworkOutage> list;
  for (const TableOutage& o : outages) {
    if (o.out_of_service) {
      ++skipped;
      continue;
    }
    std::vector<long> buses;
    auto add = [&](long bus) {
      if (std::find(buses.begin(), buses.end(), bus) == buses.end()) buses.push_back(bus);
    };
    for (int b : o.branches) {
      add(model.branches[b].from);
      add(model.branches[b].to);
    }
    for (int g : o.generators) add(model.generators[g].bus);
    for (long bus : buses) {
      NetworkOutage n = Outage(part, bus, {});
      for (int b : o.branches) {
        n.shown.opened.emplace_back(NameOfBus(model.branches[b].from),
                                    CircuitEnd(model, b, model.branches[b].to));
      }
      n.run.open_branches = o.branches;
      n.run.trip_generators = o.generators;
      for (int g : o.generators) {
        // The position in part.generators, not the model index, selects the machine's name. The
        // search finds g because an outage with a generator outside that list was skipped above.
        const auto k = std::find(part.generators.begin(), part.generators.end(), g) -
                       part.generators.begin();
        Name machine, trip;
        machine.Assign(machine_names.at(static_cast<std::size_t>(k)));
        trip.Assign("disparo");
        n.shown.opened.emplace_back(machine, trip);
      }
      // Tripping a generator removes no connection, so only the branches decide this.
      n.shown.isolates = !o.branches.empty() && SplitsEnergizedPart(part, o.branches);
      list.push_back(std::move(n));
    }
  }
  return list;
}

}  // namespace kirvo
