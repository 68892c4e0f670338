// Kron reduction of a complete nodal admittance matrix to the generators'
// internal nodes, and the printout of the reduced matrix Ykron.
//
// The nodes to keep come first (1 .. m, the generator nodes); the others are
// eliminated from the last one down.  For each pivot K = n, n-1, .. m+1:
//   Y(j,k) := Y(j,k) - (Y(j,K) Y(K,k)) / Y(K,K)     j, k = 1 .. K-1
// the product formed first, then divided by the pivot (ComplexQuotient),
// rows outer and columns inner, all (K-1) x (K-1) elements (no symmetry is
// assumed).  Row and column K keep their last values and are not used
// again.  Afterwards the leading m x m block is Ykron: the injected currents
// of the kept nodes as a function of their voltages, the eliminated nodes
// having no injection.
//
// The reduction works in place on the fixed 99 x 99 array, with no extra
// storage.
#ifndef KIRVO_NETWORK_KRON_REDUCTION_H_
#define KIRVO_NETWORK_KRON_REDUCTION_H_

#include "casedata/case_data.h"
#include "recordio/unit.h"
#include "units/study_units.h"

namespace kirvo {

// Eliminates nodes n .. m+1 of y.  Returns 0, or the first pivot node K
// whose Y(K,K) is exactly zero or not finite; the reduction stops there,
// with the pivots above K already eliminated.  Nothing happens when m >= n.
int KronReduce(Matrix& y, int n, int m);

// KronReduce(data.ywork, NT, NG); a bad pivot refuses the case with a
// message naming the node, its name and the pivot's value.
void ReduceWorkMatrix(CaseData& data, const StudyUnits& units);

// The "R E D U C I D A" heading and the NG x NG block of data.ywork.
void PrintReducedMatrix(RecordUnit& report, const CaseData& data);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_KRON_REDUCTION_H_
