/*
 * Builds the column-compressed layout of a square matrix from a list of its entries, and finds an
 * entry's slot in that layout by binary search.
 */
#include "sparse/sparse_pattern.h"

#include <algorithm>

namespace kirvo {

SparsePattern PatternWithDiagonal(int n, const std::vector<std::pair<int, int>>& entries) {
  // Column-major order: (column, row) pairs sorted, duplicates dropped.
  std::vector<std::pair<int, int>> by_column;
  by_column.reserve(entries.size() + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) by_column.emplace_back(i, i);
  for (const auto& [row, column] : entries) by_column.emplace_back(column, row);
  std::sort(by_column.begin(), by_column.end());
  by_column.erase(std::unique(by_column.begin(), by_column.end()), by_column.end());

  // Entries are counted one place late, so the running sum turns counts into starts. With n = 2
  // and the entry (1, 0), the counts 0, 2, 1 become 0, 2, 3 and the rows are 0, 1, 1.
  SparsePattern pattern;
  pattern.n = n;
  pattern.column_start.assign(static_cast<std::size_t>(n) + 1, 0);
  pattern.row_index.reserve(by_column.size());
  for (const auto& [column, row] : by_column) {
    ++pattern.column_start[static_cast<std::size_t>(column) + 1];
    pattern.row_index.push_back(row);
  }
  for (int c = 0; c < n; ++c) pattern.column_start[c + 1] += pattern.column_start[c];
  return pattern;
}

// Relies on the rows rising within a column, as the sort above leaves them.
int SlotOf(const SparsePattern& pattern, int row, int column) {
  const auto first = pattern.row_index.begin() + pattern.column_start[column];
  const auto last = pattern.row_index.begin() + pattern.column_start[column + 1];
  const auto found = std::lower_bound(first, last, row);
  if (found == last || *found != row) return -1;
  return static_cast<int>(found - pattern.row_index.begin());
}

}  // namespace kirvo
