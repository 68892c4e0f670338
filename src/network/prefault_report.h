// The prefault network solution, once the network sections of the case
// have been read: the prefault heading with NOTA 1, the complete matrix
// Ybus, the copies Ywork := Ystate := Ybus, the Kron reduction of Ywork to
// the generator nodes and its printout, and the generated powers with
// NOTA 2, which set the machines' shaft powers.
#ifndef KIRVO_NETWORK_PREFAULT_REPORT_H_
#define KIRVO_NETWORK_PREFAULT_REPORT_H_

#include "casedata/case_data.h"
#include "units/study_units.h"

namespace kirvo {

void PrefaultReport(CaseData& data, const StudyUnits& units);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_PREFAULT_REPORT_H_
