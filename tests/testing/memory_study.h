// A study in memory for the tests of every layer that reads or writes
// through the study's units: a CaseData on the heap (its matrices are large)
// and the eight units as MemoryUnits, wired into StudyUnits; with the
// record splitting of testing/records.h.
#ifndef KIRVO_TESTS_TESTING_MEMORY_STUDY_H_
#define KIRVO_TESTS_TESTING_MEMORY_STUDY_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/case_data.h"
#include "recordio/unit.h"
#include "study/study_units.h"
#include "testing/records.h"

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

// A text padded with blanks (or cut) to n characters.
inline std::string Padded(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n < text.size() ? n : text.size()));
  s.resize(n, ' ');
  return s;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_TESTING_MEMORY_STUDY_H_
