// The units of a study, all in memory, for tests: the console, the case
// file (its input set with case_file.SetInput) and the report keep what is
// written to them; the result files discard.
#ifndef KIRVO_TESTS_CASEDATA_MEMORY_STUDY_H_
#define KIRVO_TESTS_CASEDATA_MEMORY_STUDY_H_

#include "casedata/study_units.h"
#include "recordio/unit.h"

namespace kirvo::testing {

struct MemoryStudy {
  MemoryUnit console{"console"};
  MemoryUnit case_file{"case file"};
  MemoryUnit debug{"debug"};
  MemoryUnit report{"report"};
  NullUnit result;
  StudyUnits units;

  MemoryStudy() {
    units.console = &console;
    units.case_file = &case_file;
    units.debug = &debug;
    units.report = &report;
    units.results = {&result, &result, &result, &result, &result};
    units.interactive = false;
  }
  MemoryStudy(const MemoryStudy&) = delete;
  MemoryStudy& operator=(const MemoryStudy&) = delete;
};

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_CASEDATA_MEMORY_STUDY_H_
