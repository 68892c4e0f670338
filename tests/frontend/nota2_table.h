// Readers of two texts that the end-to-end tests compare: the NOTA 2 table
// of a report (the power each machine delivers to the prefault network)
// and the PG of each machine's bus in a case file.  For a case written from
// a solved load flow the two agree to the table's four decimals.
#ifndef KIRVO_TESTS_DRIVER_NOTA2_TABLE_H_
#define KIRVO_TESTS_DRIVER_NOTA2_TABLE_H_

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "casedata/case_layout.h"

namespace kirvo::testing {

// One row of the NOTA 2 table: "(19X,I2,2X,A8,2(1X,F10.4))".
struct GeneratedPower {
  std::string name;
  double active = 0.0;
  double reactive = 0.0;
};

inline std::string TrimmedField(const std::string& line, std::size_t from, std::size_t width) {
  if (from >= line.size()) return "";
  std::string field = line.substr(from, width);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// The rows of the NOTA 2 table of a report (CR LF records).
inline std::vector<GeneratedPower> NotaTwoTable(const std::string& report) {
  std::vector<GeneratedPower> rows;
  const std::string heading = "ID  NOMBRE  <  ACTIVA  >< REACTIVA >";
  std::size_t at = report.find(heading);
  if (at == std::string::npos) return rows;
  std::istringstream in(report.substr(at));
  std::string line;
  std::getline(in, line);  // the heading
  std::getline(in, line);  // its rule
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("---") != std::string::npos) break;
    rows.push_back({TrimmedField(line, 23, 8), std::strtod(line.substr(31, 11).c_str(), nullptr),
                    std::strtod(line.substr(42, 11).c_str(), nullptr)});
  }
  return rows;
}

// A case file read by columns, as far as the generator records; the lines
// of its records from the case-file layout.
struct CaseSummary {
  int nb = 0, nl = 0, ntr = 0, ng = 0;
  std::vector<std::string> bus_names;
  std::vector<double> bus_pg;  // PG of each bus record
  std::vector<std::string> generator_bus;
  std::vector<double> generator_pg;  // PG of each generator's bus record
};

inline CaseSummary SummariseCase(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  CaseSummary c;
  auto field = [](const std::string& line, std::size_t from) { return TrimmedField(line, from, 8); };
  auto integer = [&](const std::string& line, std::size_t from) {
    return std::atoi(field(line, from).c_str());
  };
  const std::size_t sizes = static_cast<std::size_t>(LineOf(CaseSection::kSizes, 1, {})) - 1;
  if (lines.size() <= sizes) return c;
  c.nb = integer(lines[sizes], 0);
  c.nl = integer(lines[sizes], 8);
  c.ntr = integer(lines[sizes], 16);
  c.ng = integer(lines[sizes], 24);
  const CaseCounts counts{c.nb, c.nl, c.ntr, c.ng};
  auto line_of = [&](CaseSection section, int i) {
    return static_cast<std::size_t>(LineOf(section, i, counts)) - 1;
  };
  std::map<std::string, double> pg_of;
  for (int i = 1; i <= c.nb && line_of(CaseSection::kBuses, i) < lines.size(); ++i) {
    const std::string& row = lines[line_of(CaseSection::kBuses, i)];
    c.bus_names.push_back(field(row, 0));
    c.bus_pg.push_back(std::strtod(field(row, 24).c_str(), nullptr));
    pg_of[c.bus_names.back()] = c.bus_pg.back();
  }
  for (int k = 1; k <= c.ng && line_of(CaseSection::kGenerators, k) < lines.size(); ++k) {
    const std::string& row = lines[line_of(CaseSection::kGenerators, k)];
    c.generator_bus.push_back(field(row, 8));
    c.generator_pg.push_back(pg_of.count(c.generator_bus.back()) ? pg_of[c.generator_bus.back()]
                                                                  : -1e9);
  }
  return c;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_DRIVER_NOTA2_TABLE_H_
