#include "frontend/screen_table.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "frontend/clearing_report.h"
#include "recordio/printable_text.h"

namespace kirvo {
namespace {

// Monotony is assumed by bisection; the table says so.
constexpr const char* kMonotonyUnchecked =
    "monotonia: no verificada (--scan prueba todas las duraciones de cada contingencia)";

// The words of text on lines of at most width columns, the first after
// first, the others after indent; a word longer than a line is cut.
std::string Wrapped(std::string_view text, std::size_t width, const std::string& first,
                    const std::string& indent) {
  std::string out, line = first;
  bool empty = true;  // no word on line yet
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      const std::size_t used = line.size() + (empty ? 0 : 1);
      // A prefix as wide as the line still takes one character a line.
      const std::size_t room = used < width ? width - used : (empty ? 1 : 0);
      if (word.size() <= room) {
        line += (empty ? "" : " ") + std::string(word);
        empty = false;
        break;
      }
      if (!empty) {
        out += line + "\n";
        line = indent;
        empty = true;
        continue;
      }
      // A word wider than a whole line.
      line += std::string(word.substr(0, room));
      word.remove_prefix(room);
      out += line + "\n";
      line = indent;
    }
  }
  if (!empty) out += line + "\n";
  return out;
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The cells of one row.
enum Column { kRank, kBus, kOpened, kCritical, kUnstable, kEnergy, kSeparation, kBetween, kNotes,
              kColumnCount };

constexpr const char* kHeads[kColumnCount] = {"N",      "BARRA",  "ABRE",  "CRITICA", "INEST.",
                                              "ENERGIA", "SEPAR.", "ENTRE", "NOTAS"};
constexpr bool kRight[kColumnCount] = {true, false, false, true, true, true, true, false, false};
// The columns cut first when the table is too wide, and how far.
constexpr Column kCuttable[] = {kOpened, kBetween, kNotes, kBus};
constexpr std::size_t kNarrowest = 6;

using Row = std::vector<std::string>;

Row CellsOf(const ScreenOutcome& o, std::size_t rank, const std::string& notes) {
  Row row(kColumnCount);
  row[kRank] = std::to_string(rank);
  row[kBus] = PrintableText(o.contingency.fault_bus.trimmed());
  row[kOpened] = PrintableText(OpenedLabel(o.contingency));
  row[kCritical] = "error";
  row[kUnstable] = row[kEnergy] = row[kSeparation] = row[kBetween] = "-";
  row[kNotes] = notes;
  if (!o.result) return row;
  const ClearingSearchResult& r = *o.result;
  switch (r.verdict) {
    case ClearingVerdict::kUnstableAtOnce: row[kCritical] = "inestable"; break;
    case ClearingVerdict::kStableThroughout:
      row[kCritical] = ">= " + ShowNumber(r.stable->duration.duration);
      break;
    case ClearingVerdict::kBracketed: row[kCritical] = ShowNumber(r.stable->duration.duration); break;
  }
  if (r.unstable) {
    row[kUnstable] = ShowNumber(r.unstable->duration.duration);
    // A state gone non-finite has no separation to show, only its machine;
    // its note says when.
    if (r.unstable->non_finite) {
      row[kBetween] = PrintableText(r.unstable->non_finite_machine);
    } else {
      row[kSeparation] = Fixed(r.unstable->largest_separation, 1);
      row[kBetween] = PrintableText(r.unstable->leading_machine + "-" + r.unstable->lagging_machine);
    }
  }
  if (o.energy && o.energy->clearing_time) {
    if (const std::optional<double> d = EnergyDuration(r, *o.energy)) row[kEnergy] = Fixed(*d, 4);
  }
  return row;
}

// text in width columns, cut with a '~' when longer.
std::string Cell(const std::string& text, std::size_t width, bool right) {
  std::string cell = text.size() > width ? text.substr(0, width - 1) + "~" : text;
  const std::string pad(width - cell.size(), ' ');
  return right ? pad + cell : cell + pad;
}

}  // namespace

std::string LineAfterTable(std::string_view text, int width) {
  return Wrapped(text, static_cast<std::size_t>(std::max(width, kTableColumns)), " ", "   ");
}

int TableWidth(std::FILE* out) {
  int width = 0;
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && *columns != '\0') {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    if (*end == '\0' && n > 0 && n < 100000) width = static_cast<int>(n);
  }
  winsize size{};
  if (width == 0 && ::isatty(::fileno(out)) == 1 &&
      ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0) {
    width = size.ws_col;
  }
  return std::max(width, kTableColumns);
}

void PrintScreenTable(std::FILE* out, const ScreenSummary& s, int table_width,
                      const std::string& csv_name) {
  const std::size_t width = static_cast<std::size_t>(std::max(table_width, kTableColumns));
  const std::string indent = "   ";
  std::string text = " CRIBADO DE CONTINGENCIAS DEL CASO " + s.case_name + ": " +
                     std::to_string(s.outcomes.size()) + " contingencias\n";
  text += Wrapped("falla trifasica franca desde " + ShowNumber(s.times.fault_time) + " s, paso " +
                      ShowNumber(s.times.step) + " s, fin de la simulacion " +
                      ShowNumber(s.times.end) +
                      " s; criterio: separacion angular maxima menor que " +
                      ShowNumber(s.threshold_degrees, 1) + " grados",
                  width, indent, indent + "  ");
  for (const std::string& note : s.notes) {
    text += Wrapped("nota: " + note, width, indent, indent + "  ");
  }
  text += Wrapped("duraciones de la falla en s (pasos enteros de " + ShowNumber(s.times.step) +
                      " s): N el rango de la contingencia, primero las que dejan la red "
                      "entera; CRITICA la ultima estable, INEST. la primera inestable, ENERGIA la "
                      "duracion critica estimada por la funcion de energia transitoria; SEPAR. "
                      "la mayor separacion angular de la primera inestable, en grados, ENTRE la "
                      "maquina adelantada y la atrasada",
                  width, indent, indent + "  ");
  if (!s.scanned) text += Wrapped(kMonotonyUnchecked, width, indent, indent + "  ");

  // The rows shown and their footnotes, numbered as they first appear.
  // Those that leave the network whole first, then those that isolate part
  // of it, in a group of their own: their fault can never be cleared by the
  // opening that splits the network, and ranked first they would hide the
  // critical faults of the network that stays whole.  Each keeps its rank.
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  std::vector<std::size_t> ranks;  // 0-based, in the order shown
  for (bool isolating : {false, true}) {
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
      if (s.outcomes[order[rank]].contingency.isolates == isolating) ranks.push_back(rank);
    }
  }
  const std::size_t shown = std::min(ranks.size(), kTableRows);
  std::size_t isolating_left = 0;  // of the contingencies not shown
  for (std::size_t k = shown; k < ranks.size(); ++k) {
    if (s.outcomes[order[ranks[k]]].contingency.isolates) ++isolating_left;
  }
  std::map<std::string, std::size_t> numbers;
  std::vector<std::string> footnotes;
  std::vector<Row> rows;
  rows.push_back(Row(std::begin(kHeads), std::end(kHeads)));
  // The row before which the isolating group starts, if shown.
  std::size_t group_at = std::numeric_limits<std::size_t>::max();
  for (std::size_t k = 0; k < shown; ++k) {
    const ScreenOutcome& o = s.outcomes[order[ranks[k]]];
    if (o.contingency.isolates && group_at > rows.size()) group_at = rows.size();
    std::string refs;
    for (const std::string& note : OutcomeNotes(o)) {
      auto [at, added] = numbers.emplace(note, footnotes.size() + 1);
      if (added) footnotes.push_back(note);
      refs += (refs.empty() ? "" : ",") + std::to_string(at->second);
    }
    rows.push_back(CellsOf(o, ranks[k] + 1, refs));
  }

  // Each column as wide as its widest cell; too wide a table loses width
  // from its gutters, then from its text columns.
  std::vector<std::size_t> widths(kColumnCount, 0);
  for (const Row& row : rows) {
    for (int c = 0; c < kColumnCount; ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::size_t gutter = 2;
  auto total = [&] {
    std::size_t sum = gutter * (kColumnCount - 1);
    for (std::size_t w : widths) sum += w;
    return sum;
  };
  if (total() > width) gutter = 1;
  for (Column c : kCuttable) {
    if (total() <= width) break;
    const std::size_t floor = std::max(kNarrowest, std::string_view(kHeads[c]).size());
    if (widths[c] > floor) widths[c] -= std::min(widths[c] - floor, total() - width);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == group_at) text += " aislan parte de la red:\n";
    std::string line;
    for (int c = 0; c < kColumnCount; ++c) {
      if (c > 0) line += std::string(gutter, ' ');
      line += Cell(rows[r][c], widths[c], kRight[c]);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (shown < order.size()) {
    const std::size_t left = order.size() - shown;
    text += Wrapped("... " + std::to_string(left) + " contingencias mas" +
                        (isolating_left == 0 ? std::string()
                         : isolating_left == left
                             ? std::string(", todas aislan parte de la red")
                             : ", " + std::to_string(isolating_left) +
                                   " de ellas aislan parte de la red") +
                        ": se muestran las " + std::to_string(shown) +
                        " mas criticas; todas, por rango, en " + csv_name,
                    width, " ", "   ");
  }
  if (!footnotes.empty()) {
    text += " notas:\n";
    const std::size_t digits = std::to_string(footnotes.size()).size();
    for (std::size_t i = 0; i < footnotes.size(); ++i) {
      std::string number = std::to_string(i + 1);
      number = std::string(digits - number.size(), ' ') + number;
      text += Wrapped(PrintableText(footnotes[i]), width, "   " + number + "  ",
                      std::string(5 + digits, ' '));
    }
  }
  std::fputs(text.c_str(), out);
}

}  // namespace kirvo
