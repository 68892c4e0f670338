// A study in memory for the tests of the simulation and the network
// changes: a CaseData on the heap (it holds three 20 x 20 matrices) and the
// eight units as MemoryUnits, wired into StudyUnits, plus small helpers to
// split a unit's output into its records.
#ifndef KIRVO_TESTS_SIMULATION_STUDY_FIXTURE_H_
#define KIRVO_TESTS_SIMULATION_STUDY_FIXTURE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/case_data.h"
#include "study/study_units.h"
#include "recordio/unit.h"

namespace kirvo::testing {

struct MemoryStudy {
  std::unique_ptr<CaseData> data = std::make_unique<CaseData>();
  MemoryUnit console{"console"};
  MemoryUnit case_file{"case file"};
  MemoryUnit debug{"debug file"};
  MemoryUnit report{"report file"};
  MemoryUnit results[5] = {MemoryUnit{"_d"}, MemoryUnit{"_w"}, MemoryUnit{"_a"},
                           MemoryUnit{"_E"}, MemoryUnit{"_P"}};
  StudyUnits units;

  MemoryStudy() {
    units.console = &console;
    units.case_file = &case_file;
    units.debug = &debug;
    units.report = &report;
    for (int i = 0; i < 5; ++i) units.results[i] = &results[i];
    units.interactive = false;
  }
  MemoryStudy(const MemoryStudy&) = delete;
  MemoryStudy& operator=(const MemoryStudy&) = delete;

  CaseData& d() { return *data; }
  MemoryUnit& result(ResultFile which) { return results[static_cast<int>(which)]; }
};

// The records of an output text, each without its CR LF.
inline std::vector<std::string> Records(std::string_view output) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find("\r\n", start);
    if (end == std::string_view::npos) {
      records.emplace_back(output.substr(start));
      break;
    }
    records.emplace_back(output.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// A text padded with blanks (or cut) to n characters.
inline std::string Padded(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n < text.size() ? n : text.size()));
  s.resize(n, ' ');
  return s;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_SIMULATION_STUDY_FIXTURE_H_
