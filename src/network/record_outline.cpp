/*
 * Derives a plain list of buses, links and machine ties from a filled case record. Branches come
 * from the stored names, but machine ties are recovered from the nonzero elements of the prefault
 * matrix, so both have to be in place before the call.
 */
#include "network/record_outline.h"

#include "network/admittance_matrix.h"

namespace kirvo {

NetworkOutline OutlineOfRecord(const CaseData& data) {
  NetworkOutline o;
  o.nodes = data.nt();
  // Bus b lives at node ng + b, and the list keeps that order.
  for (int b = 1; b <= data.nb; ++b) o.buses.push_back(data.node_name[data.ng + b]);
  // One pass covers lines and transformers, as the transformers occupy the links after nl.
  for (int l = 1; l <= data.nl + data.ntr; ++l) {
    NetworkOutline::Link link;
    link.from = data.links[l].from_name;
    link.to = data.links[l].to_name;
    link.from_node = FindBusNode(data, link.from.view());
    link.to_node = FindBusNode(data, link.to.view());
    o.links.push_back(link);
  }
  for (int g = 1; g <= data.ng; ++g) {
    // Only the bus columns are searched, so the diagonal element of the machine's own node is not
    // taken for a tie.
    for (int n = data.ng + 1; n <= data.nt(); ++n) {
      // Reads ybus and not ywork, since the reduction alters ywork and can make elements nonzero
      // between nodes that have no direct connection.
      const ComplexD& y = data.ybus(g, n);
      if (y.re != 0.0 || y.im != 0.0) o.machine_ties.emplace_back(g, n);
    }
  }
  return o;
}

}  // namespace kirvo
