/*
 * Runs a study on case text held in memory: a description is first written out as text, the text
 * is wrapped in units, and RunStudy works on those.
 */
#include "study/case_run.h"

#include "casedata/case_writer.h"

namespace kirvo {

std::string MemoryCaseUnitName(const Study& study) {
  return "case file '" + std::string(study.file_names().case_file.trimmed()) + "'";
}

std::unique_ptr<TrialUnits> MemoryCaseUnits(const Study& study, std::string case_text,
                                            StepObserver* observer) {
  return std::make_unique<TrialUnits>(MemoryCaseUnitName(study), std::move(case_text), observer);
}

void RunCaseInMemory(Study& study, std::string case_text, StepObserver* observer) {
  // The units belong to trial, which must therefore live until RunStudy returns or throws.
  const std::unique_ptr<TrialUnits> trial = MemoryCaseUnits(study, std::move(case_text), observer);
  RunStudy(study, trial->units);
}

void RunCaseInMemory(Study& study, const CaseDescription& c, StepObserver* observer) {
  RunCaseInMemory(study, WriteCaseText(c), observer);
}

// Sets the case file name alone; the other names keep their FileNames defaults.
Study StudyOfCase(std::string_view case_file_name) {
  FileNames names;
  names.case_file.Assign(case_file_name);
  return Study(names);
}

}  // namespace kirvo
