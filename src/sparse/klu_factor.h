// The LU factors of a complex sparse matrix A of a fixed pattern, by KLU,
// for solving A x = b many times with few changes of A:
//
//   KluFactor(pattern)   symbolic analysis, once: the block triangular form
//                        and the fill-reducing ordering of the pattern;
//   Factor(values)       numeric factorization with partial pivoting,
//                        P A Q = L U (diagonal preferred within KLU's tolerance);
//   Refactor(values)     new values, same pattern: the pivots of the last
//                        Factor are kept (klu_refactor), which is much cheaper.
//                        When a kept pivot fails, that is when it is zero or
//                        the reciprocal pivot growth
//                            min over columns j of max|A(:,j)| / max|U(:,j)|
//                        falls below kSmallestPivotGrowth (the factors have
//                        lost the digits they hold), it factors afresh;
//   Solve(b)             x := A^-1 b in place, by forward and back
//                        substitution; no allocation.
//   Restrict(sources, wanted), SolvePart(b)
//                        the same solution where b is zero but at the
//                        entries `sources` and x is wanted only at the
//                        entries `wanted` (a network driven and watched at
//                        its machines' buses).  With the factors
//                        R^-1 A(P, Q) = L U (KLU's row scaling R, row and
//                        column orders P and Q), y := (R^-1 b)(P) is
//                        nonzero only where the columns of L reach from the
//                        sources' rows, and x(Q) at a wanted entry needs
//                        only the rows that its row of U reaches:
//                            forward  y_i -= L_ij y_j   for j in the reach of the sources
//                            back     y_k := y_k / U_kk, y_i -= U_ik y_k  for i, k in the
//                                     closure of the wanted rows,
//                        in lists made once per factorization, with 1/U_kk
//                        kept.  On ACTIVSg10k that is about 60 % of L and U.
//                        The other entries of b are left as they were.
//
// Values come as one std::complex<double> per slot of the pattern
// (sparse/sparse_pattern.h), explicit zeros included.  This is the only
// code that sees KLU's C interface: its klu_common, symbolic and numeric
// objects each live in one owner that frees them, in the right order, when
// the factor goes.  A factor is not copyable; it may be moved.
#ifndef KIRVO_SPARSE_KLU_FACTOR_H_
#define KIRVO_SPARSE_KLU_FACTOR_H_

#include <complex>
#include <memory>
#include <span>
#include <vector>

#include "sparse/sparse_pattern.h"

namespace kirvo {

// Below this reciprocal pivot growth a refactorization is replaced by a
// full factorization with fresh pivots.
inline constexpr double kSmallestPivotGrowth = 1e-10;

class KluFactor {
 public:
  // Analyzes the pattern.  Throws SparseError (kSingularNetwork) when the
  // pattern has no full structural rank, naming the column.
  explicit KluFactor(SparsePattern pattern);
  ~KluFactor();
  KluFactor(KluFactor&&) noexcept;
  KluFactor& operator=(KluFactor&&) noexcept;
  KluFactor(const KluFactor&) = delete;
  KluFactor& operator=(const KluFactor&) = delete;

  // Throw SparseError (kSingularNetwork) naming the 0-based column of the
  // first zero pivot when the matrix is singular; singular_column() then
  // gives that column, -1 when none is known.
  void Factor(std::span<const std::complex<double>> values);
  void Refactor(std::span<const std::complex<double>> values);
  int singular_column() const;

  // b has pattern().n entries; it becomes the solution.  Needs a factor.
  void Solve(std::span<std::complex<double>> b);

  // The entries (0-based, each below pattern().n) where SolvePart's b may
  // be nonzero and where its x is wanted.  Holds for every later factor.
  void Restrict(std::vector<int> sources, std::vector<int> wanted);
  // b is zero outside the sources; x := A^-1 b at the wanted entries.
  // Needs a factor and a restriction; no allocation.
  void SolvePart(std::span<std::complex<double>> b);

  const SparsePattern& pattern() const { return pattern_; }
  // How many full factorizations and kept-pivot refactorizations were made.
  int full_factors() const { return full_factors_; }
  int refactors() const { return refactors_; }

 private:
  struct Handles;
  struct Part;
  void PreparePart();
  SparsePattern pattern_;
  std::unique_ptr<Handles> handles_;
  int full_factors_ = 0;
  int refactors_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_KLU_FACTOR_H_
