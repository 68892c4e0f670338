// The run of a case file with the program's files, in the case's folder:
// the case file read from it; the trace KIRVOPAX.DBG, the report NAME.SAL
// and the five result files NAME_d/_w/_a/_E/_P.ADF written there, the same
// bytes a batch run of that case writes (driver/front_end.h).
//
// It opens the batch run's files as the batch run does (frontend/run_files.h),
// writes the report's preamble and runs the study.  Where the batch run
// enters the case's folder, this names every file from it, so that the
// process's working folder, which other threads of the interpreter share,
// never changes.  The study's console goes nowhere: a refusal or an abort
// is an exception with its reason, and the report holds its lines.
//
// Every file is flushed whatever the end (a failure, a refusal, Ctrl-C), so
// that each keeps what was written; a failed flush is an IoFailure.
#ifndef KIRVO_PYTHON_FILE_RUN_H_
#define KIRVO_PYTHON_FILE_RUN_H_

#include <string>

#include "study/case_files.h"
#include "study/run_study.h"
#include "units/study_units.h"

namespace kirvo::python {

// Runs the study of the case name in folder ("" for the working folder);
// observer sees every step.
void RunWithFiles(Study& study, const std::string& folder, StepObserver& observer);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_FILE_RUN_H_
