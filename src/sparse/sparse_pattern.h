// The pattern of a square sparse matrix in compressed columns (CSC), the
// form KLU factors and the sparse engine assembles its matrices in:
//
//   the entries of column c are the slots column_start[c] .. column_start[c+1]-1,
//   row_index[slot] is the row of the entry in that slot, rising within a column,
//
// so a matrix of the pattern is the pattern plus one value per slot.  The
// slots are fixed once the pattern is made: a change of values that keeps
// the pattern (a branch opened, a fault applied) writes the same slots, and
// an entry that becomes zero stays in the pattern as an explicit zero.
#ifndef KIRVO_SPARSE_SPARSE_PATTERN_H_
#define KIRVO_SPARSE_SPARSE_PATTERN_H_

#include <utility>
#include <vector>

namespace kirvo {

struct SparsePattern {
  int n = 0;                      // rows = columns
  std::vector<int> column_start;  // n + 1 entries, column_start[0] = 0
  std::vector<int> row_index;     // one per slot

  int slot_count() const { return static_cast<int>(row_index.size()); }
};

// The pattern holding every (row, column) of entries (duplicates merged) and
// every diagonal entry of an n x n matrix.
SparsePattern PatternWithDiagonal(int n, const std::vector<std::pair<int, int>>& entries);

// The slot of entry (row, column), or -1 when the pattern has none.
int SlotOf(const SparsePattern& pattern, int row, int column);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_SPARSE_PATTERN_H_
