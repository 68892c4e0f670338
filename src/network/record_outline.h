// The network outline (casedata/network_outline.h) of a case record whose
// network sections and prefault matrix are built.
#ifndef KIRVO_NETWORK_RECORD_OUTLINE_H_
#define KIRVO_NETWORK_RECORD_OUTLINE_H_

#include "casedata/case_data.h"
#include "casedata/network_outline.h"

namespace kirvo {

// Buses and links as the record holds them; a machine is tied to the bus
// its reactance is stamped to in the prefault matrix.
NetworkOutline OutlineOfRecord(const CaseData& data);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_RECORD_OUTLINE_H_
