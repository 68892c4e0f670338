#include "sparse/klu_factor.h"

#include <string>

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
  void Reset(klu_numeric* fresh) {
    if (numeric != nullptr) klu_z_free_numeric(&numeric, common);
    numeric = fresh;
  }
  ~NumericOwner() { Reset(nullptr); }
};

[[noreturn]] void ThrowSingular(const klu_common& common, const char* what) {
  throw SparseError(SparseErrorKind::kSingularNetwork,
                    std::string(what) + ": singular matrix, column " +
                        std::to_string(common.singular_col) + " has no pivot (KLU status " +
                        std::to_string(common.status) + ")");
}

}  // namespace

// Members are destroyed in reverse order: the numeric object first, then
// the symbolic one, then the common block both are freed through.
struct KluFactor::Handles {
  CommonOwner common;
  SymbolicOwner symbolic;
  NumericOwner numeric;
};

KluFactor::KluFactor(SparsePattern pattern)
    : pattern_(std::move(pattern)), handles_(std::make_unique<Handles>()) {
  klu_common* common = &handles_->common.common;
  handles_->symbolic.common = common;
  handles_->numeric.common = common;
  handles_->symbolic.symbolic =
      klu_analyze(pattern_.n, Writable(pattern_.column_start.data()),
                  Writable(pattern_.row_index.data()), common);
  if (handles_->symbolic.symbolic == nullptr) ThrowSingular(*common, "symbolic analysis");
  if (common->structural_rank < pattern_.n) {
    throw SparseError(SparseErrorKind::kSingularNetwork,
                      "symbolic analysis: the pattern has structural rank " +
                          std::to_string(common->structural_rank) + " of " +
                          std::to_string(pattern_.n));
  }
}

KluFactor::~KluFactor() = default;
KluFactor::KluFactor(KluFactor&&) noexcept = default;
KluFactor& KluFactor::operator=(KluFactor&&) noexcept = default;

void KluFactor::Factor(std::span<const std::complex<double>> values) {
  klu_common* common = &handles_->common.common;
  handles_->numeric.Reset(nullptr);
  klu_numeric* numeric =
      klu_z_factor(Writable(pattern_.column_start.data()), Writable(pattern_.row_index.data()),
                   Writable(values.data()), handles_->symbolic.symbolic, common);
  if (numeric == nullptr || common->status != KLU_OK) {
    if (numeric != nullptr) klu_z_free_numeric(&numeric, common);
    ThrowSingular(*common, "factorization");
  }
  handles_->numeric.Reset(numeric);
  ++full_factors_;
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
  const bool kept = klu_z_refactor(starts, rows, x, handles_->symbolic.symbolic,
                                   handles_->numeric.numeric, common) != 0 &&
                    common->status == KLU_OK &&
                    klu_z_rgrowth(starts, rows, x, handles_->symbolic.symbolic,
                                  handles_->numeric.numeric, common) != 0 &&
                    common->rgrowth >= kSmallestPivotGrowth;
  if (!kept) {
    Factor(values);
    return;
  }
  ++refactors_;
}

void KluFactor::Solve(std::span<std::complex<double>> b) {
  klu_common* common = &handles_->common.common;
  klu_z_solve(handles_->symbolic.symbolic, handles_->numeric.numeric, pattern_.n, 1,
              reinterpret_cast<double*>(b.data()), common);
}

}  // namespace kirvo
