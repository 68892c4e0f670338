/*
 * Prints square blocks of an admittance matrix with Fortran-style formats whose repeat count is
 * itself written at run time. BuildMatrixFormats first makes the four row formats for a column
 * count; the node rows and element rows are then written with that set, and the same count must be
 * passed to both steps. The functions for the complete matrix wrap these steps with nt() as the
 * count, while other callers can use the steps directly for a smaller leading block. Each row is
 * gathered in a fixed array of output items, of which only the used part is handed to the writer.
 */
#include "network/matrix_report.h"

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "recordio/record_format.h"

namespace kirvo {

namespace {

// Room for the items of one printed row: a node number and kMaxNodes values.
using RowItems = std::array<OutItem, kMaxNodes + 1>;

// Expands an index pack so that every element is constructed from 0, which means OutItem needs no
// default constructor. The zeros are placeholders: the callers overwrite the positions they print.
RowItems BlankRowItems() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    // The index serves only to repeat the expression; the cast to void discards it and the comma
    // yields a fresh OutItem(0).
    return RowItems{((void)I, OutItem(0))...};
  }(std::make_index_sequence<kMaxNodes + 1>{});
}

}  // namespace

// In each text nH copies the next n characters literally and I2 writes the count between them, so
// the nH number must be changed together with the literal it measures. With count = 5 the names
// row becomes (6X, 5(1X,A8)). All four formats use cells nine columns wide (1 + 8 or 7 + 2), which
// keeps the columns in step; a change of width has to be made in all of them.
void BuildMatrixFormats(int count, MatrixFormats& formats) {
  WriteInternal(formats.names_row.span(), "( 4H(6X,I2,8H(1X,A8)) )", {count});
  WriteInternal(formats.numbers_row.span(), "( 4H(1X,I2,9H(7X,I2)/) )", {count});
  WriteInternal(formats.real_row.span(), "( 4H(I3,I2,10H(1X,F8.4)) )", {count});
  WriteInternal(formats.imaginary_row.span(), "( 4H(3X,I2,11H(1X,F8.4)/) )", {count});
}

void PrintMatrixNodeRows(RecordUnit& report, const MatrixFormats& formats, const CaseData& data,
                         int count) {
  RowItems items = BlankRowItems();
  // Nodes count from 1 and the array from 0. These two rows carry no leading node number, so the
  // first column sits at index 0.
  for (int node = 1; node <= count; ++node) items[node - 1] = OutItem(data.node_name[node]);
  WriteRecord(report, formats.names_row.view(),
              std::span<const OutItem>(items.data(), static_cast<std::size_t>(count)));
  // The same array is reused: the names have already been written, so they can be replaced by the
  // numbers.
  for (int node = 1; node <= count; ++node) items[node - 1] = OutItem(node);
  WriteRecord(report, formats.numbers_row.view(),
              std::span<const OutItem>(items.data(), static_cast<std::size_t>(count)));
}

void PrintMatrixElementRows(RecordUnit& report, const MatrixFormats& formats, const Matrix& y,
                            int count) {
  RowItems items = BlankRowItems();
  // Both spans look into items, so they see the values filled in later for every row. The real row
  // starts with the node number at index 0 and has count + 1 items.
  const auto row = std::span<const OutItem>(items.data(), static_cast<std::size_t>(count) + 1);
  // The imaginary row opens with three blanks in place of the number, so its span skips index 0
  // and has one item less.
  const auto parts = std::span<const OutItem>(items.data() + 1, static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    items[0] = OutItem(i);
    for (int j = 1; j <= count; ++j) items[j] = OutItem(y(i, j).re);
    WriteRecord(report, formats.real_row.view(), row);
    // Overwrites the real parts, which is possible only because their line has been written by
    // now.
    for (int j = 1; j <= count; ++j) items[j] = OutItem(y(i, j).im);
    WriteRecord(report, formats.imaginary_row.view(), parts);
  }
}

void PrintCompleteMatrixHeading(RecordUnit& report, const CaseData& data) {
  WriteRecord(report,
              "(/8X,63('-')/8X, 'M A T R I Z   A D M I T A N C I A   N O D A L   C O M P L E T A'"
              " /,8X,63('-')/)");
  MatrixFormats formats;
  BuildMatrixFormats(data.nt(), formats);
  PrintMatrixNodeRows(report, formats, data, data.nt());
}

// Builds its own format set rather than taking the heading's, so the rows can be printed
// independently of the heading call.
void PrintCompleteMatrixRows(RecordUnit& report, const CaseData& data, const Matrix& y) {
  MatrixFormats formats;
  BuildMatrixFormats(data.nt(), formats);
  PrintMatrixElementRows(report, formats, y, data.nt());
}

void PrintCompleteMatrix(RecordUnit& report, const CaseData& data, const Matrix& y) {
  PrintCompleteMatrixHeading(report, data);
  PrintCompleteMatrixRows(report, data, y);
}

}  // namespace kirvo
