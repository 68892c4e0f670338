// The run view (casedata/run_view.h) of a case record: where in the record
// each array of the view lies, and the sizes the record holds now.  Made
// once per run by the time loop for its step observer, and by a Study for
// whoever reads a run once it has ended.
#ifndef KIRVO_SIMULATION_RECORD_VIEW_H_
#define KIRVO_SIMULATION_RECORD_VIEW_H_

#include "casedata/case_data.h"
#include "casedata/run_view.h"

namespace kirvo {

// The view of data; its pointers are good while data lives.
RunView ViewOfRecord(const CaseData& data);

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_RECORD_VIEW_H_
