/*
 * Eliminates nodes from an admittance matrix by Gaussian steps on its diagonal pivots, and prints
 * the block that is left. KronReduce does the arithmetic on whatever matrix it is given and
 * reports a bad pivot through its return value. ReduceWorkMatrix applies it to data.ywork and
 * turns a nonzero result into a refusal message. PrintReducedMatrix only reads data.ywork, so it
 * has to run after the reduction; before it, the same block would still hold elements of the
 * complete matrix.
 */
#include "network/kron_reduction.h"

#include <cmath>
#include <string>

#include "casedata/complex.h"
#include "casedata/refusal_text.h"
#include "network/matrix_report.h"
#include "recordio/record_format.h"

namespace kirvo {

namespace {

// Tests the pivot before it is used as a divisor. A purely real or purely imaginary pivot passes,
// since one nonzero part is enough; -0.0 counts as zero. There is no size threshold, so a very
// small finite pivot is accepted.
bool UsablePivot(const ComplexD& pivot) {
  if (!std::isfinite(pivot.re) || !std::isfinite(pivot.im)) return false;
  return pivot.re != 0.0 || pivot.im != 0.0;
}

}  // namespace

// Nodes are numbered from 1. Example with n = 2, m = 1 and real elements Y(1,1) = 3, Y(1,2) =
// Y(2,1) = -2, Y(2,2) = 4: the product is 4, the update 4 / 4 = 1, and Y(1,1) becomes 2.
int KronReduce(Matrix& y, int n, int m) {
  // Going downwards keeps the remaining nodes a leading block, so each pass works on a square that
  // is one row and one column smaller.
  for (int pivot_node = n; pivot_node > m; --pivot_node) {
    const ComplexD pivot = y(pivot_node, pivot_node);
    // The test must come before the updates of this pass: the caller reads Y(K,K) back for its
    // message and finds the value that was refused.
    if (!UsablePivot(pivot)) return pivot_node;
    // Both loops stop below the pivot node, so the pivot's row and column are read but not written
    // during the pass. That is what allows the update to be done in place.
    for (int j = 1; j < pivot_node; ++j) {
      const ComplexD yj = y(j, pivot_node);
      for (int k = 1; k < pivot_node; ++k) {
        const ComplexD yk = y(pivot_node, k);
        const ComplexD product{yj.re * yk.re - yj.im * yk.im, yj.re * yk.im + yj.im * yk.re};
        const ComplexD update = ComplexQuotient(product, pivot);
        // Element (j,k) takes part in no other update of this pass, so it can be overwritten at
        // once.
        ComplexD& element = y(j, k);
        element.re = element.re - update.re;
        element.im = element.im - update.im;
      }
    }
  }
  return 0;
}

void ReduceWorkMatrix(CaseData& data, const StudyUnits& units) {
  // The returned node doubles as status and as index: 0 means every elimination went through, any
  // other value addresses both the diagonal element and the node's name below.
  const int node = KronReduce(data.ywork, data.nt(), data.ng);
  if (node == 0) return;
  const ComplexD pivot = data.ywork(node, node);
  std::string detail = "REDUCCION DE KRON: PIVOTE NULO O NO FINITO EN EL NUDO ";
  detail += std::to_string(node);
  detail += " (";
  detail += QuotedName(data.node_name[node].view());
  detail += "): Y(";
  detail += std::to_string(node);
  detail += ',';
  detail += std::to_string(node);
  detail += ") = ";
  detail += RefusalValue(pivot.re);
  detail += " / ";
  detail += RefusalValue(pivot.im);
  RefuseCase(units, detail);
}

void PrintReducedMatrix(RecordUnit& report, const CaseData& data) {
  WriteRecord(report,
              "(//7X,64('-')/,7X, 'M A T R I Z    A D M I T A N C I A   N O D A L   R E D U C I D A'"
              "/12X,'A   L O S   N U D O S   C O N   G E N E R A D O R E S'/ 7X,64('-')/)");
  MatrixFormats formats;
  // The formats are built for ng columns, the width of the reduced block; a set built for nt()
  // would not match the rows printed here.
  BuildMatrixFormats(data.ng, formats);
  PrintMatrixNodeRows(report, formats, data, data.ng);
  PrintMatrixElementRows(report, formats, data.ywork, data.ng);
}

}  // namespace kirvo
