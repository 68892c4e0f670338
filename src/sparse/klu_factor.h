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
  // first zero pivot when the matrix is singular.
  void Factor(std::span<const std::complex<double>> values);
  void Refactor(std::span<const std::complex<double>> values);

  // b has pattern().n entries; it becomes the solution.  Needs a factor.
  void Solve(std::span<std::complex<double>> b);

  const SparsePattern& pattern() const { return pattern_; }
  // How many full factorizations and kept-pivot refactorizations were made.
  int full_factors() const { return full_factors_; }
  int refactors() const { return refactors_; }

 private:
  struct Handles;
  SparsePattern pattern_;
  std::unique_ptr<Handles> handles_;
  int full_factors_ = 0;
  int refactors_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_KLU_FACTOR_H_
