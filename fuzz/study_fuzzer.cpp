// Fuzz target: the whole study on an arbitrary case file, in memory: no file
// is read or written.  A step observer caps the total number of integration
// steps so that a case with huge periods cannot hang the target.  Only the
// study's own ends may come out (IoFailure, StudyStopped, the cap); anything
// else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "casedata/case_data.h"
#include "casedata/study_units.h"
#include "driver/run_study.h"
#include "recordio/io_failure.h"
#include "recordio/unit.h"

namespace {

struct StepCapReached {};

class StepCap : public kirvo::StepObserver {
 public:
  void AfterStep(const kirvo::CaseData&, int, int) override {
    if (++steps_ > 20000) throw StepCapReached{};
  }

 private:
  long steps_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static kirvo::CaseData data;
  kirvo::ResetCaseData(data);
  data.file_names.case_file.Assign("FUZZ.EST");
  kirvo::MemoryUnit case_file("case file 'FUZZ.EST'",
                              std::string(reinterpret_cast<const char*>(bytes), size));
  kirvo::NullUnit console, debug, report;
  kirvo::NullUnit results[5];
  StepCap cap;
  kirvo::StudyUnits units;
  units.console = &console;
  units.case_file = &case_file;
  units.debug = &debug;
  units.report = &report;
  for (int i = 0; i < 5; ++i) units.results[i] = &results[i];
  units.interactive = false;
  units.observer = &cap;
  try {
    kirvo::RunStudy(data, units);
  } catch (const kirvo::IoFailure&) {
  } catch (const kirvo::StudyStopped&) {
  } catch (const StepCapReached&) {
  }
  return 0;
}
