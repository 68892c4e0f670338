// The bus admittance matrix of a network's lines and transformers alone (no
// loads, no machines), stamped by the study's own StampLine and
// StampTransformer (network/admittance_matrix.h) from the values as a case
// file holds them: the matrix the study's prefault network starts from, so
// that a load flow solved on it is an equilibrium of that network.
#ifndef KIRVO_NETWORK_BRANCH_MATRIX_H_
#define KIRVO_NETWORK_BRANCH_MATRIX_H_

#include <vector>

#include "casedata/complex.h"

namespace kirvo {

// One line or transformer record between buses from and to (numbered from
// 1, in the order of the bus records), its values as written: a line's R,
// X, total shunt G and B; a transformer's R, X, ratio N1, N2 and shift PHI
// in degrees.
struct BranchRecord {
  bool transformer = false;
  int from = 0, to = 0;
  double r = 0.0, x = 0.0, g_or_n1 = 0.0, b_or_n2 = 0.0, phi = 0.0;
};

// The buses x buses matrix, element (i, j) (from 0) at [i + j * buses].
// buses and the branch count within the case file's limits
// (casedata/case_fields.h); the records are stamped in their order.
std::vector<ComplexD> BranchAdmittanceMatrix(int buses, const std::vector<BranchRecord>& branches);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_BRANCH_MATRIX_H_
