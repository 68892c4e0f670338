// One fuzz case of the whole study: the bytes are the case file, run in
// memory (nothing is read from or written to a file).  A step observer caps
// the total number of integration steps so that a case with huge periods
// cannot hang.  Only the study's own ends may come out: IoFailure,
// StudyStopped, or the cap.  Shared by the fuzz target and the regression
// tests of its findings.
#ifndef KIRVO_FUZZ_STUDY_FUZZ_CASE_H_
#define KIRVO_FUZZ_STUDY_FUZZ_CASE_H_

#include <string>
#include <string_view>

#include "recordio/io_failure.h"
#include "recordio/unit.h"
#include "study/run_study.h"
#include "units/study_units.h"

namespace kirvo::fuzz {


struct StepCapReached {};

class StepCap : public kirvo::StepObserver {
 public:
  void AfterStep(const kirvo::RunView&, int, int) override {
    if (++steps_ > 20000) throw StepCapReached{};
  }

 private:
  long steps_ = 0;
};


// Returns how the run ended: "normal", "io", "stopped" or "cap".
inline std::string StudyFuzzCase(std::string_view bytes) {
  kirvo::FileNames names;
  names.case_file.Assign("FUZZ.EST");
  kirvo::Study study(names);
  StepCap cap;
  kirvo::TrialUnits trial("case file 'FUZZ.EST'", std::string(bytes), &cap);
  try {
    kirvo::RunStudy(study, trial.units);
  } catch (const kirvo::IoFailure&) {
    return "io";
  } catch (const kirvo::StudyStopped&) {
    return "stopped";
  } catch (const StepCapReached&) {
    return "cap";
  }
  return "normal";
}

}  // namespace kirvo::fuzz

#endif  // KIRVO_FUZZ_STUDY_FUZZ_CASE_H_
