/*
 * Builds the faults that a screening tries and turns each into a runnable case. Contingencies come
 * either from the outline, one per distinct bus pair linked to a bus, or from the lines of a list
 * file; both paths pass their openings through SplitsNetwork to mark those that cut the network
 * apart. ContingencyCase then copies the user's case and replaces its events with the fault, its
 * extinction and the openings. Links are matched by their two bus names in either direction
 * throughout.
 */
#include "study/contingencies.h"

#include <algorithm>
#include <sstream>

#include "casedata/bus_word.h"
#include "casedata/case_layout.h"
#include "casedata/case_writer.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

std::string Trimmed(const Name& name) { return std::string(name.trimmed()); }

// A link has no direction here: A-B and B-A are the same pair.
bool SamePair(const std::pair<Name, Name>& a, const Name& from, const Name& to) {
  return (a.first == from && a.second == to) || (a.first == to && a.second == from);
}

bool AtBus(const CaseOutline::Link& l, const Name& bus) { return l.from == bus || l.to == bus; }

// An event of a contingency, its times as an F8.4 field holds them, both
// intervals 9999 (the trials write nothing).
CaseEvent ContingencyEvent(double start, double step, std::string word, const Name* bus1 = nullptr,
                           const Name* bus2 = nullptr) {
  CaseEvent e;
  e.start = AsWrittenWith(start, kEventTimeFormat, 4);
  e.step = AsWrittenWith(step, kEventTimeFormat, 4);
  e.report_interval = 9999;
  e.file_interval = 9999;
  e.word = std::move(word);
  // A null bus leaves the event's bus field as CaseEvent creates it.
  if (bus1 != nullptr) e.bus1 = Trimmed(*bus1);
  if (bus2 != nullptr) e.bus2 = Trimmed(*bus2);
  return e;
}

Name AsName(const std::string& text) {
  Name name;
  name.Assign(text);
  return name;
}

bool IsBus(const CaseOutline& o, const Name& name) {
  return std::find(o.buses.begin(), o.buses.end(), name) != o.buses.end();
}

bool HasLink(const CaseOutline& o, const Name& from, const Name& to) {
  return std::any_of(o.links.begin(), o.links.end(), [&](const CaseOutline::Link& l) {
    return (l.from == from && l.to == to) || (l.from == to && l.to == from);
  });
}

}  // namespace

std::string LinkLabel(const std::pair<Name, Name>& link) {
  return Trimmed(link.first) + "-" + Trimmed(link.second);
}

std::string OpenedLabel(const Contingency& c) {
  if (c.opened.empty()) return "-";
  std::string label;
  // Two opened links give "A-B; C-D": the separator is added only once the label has text.
  for (const auto& link : c.opened) label += (label.empty() ? "" : "; ") + LinkLabel(link);
  return label;
}

bool SplitsNetwork(const CaseOutline& o, const std::vector<std::pair<Name, Name>>& opened) {
  // Each opening takes the last closed link of its two names, as the event does.
  std::vector<bool> open(o.links.size(), false);
  for (const auto& pair : opened) {
    // Searches from the last link down. With parallel links at positions 3 and 5, the first
    // opening of that pair takes 5, a second takes 3, and a third finds nothing left and changes
    // nothing.
    for (std::size_t l = o.links.size(); l-- > 0;) {
      if (!open[l] && SamePair(pair, o.links[l].from, o.links[l].to)) {
        open[l] = true;
        break;
      }
    }
  }
  // Nodes are numbered from 1, so slot 0 is unused.
  std::vector<std::vector<int>> next(static_cast<std::size_t>(o.nodes) + 1);
  auto tie = [&](int a, int b) {
    next[a].push_back(b);
    next[b].push_back(a);
  };
  for (std::size_t l = 0; l < o.links.size(); ++l) {
    if (!open[l]) tie(o.links[l].from_node, o.links[l].to_node);
  }
  // Machines are nodes too, joined to their buses by ties that no opening removes.
  for (const auto& [machine, bus] : o.machine_ties) tie(machine, bus);
  std::vector<bool> seen(next.size(), false);
  // Walks the remaining graph from node 1, marking a node when it is pushed so that it is counted
  // once. Any node not reached means the network is split, whichever side node 1 is on.
  std::vector<int> stack{1};
  seen[1] = true;
  int reached = 1;
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    for (int other : next[node]) {
      if (!seen[other]) {
        seen[other] = true;
        ++reached;
        stack.push_back(other);
      }
    }
  }
  return reached < o.nodes;
}

std::vector<Contingency> ListContingencies(const CaseOutline& o, const ContingencyChoice& choice) {
  // Each bus by its name, or by its number among the bus records.
  std::vector<Name> chosen = choice.buses;
  for (Name& bus : chosen) {
    // A name wins over a number: the number lookup is tried only when no bus has this text as its
    // name.
    if (IsBus(o, bus)) continue;
    const std::string named = BusNamedBy(o.description, Trimmed(bus));
    if (named.empty()) throw UsageError("el caso no tiene la barra " + Trimmed(bus));
    bus.Assign(named);
  }
  const std::vector<Name>& buses = chosen.empty() ? o.buses : chosen;
  std::vector<Contingency> list;
  for (const Name& bus : buses) {
    std::vector<std::pair<Name, Name>> pairs;
    for (const CaseOutline::Link& l : o.links) {
      if (!AtBus(l, bus)) continue;
      // Parallel links collapse into one pair even when their records name the buses in opposite
      // order.
      const bool known = std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
        return SamePair(p, l.from, l.to);
      });
      if (!known) pairs.emplace_back(l.from, l.to);
    }
    for (const auto& pair : pairs) {
      Contingency c;
      c.fault_bus = bus;
      c.opened = {pair};
      c.isolates = SplitsNetwork(o, c.opened);
      list.push_back(c);
    }
    if (choice.no_open) {
      // Nothing is opened, so isolates keeps its default of false.
      Contingency c;
      c.fault_bus = bus;
      list.push_back(c);
    }
  }
  return list;
}

// A word of a list file as a message shows it: at most kEchoedLength
// bytes (never half a UTF-8 character), then "...".
std::string Echoed(const std::string& word) {
  constexpr std::size_t kEchoedLength = 80;
  if (word.size() <= kEchoedLength) return word;
  // If byte 80 continues a character, the cut moves back to that character's first byte: a
  // two-byte character at bytes 79 and 80 is dropped whole, leaving 79 bytes.
  std::size_t cut = kEchoedLength;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return word.substr(0, cut) + "...";
}

std::vector<Contingency> ReadContingencyList(const CaseOutline& o, const std::string& text,
                                             const std::string& file_name) {
  std::vector<Contingency> list;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF line ending, which would otherwise make a blank
    // line non-empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    // It throws, so the code after a call may assume the check passed. The line number counts
    // skipped lines too.
    auto fail = [&](const std::string& why) {
      throw IoFailure::AtLine(FileLabel(file_name), number, why);
    };
    Contingency c;
    // The length is tested first, so a word over 8 bytes is not turned into a Name.
    if (word.size() > 8 || !IsBus(o, AsName(word))) fail("el caso no tiene la barra " + Echoed(word));
    c.fault_bus = AsName(word);
    while (words >> word) {
      // A bus name may hold '-': the split whose two sides are buses with a link.
      bool found = false;
      // Tries each dash from the left and takes the first split that is a link: "A-B-C" is tried
      // as A with B-C, then as A-B with C. Empty or overlong sides are passed over.
      for (std::size_t dash = word.find('-'); dash != std::string::npos && !found;
           dash = word.find('-', dash + 1)) {
        const std::string from = word.substr(0, dash), to = word.substr(dash + 1);
        if (from.empty() || to.empty() || from.size() > 8 || to.size() > 8) continue;
        if (HasLink(o, AsName(from), AsName(to))) {
          c.opened.emplace_back(AsName(from), AsName(to));
          found = true;
        }
      }
      if (!found) fail("el caso no tiene un enlace " + Echoed(word) + " (se escribe DESDE-HASTA)");
    }
    // Checked once the whole line is read, so an unknown link on the line is reported ahead of too
    // many links.
    if (static_cast<int>(c.opened.size()) > kMaxOpenedLinks) {
      fail("a lo sumo " + std::to_string(kMaxOpenedLinks) + " enlaces por contingencia");
    }
    c.isolates = SplitsNetwork(o, c.opened);
    list.push_back(c);
  }
  return list;
}

CaseDescription ContingencyCase(const CaseOutline& o, const Contingency& c,
                                const ScreenTimes& t) {
  // Works on a copy, so one outline can serve many contingencies. The events go in time order,
  // with the extinction ahead of the openings that share its instant.
  CaseDescription d = o.description;
  d.events.clear();
  d.events.push_back(ContingencyEvent(t.start, t.step, "CN"));
  d.events.push_back(ContingencyEvent(t.fault_time, t.step, "F3", &c.fault_bus));
  d.events.push_back(ContingencyEvent(t.fault_time, t.step, "EF", &c.fault_bus));
  for (const auto& [from, to] : c.opened) {
    d.events.push_back(ContingencyEvent(t.fault_time, t.step, "AE", &from, &to));
  }
  // The closing event sets only its time and word; its other fields stay as CaseEvent creates
  // them.
  CaseEvent closing;
  closing.start = AsWrittenWith(t.end, kEventTimeFormat, 4);
  closing.word = "FS";
  d.events.push_back(closing);
  return d;
}

}  // namespace kirvo
