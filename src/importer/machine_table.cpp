/*
 * Parses the machine table in one pass over its lines. The first line that is not blank fixes
 * which cell holds which column, and each later one is split the same way, checked cell by cell
 * and appended as a row. Any fault in the text ends the reading with an error that gives its
 * place, so a returned table has passed every check here. Matching rows to generators is left to
 * the caller.
 */
#include "importer/machine_table.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "importer/import_error.h"

namespace kirvo {
namespace {

struct Cell {
  std::string text;
  long column = 1;  // 1-based character column where the cell starts
};

// Splits at every comma; quotes have no special meaning. Empty cells are kept: "5, 3.2," gives "5"
// at column 1, "3.2" at column 4 and an empty cell at column 8.
std::vector<Cell> SplitCells(std::string_view line) {
  std::vector<Cell> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    std::string_view cell = line.substr(start, comma == std::string_view::npos ? comma
                                                                              : comma - start);
    std::size_t lead = 0;
    while (lead < cell.size() && (cell[lead] == ' ' || cell[lead] == '\t')) ++lead;
    cell.remove_prefix(lead);
    // The carriage return goes too, since lines are cut at '\n' alone and a CRLF file leaves it on
    // the last cell.
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t' || cell.back() == '\r'))
      cell.remove_suffix(1);
    cells.push_back({std::string(cell), static_cast<long>(start + lead) + 1});
    if (comma == std::string_view::npos) return cells;
    start = comma + 1;
  }
}

std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 may be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

MachineTable ReadMachineTable(std::string_view text, const std::string& file) {
  MachineTable table;
  table.file = file;
  // A spreadsheet saving as UTF-8 puts a byte-order mark before the header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The order carries meaning: columns before kMbase are required, those before kId are numbers,
  // and names must list them in the same order.
  enum { kBus, kH, kXd, kD, kMbase, kId, kCount };
  const char* const names[kCount] = {"bus", "h", "xd", "d", "mbase", "id"};
  int position[kCount] = {-1, -1, -1, -1, -1, -1};
  std::size_t header_cells = 0;
  long line_number = 0;
  bool have_header = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so messages match the line numbers of the file.
    ++line_number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::vector<Cell> cells = SplitCells(line);
    if (!have_header) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string name = Lower(cells[i].text);
        int which = -1;
        for (int k = 0; k < kCount; ++k)
          if (name == names[k]) which = k;
        if (which < 0) {
          FailAt(file, line_number, cells[i].column,
                 "columna desconocida '" + cells[i].text + "' (se esperan bus,H,xd,D[,mbase])");
        }
        if (position[which] >= 0) {
          FailAt(file, line_number, cells[i].column, "columna repetida '" + cells[i].text + "'");
        }
        position[which] = static_cast<int>(i);
      }
      for (int k = 0; k < kMbase; ++k) {
        if (position[k] < 0) {
          FailAt(file, line_number, 0,
                 std::string("falta la columna '") + (k == kH ? "H" : k == kD ? "D" : names[k]) +
                     "' en el encabezado (se esperan bus,H,xd,D[,mbase])");
        }
      }
      header_cells = cells.size();
      have_header = true;
      continue;
    }
    // Equal counts also guarantee that the positions taken from the header index existing cells in
    // the row.
    if (cells.size() != header_cells) {
      FailAt(file, line_number, 0,
             std::to_string(cells.size()) + " columnas; el encabezado tiene " +
                 std::to_string(header_cells));
    }
    // An absent mbase column leaves its 0 here, the mark for values on the system base. A cell
    // cannot produce that mark, as mbase must be positive when given.
    double values[kCount] = {};
    for (int k = 0; k < kId; ++k) {
      if (position[k] < 0) continue;
      const Cell& cell = cells[static_cast<std::size_t>(position[k])];
      char* stop = nullptr;
      values[k] = std::strtod(cell.text.c_str(), &stop);
      // strtod stops at the first character it cannot use, so "3.2x" is caught by stop falling
      // short of the end, and "1e999" by its overflow to infinity.
      if (cell.text.empty() || stop != cell.text.c_str() + cell.text.size() ||
          !std::isfinite(values[k])) {
        FailAt(file, line_number, cell.column,
               std::string("columna ") + names[k] + ": '" + cell.text + "' no es un numero finito");
      }
      // D is left out, so it may be zero or negative.
      const bool positive = k == kH || k == kXd || k == kMbase;
      if (positive && !(values[k] > 0.0)) {
        FailAt(file, line_number, cell.column,
               std::string("columna ") + names[k] + ": " + cell.text + " debe ser positivo");
      }
      // Bounded like the MATPOWER case's bus numbers, which it must match:
      // a number past any long is no bus.
      if (k == kBus && (values[k] != std::floor(values[k]) || values[k] < 1 || values[k] > 1e15)) {
        // "12.0" passes as bus 12, since only the value counts; "12.5" and "0" are refused.
        FailAt(file, line_number, cell.column,
               "columna bus: '" + cell.text + "' no es un numero de barra");
      }
    }
    const std::string id =
        position[kId] < 0 ? std::string() : cells[static_cast<std::size_t>(position[kId])].text;
    table.rows.push_back({static_cast<long>(values[kBus]), values[kH], values[kXd], values[kD],
                          values[kMbase], id, line_number, false});
  }
  // Reached for a text of blank lines as well as an empty one. A header without rows is accepted
  // and gives an empty table.
  if (!have_header) FailAt(file, 0, 0, "archivo vacio: falta el encabezado bus,H,xd,D");
  return table;
}

}  // namespace kirvo
