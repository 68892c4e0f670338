/*
 * Wraps KLU in three steps: the constructor analyzes the pattern, Factor or Refactor makes the
 * numeric factors, and Solve substitutes through KLU. Once Restrict has been called, each new
 * factorization also runs PreparePart, which copies the factors out of KLU and keeps the entries
 * of L and U that the chosen sources and wanted entries need, so that SolvePart can work on plain
 * arrays. Restrict may come before or after the first factorization, but SolvePart needs both. The
 * solves share scratch space inside the object, so one factor cannot serve two solves at once.
 */
#include "sparse/klu_factor.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <klu.h>

#include "sparse/sparse_error.h"

namespace kirvo {

namespace {

// KLU reads the pattern and values through non-const pointers but writes
// neither.
int* Writable(const int* p) { return const_cast<int*>(p); }
double* Writable(const std::complex<double>* p) {
  // std::complex<double> is laid out as double[2] (real, imaginary), KLU's
  // interleaved complex form.
  return reinterpret_cast<double*>(const_cast<std::complex<double>*>(p));
}

// KLU's control and statistics block.
struct CommonOwner {
  klu_common common;
  // klu_defaults has to fill the block before any other KLU call reads it.
  CommonOwner() { klu_defaults(&common); }
};

struct SymbolicOwner {
  klu_symbolic* symbolic = nullptr;
  klu_common* common = nullptr;
  ~SymbolicOwner() {
    if (symbolic != nullptr) klu_free_symbolic(&symbolic, common);
  }
};

struct NumericOwner {
  klu_numeric* numeric = nullptr;
  klu_common* common = nullptr;
  // Takes ownership of fresh after freeing the held object; null just frees. Passing the pointer
  // already held would keep a freed object.
  void Reset(klu_numeric* fresh) {
    if (numeric != nullptr) klu_z_free_numeric(&numeric, common);
    numeric = fresh;
  }
  ~NumericOwner() { Reset(nullptr); }
};

[[noreturn]] void ThrowSingular(const klu_common& common, const char* what) {
  throw SparseError(SparseErrorKind::kSingularNetwork,
                    std::string(what) + ": matriz singular, la columna " +
                        std::to_string(common.singular_col) + " no tiene pivote (estado KLU " +
                        std::to_string(common.status) + ")");
}

}  // namespace

// The restricted solution's lists, remade from the factors after each
// factorization.  Positions are those of the permuted matrix.
struct KluFactor::Part {
  // Sorted and free of duplicates. source_position and source_scale run parallel to sources, and
  // wanted_position to wanted.
  std::vector<int> sources, wanted;  // as Restrict got them
  bool restricted = false;
  bool general = false;  // off-diagonal blocks: SolvePart uses Solve
  // y(source_position[s]) := b(sources[s]) * source_scale[s]
  std::vector<int> source_position;
  std::vector<double> source_scale;
  std::vector<int> wanted_position;  // x(wanted[w]) = y(wanted_position[w])
  // Covers each position that the forward or back lists touch, so y can be reused without clearing
  // all n entries.
  std::vector<int> cleared;          // positions set to zero before each solution
  // Forward: per reached column j (ascending), its entries of L below the
  // diagonal at forward_rows/forward_values[forward_start[c] ..
  // forward_start[c + 1]).
  std::vector<int> forward_column, forward_start, forward_rows;
  std::vector<std::complex<double>> forward_values;
  // Back: per needed column k (descending), 1/U_kk and its entries of U
  // above the diagonal in needed rows.
  std::vector<int> back_column, back_start, back_rows;
  std::vector<std::complex<double>> back_inverse, back_values;
  std::vector<std::complex<double>> y;
  // The extracted factors and the marks of the searches.
  std::vector<int> lp, li, up, ui, fp, fi, p, q, r;
  std::vector<double> lx, lz, ux, uz, fx, fz, rs;
  // Left by ListForward as the set of positions the sources reach; ListBack reads it afterwards.
  std::vector<char> mark;
  std::vector<int> stack;

  // To be called in the order declared: Place needs the permutations from Extract, ListForward the
  // positions from Place, and ListBack the marks and the cleared list from ListForward.
  void Extract(klu_numeric* numeric, klu_symbolic* symbolic, klu_common* common, int n);
  void Place(bool scaled, int n);
  void ListForward(int n);
  void ListBack(int n);
};

// Members are destroyed in reverse order: the numeric object first, then
// the symbolic one, then the common block both are freed through.
struct KluFactor::Handles {
  CommonOwner common;
  SymbolicOwner symbolic;
  NumericOwner numeric;
  KluFactor::Part part;
};

KluFactor::KluFactor(SparsePattern pattern)
    : pattern_(std::move(pattern)), handles_(std::make_unique<Handles>()) {
  klu_common* common = &handles_->common.common;
  // The owners point into the same heap block that holds the common block. Moving a KluFactor
  // moves just the unique_ptr, so these pointers stay valid.
  handles_->symbolic.common = common;
  handles_->numeric.common = common;
  handles_->symbolic.symbolic =
      klu_analyze(pattern_.n, Writable(pattern_.column_start.data()),
                  Writable(pattern_.row_index.data()), common);
  if (handles_->symbolic.symbolic == nullptr) ThrowSingular(*common, "analisis simbolico");
  // KLU can return an analysis even when the structural rank is below n. Such a pattern is
  // singular whatever its values, for example when a column is empty, so it is refused before any
  // factorization.
  if (common->structural_rank < pattern_.n) {
    throw SparseError(SparseErrorKind::kSingularNetwork,
                      "analisis simbolico: el patron tiene rango estructural " +
                          std::to_string(common->structural_rank) + " de " +
                          std::to_string(pattern_.n));
  }
}

KluFactor::~KluFactor() = default;
KluFactor::KluFactor(KluFactor&&) noexcept = default;
KluFactor& KluFactor::operator=(KluFactor&&) noexcept = default;

void KluFactor::Factor(std::span<const std::complex<double>> values) {
  klu_common* common = &handles_->common.common;
  // Freed first, so that old and new factors are not held together. If the factorization then
  // fails, no factor is left, and a later Refactor starts with a full one.
  handles_->numeric.Reset(nullptr);
  klu_numeric* numeric =
      klu_z_factor(Writable(pattern_.column_start.data()), Writable(pattern_.row_index.data()),
                   Writable(values.data()), handles_->symbolic.symbolic, common);
  if (numeric == nullptr || common->status != KLU_OK) {
    // The new object has no owner yet, so it must be freed by hand before the throw.
    if (numeric != nullptr) klu_z_free_numeric(&numeric, common);
    ThrowSingular(*common, "factorizacion");
  }
  handles_->numeric.Reset(numeric);
  ++full_factors_;
  PreparePart();
}

int KluFactor::singular_column() const {
  const klu_common& common = handles_->common.common;
  // Reflects the last KLU call on this object, so read it right after the failure; a later call
  // may overwrite the status.
  return common.status == KLU_SINGULAR && common.singular_col < pattern_.n
             ? static_cast<int>(common.singular_col)
             : -1;
}

void KluFactor::Refactor(std::span<const std::complex<double>> values) {
  if (handles_->numeric.numeric == nullptr) {
    Factor(values);
    return;
  }
  klu_common* common = &handles_->common.common;
  int* const starts = Writable(pattern_.column_start.data());
  int* const rows = Writable(pattern_.row_index.data());
  double* const x = Writable(values.data());
  // The order matters: the growth is measured on the refactored values, and rgrowth holds this
  // matrix's figure only after klu_z_rgrowth has succeeded. A scaled column whose largest entry is
  // 1 in A and 1e11 in U gives 1e-11, below the limit, and leads to a full factorization.
  const bool kept = klu_z_refactor(starts, rows, x, handles_->symbolic.symbolic,
                                   handles_->numeric.numeric, common) != 0 &&
                    common->status == KLU_OK &&
                    klu_z_rgrowth(starts, rows, x, handles_->symbolic.symbolic,
                                  handles_->numeric.numeric, common) != 0 &&
                    common->rgrowth >= kSmallestPivotGrowth;
  if (!kept) {
    // Factor does its own counting and calls PreparePart, so returning here avoids doing either
    // twice.
    Factor(values);
    return;
  }
  ++refactors_;
  PreparePart();
}

void KluFactor::Solve(std::span<std::complex<double>> b) {
  klu_common* common = &handles_->common.common;
  klu_z_solve(handles_->symbolic.symbolic, handles_->numeric.numeric, pattern_.n, 1,
              reinterpret_cast<double*>(b.data()), common);
}

}  // namespace kirvo

namespace kirvo {

void KluFactor::Restrict(std::vector<int> sources, std::vector<int> wanted) {
  Part& part = handles_->part;
  // Both lists are checked before anything is stored, so a bad index leaves the previous
  // restriction in force.
  for (const std::vector<int>* list : {&sources, &wanted}) {
    for (int i : *list) {
      if (i < 0 || i >= pattern_.n) {
        throw SparseError(SparseErrorKind::kInvalidStudy,
                          "solucion restringida: la entrada " + std::to_string(i) + " de " +
                              std::to_string(pattern_.n));
      }
    }
  }
  // {7, 2, 7} becomes {2, 7}, so an entry is loaded or read out once per solution.
  for (std::vector<int>* list : {&sources, &wanted}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  part.sources = std::move(sources);
  part.wanted = std::move(wanted);
  part.restricted = true;
  // Without a factor there is nothing to extract yet; the next Factor prepares the lists.
  if (handles_->numeric.numeric != nullptr) PreparePart();
}

namespace {

// Marks, from the seeds, every index reached along the lists
// index[start[i] .. start[i + 1]) of each index reached; stack is scratch.
void Reach(const std::vector<int>& seeds, const std::vector<int>& start,
           const std::vector<int>& index, std::vector<char>& mark, std::vector<int>& stack) {
  stack.clear();
  for (int k : seeds) {
    if (mark[k] == 0) {
      // Marking on push lets an index enter the stack at most once, which bounds the work and ends
      // the search even on cycles. The caller must supply mark zeroed.
      mark[k] = 1;
      stack.push_back(k);
    }
  }
  while (!stack.empty()) {
    const int j = stack.back();
    stack.pop_back();
    for (int s = start[j]; s < start[j + 1]; ++s) {
      const int i = index[s];
      if (mark[i] == 0) {
        mark[i] = 1;
        stack.push_back(i);
      }
    }
  }
}

}  // namespace

// The factors as KLU's arrays: L, U, the off-diagonal blocks, the
// permutations and the row scale factors.
void KluFactor::Part::Extract(klu_numeric* numeric, klu_symbolic* symbolic, klu_common* common,
                              int n) {
  lp.resize(n + 1);
  up.resize(n + 1);
  fp.resize(n + 1);
  // The counts include fill-in and can change when a full factorization picks other pivots, so the
  // arrays are sized again each time.
  li.resize(numeric->lnz);
  lx.resize(numeric->lnz);
  lz.resize(numeric->lnz);
  ui.resize(numeric->unz);
  ux.resize(numeric->unz);
  uz.resize(numeric->unz);
  // The extra place keeps these arrays non-empty when there are no off-diagonal entries.
  const std::size_t off = static_cast<std::size_t>(numeric->nzoff) + 1;
  fi.resize(off);
  fx.resize(off);
  fz.resize(off);
  p.resize(n);
  q.resize(n);
  r.resize(static_cast<std::size_t>(symbolic->nblocks) + 1);
  rs.resize(n);
  if (klu_z_extract(numeric, symbolic, lp.data(), li.data(), lx.data(), lz.data(), up.data(),
                    ui.data(), ux.data(), uz.data(), fp.data(), fi.data(), fx.data(), fz.data(),
                    p.data(), q.data(), rs.data(), r.data(), common) == 0) {
    throw SparseError(SparseErrorKind::kSingularNetwork,
                      "solucion restringida: los factores no se pueden leer (estado KLU " +
                          std::to_string(common->status) + ")");
  }
  // Entries outside the diagonal blocks are not part of L and U and would have to enter the back
  // substitution separately, which the lists do not do.
  general = numeric->nzoff != 0;
  y.assign(n, 0.0);
}

// The sources' and wanted entries' places in pivot order.
void KluFactor::Part::Place(bool scaled, int n) {
  // Inverts the permutations: p = {2, 0, 1} gives row_position[2] = 0, so a source in row 2 is
  // loaded at position 0.
  std::vector<int> row_position(n), column_position(n);
  for (int k = 0; k < n; ++k) {
    row_position[p[k]] = k;
    column_position[q[k]] = k;
  }
  source_position.clear();
  source_scale.clear();
  for (int i : sources) {
    source_position.push_back(row_position[i]);
    // KLU keeps the row scale factors in pivot order.
    source_scale.push_back(scaled ? 1.0 / rs[row_position[i]] : 1.0);
  }
  wanted_position.clear();
  // Wanted entries go through the column order, since x is permuted by Q while b is permuted by P.
  for (int i : wanted) wanted_position.push_back(column_position[i]);
}

// Forward reach: from the sources' positions down the columns of L.
void KluFactor::Part::ListForward(int n) {
  mark.assign(n, 0);
  Reach(source_position, lp, li, mark, stack);
  forward_column.clear();
  forward_start.assign(1, 0);
  forward_rows.clear();
  forward_values.clear();
  cleared.clear();
  // Ascending order lets SolvePart treat y_j as final when it reaches column j, as L updates a
  // position from lower columns alone. With L entries at (2,0) and (3,2) and a source at 0,
  // columns 0, 2 and 3 are listed and forward_start is {0, 1, 2, 2}.
  for (int j = 0; j < n; ++j) {
    if (mark[j] == 0) continue;
    cleared.push_back(j);
    forward_column.push_back(j);
    for (int s = lp[j]; s < lp[j + 1]; ++s) {
      if (li[s] == j) continue;  // the unit diagonal
      forward_rows.push_back(li[s]);
      forward_values.emplace_back(lx[s], lz[s]);
    }
    forward_start.push_back(static_cast<int>(forward_rows.size()));
  }
}

// Back closure: from the wanted positions along the rows of U (its
// columns read backwards: row i needs column k where U_ik != 0).
void KluFactor::Part::ListBack(int n) {
  std::vector<int> row_start(n + 1, 0);
  for (int k = 0; k < n; ++k) {
    // Counts are stored one place up so that the running sum yields starts: rows with 2, 0 and 1
    // entries give {0, 2, 2, 3}.
    for (int s = up[k]; s < up[k + 1]; ++s) ++row_start[ui[s] + 1];
  }
  for (int i = 0; i < n; ++i) row_start[i + 1] += row_start[i];
  std::vector<int> row_columns(static_cast<std::size_t>(row_start[n]));
  // A separate write cursor per row, because Reach still needs row_start intact.
  std::vector<int> next(row_start.begin(), row_start.end() - 1);
  for (int k = 0; k < n; ++k) {
    for (int s = up[k]; s < up[k + 1]; ++s) row_columns[next[ui[s]]++] = k;
  }
  std::vector<char> needed(n, 0);
  Reach(wanted_position, row_start, row_columns, needed, stack);
  back_column.clear();
  back_start.assign(1, 0);
  back_rows.clear();
  back_values.clear();
  back_inverse.clear();
  for (int k = n - 1; k >= 0; --k) {
    if (needed[k] == 0) continue;
    // The forward pass does not touch this position, but the back pass does; without clearing, it
    // would start from the previous solution's value. Marked positions are already in the list.
    if (mark[k] == 0) cleared.push_back(k);
    back_column.push_back(k);
    std::complex<double> diagonal = 0.0;
    for (int s = up[k]; s < up[k + 1]; ++s) {
      const int i = ui[s];
      const std::complex<double> u(ux[s], uz[s]);
      if (i == k) {
        diagonal = u;
      } else if (needed[i] != 0) {
        back_rows.push_back(i);
        back_values.push_back(u);
      }
    }
    back_inverse.push_back(1.0 / diagonal);
    back_start.push_back(static_cast<int>(back_rows.size()));
  }
}

void KluFactor::PreparePart() {
  Part& part = handles_->part;
  if (!part.restricted) return;
  klu_common* common = &handles_->common.common;
  const int n = pattern_.n;
  part.Extract(handles_->numeric.numeric, handles_->symbolic.symbolic, common, n);
  // The lists may be stale from here on, which does no harm because SolvePart checks general
  // first.
  if (part.general) return;
  part.Place(common->scale > 0, n);
  part.ListForward(n);
  part.ListBack(n);
}

void KluFactor::SolvePart(std::span<std::complex<double>> b) {
  Part& part = handles_->part;
  if (part.general) {
    Solve(b);
    return;
  }
  // Complex products written out (as KLU's own kernels do), without the
  // library's checks for infinite operands.
  std::complex<double>* const y = part.y.data();
  for (int k : part.cleared) y[k] = 0.0;
  for (std::size_t s = 0; s < part.sources.size(); ++s) {
    // Source entries are read before any result is written, so an index may be both source and
    // wanted.
    y[part.source_position[s]] = b[part.sources[s]] * part.source_scale[s];
  }
  const auto subtract = [](std::complex<double>& target, const std::complex<double>& a,
                           double re, double im) {
    target = {target.real() - (a.real() * re - a.imag() * im),
              target.imag() - (a.real() * im + a.imag() * re)};
  };
  const int* const forward_start = part.forward_start.data();
  const int* const forward_rows = part.forward_rows.data();
  const std::complex<double>* const forward_values = part.forward_values.data();
  for (std::size_t c = 0; c < part.forward_column.size(); ++c) {
    const std::complex<double> yj = y[part.forward_column[c]];
    for (int s = forward_start[c]; s < forward_start[c + 1]; ++s) {
      subtract(y[forward_rows[s]], forward_values[s], yj.real(), yj.imag());
    }
  }
  const int* const back_start = part.back_start.data();
  const int* const back_rows = part.back_rows.data();
  const std::complex<double>* const back_values = part.back_values.data();
  // For U = [[2, 1], [0, 4]] and y = {5, 8}, column 1 gives 8 * 0.25 = 2 and lowers y_0 to 3, then
  // column 0 gives 3 * 0.5 = 1.5.
  for (std::size_t c = 0; c < part.back_column.size(); ++c) {
    const int k = part.back_column[c];
    const std::complex<double> inverse = part.back_inverse[c];
    const double re = y[k].real() * inverse.real() - y[k].imag() * inverse.imag();
    const double im = y[k].real() * inverse.imag() + y[k].imag() * inverse.real();
    y[k] = {re, im};
    for (int s = back_start[c]; s < back_start[c + 1]; ++s) {
      subtract(y[back_rows[s]], back_values[s], re, im);
    }
  }
  for (std::size_t w = 0; w < part.wanted.size(); ++w) {
    b[part.wanted[w]] = y[part.wanted_position[w]];
  }
}

}  // namespace kirvo
