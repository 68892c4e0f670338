// The printout of an admittance matrix in the report file: a heading, a row
// of node names, a row of node numbers, then for every node i two lines, the
// real parts of row i over its imaginary parts, and an empty line.  Each
// cell therefore reads as real part over imaginary part.  Rows are never
// folded: 20 nodes give 186-character lines, 99 nodes 897.
//
// The four row formats depend on the column count c and are built once per
// count by writing c into 50-character texts (MatrixFormats):
//   names row      (6X,cc(1X,A8))      numbers row     (1X,cc(7X,I2)/)
//   real row       (I3,cc(1X,F8.4))    imaginary row   (3X,cc(1X,F8.4)/)
// with c written as I2 (a one-digit count leaves a blank before it).  The
// complete matrices use the set built with NT, the reduced ones (Kron) the
// set built with NG; each printout builds its set.
#ifndef KIRVO_NETWORK_MATRIX_REPORT_H_
#define KIRVO_NETWORK_MATRIX_REPORT_H_

#include "casedata/case_data.h"
#include "recordio/fixed_text.h"
#include "recordio/unit.h"

namespace kirvo {

using FormatText = FixedText<50>;

struct MatrixFormats {
  FormatText names_row;
  FormatText numbers_row;
  FormatText real_row;
  FormatText imaginary_row;
};

// The four row formats for `count` columns (1 .. 99).
void BuildMatrixFormats(int count, MatrixFormats& formats);

// The "C O M P L E T A" heading, the names row and the numbers row (with
// the empty line after it) of nodes 1 .. NT.
void PrintCompleteMatrixHeading(RecordUnit& report, const CaseData& data);

// The real/imaginary row pairs of y for nodes 1 .. NT, each pair followed
// by an empty line.
void PrintCompleteMatrixRows(RecordUnit& report, const CaseData& data, const Matrix& y);

// Heading and rows of the complete matrix y.
void PrintCompleteMatrix(RecordUnit& report, const CaseData& data, const Matrix& y);

// The names row and the numbers row of nodes 1 .. count with formats.
void PrintMatrixNodeRows(RecordUnit& report, const MatrixFormats& formats, const CaseData& data,
                         int count);

// The row pairs of the leading count x count block of y with formats.
void PrintMatrixElementRows(RecordUnit& report, const MatrixFormats& formats, const Matrix& y,
                            int count);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_MATRIX_REPORT_H_
