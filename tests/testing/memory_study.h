// A study in memory for the tests of every layer that reads or writes
// through the study's units: a CaseData on the heap (its matrices are large)
// and the eight units as MemoryUnits, wired into StudyUnits; with the
// record splitting of testing/records.h.
#ifndef KIRVO_TESTS_TESTING_MEMORY_STUDY_H_
#define KIRVO_TESTS_TESTING_MEMORY_STUDY_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casedata/case_data.h"
#include "recordio/unit.h"
#include "testing/records.h"
#include "units/study_units.h"

namespace kirvo::testing {

// The eight units of a run as MemoryUnits, wired into units; the case file
// reads case_text.
struct MemoryUnits {
  MemoryUnit console{"console"};
  MemoryUnit case_file;
  MemoryUnit debug{"debug file"};
  MemoryUnit report{"report file"};
  MemoryUnit results[5] = {MemoryUnit{"_d"}, MemoryUnit{"_w"}, MemoryUnit{"_a"},
                           MemoryUnit{"_E"}, MemoryUnit{"_P"}};
  StudyUnits units;

  explicit MemoryUnits(std::string case_description = "case file", std::string case_text = {})
      : case_file(std::move(case_description), std::move(case_text)) {
    units.console = &console;
    units.case_file = &case_file;
    units.debug = &debug;
    units.report = &report;
    for (int i = 0; i < 5; ++i) units.results[i] = &results[i];
    units.interactive = false;
  }
  MemoryUnits(const MemoryUnits&) = delete;
  MemoryUnits& operator=(const MemoryUnits&) = delete;
};

struct MemoryStudy : MemoryUnits {
  std::unique_ptr<CaseData> data = std::make_unique<CaseData>();

  CaseData& d() { return *data; }
  MemoryUnit& result(ResultFile which) { return results[static_cast<int>(which)]; }
};

// A text padded with blanks (or cut) to n characters.
inline std::string Padded(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n < text.size() ? n : text.size()));
  s.resize(n, ' ');
  return s;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_TESTING_MEMORY_STUDY_H_
