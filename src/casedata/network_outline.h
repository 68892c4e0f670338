// The shape of a case's network as the exact engine built it: its buses,
// its lines and transformers between bus nodes, and the bus each machine is
// tied to.  What a screening needs to name contingencies and to tell
// whether openings split the network.
//
// Nodes are numbered as the engine numbers them: machines' internal nodes
// 1 .. NG, then bus i as node NG + i, up to NT.
#ifndef KIRVO_CASEDATA_NETWORK_OUTLINE_H_
#define KIRVO_CASEDATA_NETWORK_OUTLINE_H_

#include <utility>
#include <vector>

#include "casedata/case_fields.h"

namespace kirvo {

struct NetworkOutline {
  std::vector<Name> buses;  // in record order
  struct Link {
    Name from, to;
    int from_node = 0, to_node = 0;  // 0: no bus of that name
  };
  std::vector<Link> links;                       // lines, then transformers
  std::vector<std::pair<int, int>> machine_ties; // generator node - bus node
  int nodes = 0;                                 // NT
};

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_NETWORK_OUTLINE_H_
