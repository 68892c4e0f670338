// The sparse engine's network of a MATPOWER case, from the importer's
// reader (importer/matpower_reader.h): every row of mpc.bus, mpc.gen and
// mpc.branch becomes one bus, generator or branch of a NetworkModel, in the
// file's order and units (caseformat's columns BUS_I .. BASE_KV, GEN_BUS ..
// PMAX, F_BUS .. BR_STATUS).  This adapter is the engine's one tie to the
// importer; the engine itself reads only NetworkModel.
#ifndef KIRVO_SPARSE_MATPOWER_NETWORK_H_
#define KIRVO_SPARSE_MATPOWER_NETWORK_H_

#include <string>
#include <string_view>

#include "importer/matpower_reader.h"
#include "sparse/network_model.h"

namespace kirvo {

// Throws SparseError (kInvalidNetwork) naming the file and line of a bus
// type other than 1 .. 4 or a base that is not positive.
NetworkModel NetworkOfMatpowerCase(const MatpowerCase& mpc);

// Reads text (the contents of file) and builds its network; the reader's
// ImportError passes through.
NetworkModel ReadMatpowerNetwork(std::string_view text, const std::string& file);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_MATPOWER_NETWORK_H_
