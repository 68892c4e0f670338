// The network sections of the case file, read and processed record by
// record: the reading of casedata/network_reader.h, each record handed at
// once to the load conversion, the stamps and the generator voltages.
#ifndef KIRVO_NETWORK_NETWORK_SECTIONS_H_
#define KIRVO_NETWORK_NETWORK_SECTIONS_H_

#include "casedata/case_data.h"
#include "units/study_units.h"

namespace kirvo {

// Reads the case file from its first line through the last generator
// record, processing each record as it is read (echoes, bus table, stamps,
// generator table and its closing rule).  Leaves the case file at the first
// line of the event section.
void ReadNetworkSections(CaseData& data, const StudyUnits& units);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_NETWORK_SECTIONS_H_
