/*
 * Turns the text of an events CSV into a list of ListedEvent in a single pass. ReadEventTable cuts
 * the text into lines, has the first one that is neither blank nor a comment checked by
 * CheckHeader, and gives each later one to ReadRow, where the kind decides which reader takes the
 * element. The parsing works on views into the caller's text; what an event keeps is copied into
 * its own strings. ReadBranchName and ReadGeneratorName answer false for a bad name, while the
 * table's functions stop at the first bad line by throwing through Refuse.
 */
#include "frontend/network_events.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "cli/command_line.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"

namespace kirvo {
namespace {

// The upper bound lies below 2^53 (about 9.007e15), so every whole number in the range is exact in
// the double that Bus converts to long.
constexpr NumberRule kBusNumber = WholeNumber("un numero de barra", 1, 1e15);
constexpr NumberRule kTime = PositiveNumber("un tiempo positivo en segundos");
constexpr NumberRule kImpedance = NotNegativeNumber("un numero no negativo de pu");

// Written in lower case because CheckHeader lowers the file's names before comparing. The order is
// also the one by which ReadRow indexes its fields, so the two must change together.
constexpr std::array<std::string_view, 5> kColumns = {"time", "kind", "element", "r", "x"};

// Narrows the view without copying, so the result lives only as long as the text behind it. Only
// spaces and tabs go; a carriage return is dropped by ReadEventTable.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<long> Bus(std::string_view text) {
  const std::optional<double> bus = ReadBusNumber(Trimmed(text), kBusNumber);
  if (!bus) return std::nullopt;
  return static_cast<long>(*bus);
}

// An ID as written after ':', blanks and one pair of quotes dropped; "" when
// nothing is left.
std::string Id(std::string_view text) {
  text = Trimmed(text);
  // The length test keeps a lone quote from counting as both the opening and the closing one. 'A'
  // gives A, 'A" stays as written, and '' gives the empty ID that both name readers refuse.
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
      text.back() == text.front()) {
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

// A value as a message shows it: printable, and not too long.
std::string Shown(std::string_view value) {
  const std::string text(value.size() > 80 ? std::string(value.substr(0, 80)) + "..."
                                           : std::string(value));
  return "'" + PrintableText(text) + "'";
}

[[noreturn]] void Refuse(const std::string& file, long line, const std::string& what) {
  throw IoFailure::AtPosition(file, line, 0, what);
}

// Splits at every comma, quoted or not, and keeps empty fields: "0.100,fault,16,," has four commas
// and gives five fields, the last two empty. A row with no comma gives one field.
std::vector<std::string_view> Fields(std::string_view row) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = row.find(',');
    fields.push_back(Trimmed(row.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    row.remove_prefix(comma + 1);
  }
  return fields;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for the negative values
  // a plain char can hold for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Works in two passes so that the message fits the mistake. The first collects the absent columns
// and names them together: "time,kind" reports element, r, x. The second refuses a header that has
// them all but in another order or with extra or repeated fields, such as "kind,time,element,r,x".
void CheckHeader(const std::vector<std::string_view>& fields, const std::string& file, long line,
                 std::string_view row) {
  std::string missing;
  for (std::string_view column : kColumns) {
    bool found = false;
    for (std::string_view f : fields) found = found || Lower(f) == column;
    if (!found) missing += (missing.empty() ? "" : ", ") + std::string(column);
  }
  if (!missing.empty()) {
    Refuse(file, line, "a la cabecera " + Shown(Trimmed(row)) + " le faltan las columnas " +
                           missing + " (time,kind,element,r,x)");
  }
  bool in_order = fields.size() == kColumns.size();
  for (std::size_t k = 0; in_order && k < kColumns.size(); ++k) {
    in_order = Lower(fields[k]) == kColumns[k];
  }
  if (!in_order) {
    Refuse(file, line, "la cabecera es time,kind,element,r,x, en ese orden, no " +
                           Shown(Trimmed(row)));
  }
}

struct KindWord {
  std::string_view word;
  ListedEventKind kind;
};
constexpr KindWord kKinds[] = {
    {"fault", ListedEventKind::kFault}, {"clear", ListedEventKind::kClear},
    {"open", ListedEventKind::kOpen},   {"reclose", ListedEventKind::kReclose},
    {"trip", ListedEventKind::kTrip},
};

// Accepts three to five fields, since r and x may be left off. The count is checked first because
// f[0], f[1] and f[2] are then read without further tests.
ListedEvent ReadRow(const std::vector<std::string_view>& f, const std::string& file, long line) {
  if (f.size() < 3) {
    Refuse(file, line, std::string("falta la columna ") + (f.size() < 2 ? "kind" : "element") +
                           " (time,kind,element,r,x)");
  }
  if (f.size() > 5) {
    Refuse(file, line, "sobran columnas: la linea tiene " + std::to_string(f.size()) +
                           ", la cabecera 5 (time,kind,element,r,x)");
  }
  ListedEvent e;
  e.line = line;
  const std::optional<double> time = ReadOptionNumber(f[0], kTime);
  if (!time) Refuse(file, line, "columna time: " + Shown(f[0]) + " no es " + std::string(kTime.what));
  e.time = *time;
  bool known = false;
  for (const KindWord& k : kKinds) {
    if (Lower(f[1]) == k.word) {
      e.kind = k.kind;
      known = true;
    }
  }
  if (!known) {
    Refuse(file, line, "columna kind: " + Shown(f[1]) + " no es fault, clear, open, reclose ni trip");
  }
  e.element = std::string(f[2]);
  // A column left off becomes an empty view, so "0.2,clear,16" and "0.2,clear,16,," are read
  // alike.
  const std::string_view r = f.size() > 3 ? f[3] : std::string_view();
  const std::string_view x = f.size() > 4 ? f[4] : std::string_view();
  switch (e.kind) {
    case ListedEventKind::kFault:
    case ListedEventKind::kClear: {
      const std::optional<long> bus = Bus(f[2]);
      if (!bus) Refuse(file, line, "columna element: " + Shown(f[2]) + " no es un numero de barra");
      e.bus = *bus;
      break;
    }
    case ListedEventKind::kOpen:
    case ListedEventKind::kReclose:
      if (!ReadBranchName(f[2], e.branch)) {
        Refuse(file, line, "columna element: " + Shown(f[2]) + " no es una rama F-T o F-T:ID");
      }
      break;
    case ListedEventKind::kTrip:
      if (!ReadGeneratorName(f[2], e.bus, e.generator)) {
        Refuse(file, line, "columna element: " + Shown(f[2]) + " no es un generador BARRA o BARRA:ID");
      }
      break;
  }
  // Pairs each column with the member it fills, so that r and x go through the same checks. An
  // empty value leaves the member at its default of 0: "0.1,fault,16,,0.05" gives r = 0 and x =
  // 0.05.
  const std::pair<std::string_view, std::string_view> impedance[] = {{"r", r}, {"x", x}};
  double* const target[] = {&e.r, &e.x};
  for (int k = 0; k < 2; ++k) {
    const auto& [column, value] = impedance[k];
    if (value.empty()) continue;
    if (e.kind != ListedEventKind::kFault) {
      Refuse(file, line, "columna " + std::string(column) + ": " + Shown(value) +
                             " sobra: solo una falla lleva impedancia");
    }
    const std::optional<double> v = ReadOptionNumber(value, kImpedance);
    if (!v) {
      Refuse(file, line, "columna " + std::string(column) + ": " + Shown(value) + " no es " +
                             std::string(kImpedance.what));
    }
    *target[k] = *v;
  }
  return e;
}

}  // namespace

// Writes b only on success. In "151-152:'1'" the dash is at 3 and the colon at 7, so the second
// bus is the 7 - 3 - 1 = 3 characters "152" and the ID is 1. Without a colon the second bus runs
// to the end of the text and the ID stays empty; a colon with nothing after it is refused, so that
// it is not taken for every circuit.
bool ReadBranchName(std::string_view text, BranchChoice& b) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const std::size_t colon = text.find(':', dash);
  const std::optional<long> from = Bus(text.substr(0, dash));
  const std::optional<long> to =
      Bus(text.substr(dash + 1, colon == std::string_view::npos ? colon : colon - dash - 1));
  std::string id;
  if (colon != std::string_view::npos) {
    id = Id(text.substr(colon + 1));
    if (id.empty()) return false;
  }
  if (!from || !to) return false;
  b = {.from = *from, .to = *to, .id = std::move(id), .text = std::string(text)};
  return true;
}

// On false, bus keeps its value, but id has already been cleared when the refusal is for an empty
// ID.
bool ReadGeneratorName(std::string_view text, long& bus, std::string& id) {
  const std::size_t colon = text.find(':');
  const std::optional<long> number = Bus(text.substr(0, colon));
  if (!number) return false;
  id.clear();
  if (colon != std::string_view::npos) {
    id = Id(text.substr(colon + 1));
    if (id.empty()) return false;
  }
  bus = *number;
  return true;
}

std::vector<ListedEvent> ReadEventTable(std::string_view text, const std::string& file) {
  std::vector<ListedEvent> events;
  bool header = false;
  long line = 0;
  // A spreadsheet's UTF-8 byte order mark before the header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    // The last line may lack a newline; removing all that remains then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank and comment lines are skipped, so the numbers in messages are those of
    // the file as an editor shows it.
    ++line;
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const std::string_view trimmed = Trimmed(row);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    const std::vector<std::string_view> fields = Fields(row);
    if (!header) {
      CheckHeader(fields, file, line, row);
      header = true;
      continue;
    }
    ListedEvent e = ReadRow(fields, file, line);
    // Comparing with the last event alone is enough, since those before it already passed this
    // test. Equal times are accepted and keep the file's order.
    if (!events.empty() && e.time < events.back().time) {
      char before[96];
      std::snprintf(before, sizeof before, "%g s de la linea %ld", events.back().time,
                    events.back().line);
      Refuse(file, line, "columna time: " + Shown(fields[0]) + " es anterior a " + before +
                             " (los eventos van en orden de tiempo)");
    }
    events.push_back(std::move(e));
  }
  if (!header) Refuse(file, 0, "no tiene la cabecera time,kind,element,r,x");
  return events;
}

}  // namespace kirvo
