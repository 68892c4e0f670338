// The study core: the phases of one run after the dialogue, on a set of
// units of the caller's choice (files, memory, nothing).
//
//   ReadNetworkSections  titles, sizes, buses, lines, transformers, generators
//   PrefaultReport       complete matrix, Kron reduction, NOTA 2, PMEC
//   WriteResultHeaders   the two header lines of each result file
//   ReadEventSection, BuildSchedule
//   RunPeriods           state change, reduction, integration per period
//   FlushOutputsBeforeEnd  trace and result files written out and checked
//   end message
//
// Ends early by throwing: IoFailure (input/output) or StudyStopped (refused
// case or one of the program's own aborts, messages already written).
#ifndef KIRVO_DRIVER_RUN_STUDY_H_
#define KIRVO_DRIVER_RUN_STUDY_H_

#include "casedata/case_data.h"
#include "casedata/study_units.h"

namespace kirvo {

void RunStudy(CaseData& data, const StudyUnits& units);

}  // namespace kirvo

#endif  // KIRVO_DRIVER_RUN_STUDY_H_
