// Name lookups of the network changes.  Every comparison is the
// blank-padded comparison of 8 characters (case and leading blanks count);
// all candidates are compared in ascending order and the last match wins.
#ifndef KIRVO_EVENTS_NETWORK_LOOKUP_H_
#define KIRVO_EVENTS_NETWORK_LOOKUP_H_

#include "casedata/case_data.h"

namespace kirvo {

// The node 1 .. NT whose name equals name, generator internal nodes
// included; 0 when none.
int FindNode(const CaseData& data, const Name& name);

enum class LinkState { kClosed, kOpen };

// The last link table entry 1 .. NL+NTR whose (from name, to name) equals
// (a, b) or (b, a) and that is in the given state; 0 when none.  An opening
// looks for a closed link, a reclosing for an open one, so two parallel
// links between the same buses are opened one after the other.
int FindLink(const CaseData& data, const Name& a, const Name& b, LinkState state);

}  // namespace kirvo

#endif  // KIRVO_EVENTS_NETWORK_LOOKUP_H_
