/*
 * Searches the node and link tables linearly from entry 1, which leaves index 0 free to mean "no
 * match".
 */
#include "events/network_lookup.h"

namespace kirvo {

int FindNode(const CaseData& data, const Name& name) {
  int found = 0;
  for (int n = 1; n <= data.nt(); ++n) {
    if (data.node_name[n] == name) found = n;
  }
  return found;
}

// With closed parallel links in entries 3 and 7, an opening gets 7; once that is marked open, the
// next gets 3.
int FindLink(const CaseData& data, const Name& a, const Name& b, LinkState state) {
  const bool want_open = state == LinkState::kOpen;
  int found = 0;
  for (int l = 1; l <= data.nl + data.ntr; ++l) {
    const LinkEntry& link = data.links[l];
    const bool names_match = (link.from_name == a && link.to_name == b) ||
                             (link.from_name == b && link.to_name == a);
    if (names_match && link.open == want_open) found = l;
  }
  return found;
}

}  // namespace kirvo
