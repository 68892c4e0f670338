// A bus as a command names it: by the name the case file gives it, or by
// its number, the place of its record among the bus records (1 for the
// first).  A name wins: a case whose bus "7" is its third record takes
// "7" for that bus.
#ifndef KIRVO_CASEDATA_BUS_WORD_H_
#define KIRVO_CASEDATA_BUS_WORD_H_

#include <string>
#include <string_view>

#include "casedata/case_description.h"

namespace kirvo {

// The name of the bus that word names in c, as the case file writes it;
// "" when there is none.
std::string BusNamedBy(const CaseDescription& c, std::string_view word);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_BUS_WORD_H_
