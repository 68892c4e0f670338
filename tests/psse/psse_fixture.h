// Helpers of the PSS/E readers' tests: the folder of the public PSS/E
// cases (outside the repository; KIRVO_PSSE_DATA names another one), the
// sections of a RAW file as a plain scan sees them, and the refusal of a
// call as text.
#ifndef KIRVO_TESTS_PSSE_PSSE_FIXTURE_H_
#define KIRVO_TESTS_PSSE_PSSE_FIXTURE_H_

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo::testing {

// The shared data folder beside the project's folder (../shared/data/psse),
// or the folder KIRVO_PSSE_DATA names.
inline std::filesystem::path PsseDataFolder() {
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  if (given != nullptr) return given;
  return std::filesystem::path(KIRVO_SOURCE_DIR).parent_path() / "shared" / "data" / "psse";
}

// The data records of a RAW file between its section ends, section by
// section: every line after the first `skip` lines, a section ending at a
// line whose first field is 0, the scan stopping at Q.  Each record is its
// comma-separated fields, blanks trimmed.
inline std::vector<std::vector<std::vector<std::string>>> ScanSections(const std::string& text,
                                                                       int skip) {
  std::vector<std::vector<std::vector<std::string>>> sections(1);
  std::istringstream in(text);
  std::string line;
  for (int k = 0; k < skip && std::getline(in, line); ++k) {
  }
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line.substr(0, line.find('/')));
    for (std::string field; std::getline(row, field, ',');) {
      const auto first = field.find_first_not_of(" \t\r");
      const auto last = field.find_last_not_of(" \t\r");
      fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
    }
    if (fields.empty()) continue;
    if (fields[0] == "Q") break;
    if (fields[0] == "0" || fields[0].rfind("0 ", 0) == 0) {
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(fields);
  }
  return sections;
}

// What a call that must fail says: the refusal's reason or the input
// failure's line, reason and value; "" when it does not fail.
inline std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const StudyStopped& stopped) {
    return "refused: " + stopped.reason;
  } catch (const IoFailure& failure) {
    return "io: " + failure.unit() + ":" + std::to_string(failure.line()) + ": " +
           failure.reason() + " " + failure.value();
  }
  return "";
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_PSSE_PSSE_FIXTURE_H_
