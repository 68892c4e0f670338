// The run of a case held in memory: its text, or a case description written
// as the text its reader reads back (casedata/case_writer.h), read from
// memory, with the report, the result files and the trace going nowhere
// (none of their records is even formatted).  Every front end that studies
// a case only for its machine states goes through here: the clearing-time
// trials, the screening's contingencies, the energy estimate, the modes.
//
// A run is a Study of its own: runs share nothing and may go on at once on
// several threads.
#ifndef KIRVO_STUDY_CASE_RUN_H_
#define KIRVO_STUDY_CASE_RUN_H_

#include <memory>
#include <string>

#include "casedata/case_description.h"
#include "study/run_study.h"
#include "units/study_units.h"

namespace kirvo {

// How an IoFailure names the case text of a run in memory: "case file 'X.EST'".
std::string MemoryCaseUnitName(const Study& study);

// The units of a run of case_text for the study: the text as its case
// file, every output a NullUnit, no pauses.
std::unique_ptr<TrialUnits> MemoryCaseUnits(const Study& study, std::string case_text,
                                            StepObserver* observer = nullptr);

// Runs every phase of the study on the case text, or on the description's
// text; throws as RunStudy does, leaving in study what the run reached.
void RunCaseInMemory(Study& study, std::string case_text, StepObserver* observer = nullptr);
void RunCaseInMemory(Study& study, const CaseDescription& c, StepObserver* observer = nullptr);

// A fresh Study of the case whose file is named case_file_name.
Study StudyOfCase(std::string_view case_file_name);

}  // namespace kirvo

#endif  // KIRVO_STUDY_CASE_RUN_H_
