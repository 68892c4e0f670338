// KluFactor against dense LU: every solution is compared with Eigen's
// partial-pivot solution of the same matrix, formed in the test from the
// same entries.
#include "sparse/klu_factor.h"

#include <complex>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "sparse/sparse_error.h"

namespace kirvo {
namespace {

using Complex = std::complex<double>;

struct Entry {
  int row;
  int column;
  Complex value;
};

// A 5 x 5 network-like matrix: a ring 0-1-2-3-0 with a spur 3-4, every
// branch a series admittance, explicit zero in (2, 4)/(4, 2) so that the
// pattern holds an entry whose value is zero.
std::vector<Entry> RingWithSpur(Complex shunt) {
  const std::vector<std::pair<int, int>> branches = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}};
  std::vector<Entry> entries;
  std::vector<Complex> diagonal(5, shunt);
  for (std::size_t k = 0; k < branches.size(); ++k) {
    const Complex y = 1.0 / Complex(0.01 * (k + 1), 0.1 + 0.02 * k);
    const auto [f, t] = branches[k];
    entries.push_back({f, t, -y});
    entries.push_back({t, f, -y});
    diagonal[f] += y;
    diagonal[t] += y;
  }
  for (int i = 0; i < 5; ++i) entries.push_back({i, i, diagonal[i]});
  entries.push_back({2, 4, 0.0});
  entries.push_back({4, 2, 0.0});
  return entries;
}

SparsePattern PatternOf(int n, const std::vector<Entry>& entries) {
  std::vector<std::pair<int, int>> places;
  for (const Entry& e : entries) places.emplace_back(e.row, e.column);
  return PatternWithDiagonal(n, places);
}

std::vector<Complex> ValuesOf(const SparsePattern& pattern, const std::vector<Entry>& entries) {
  std::vector<Complex> values(pattern.slot_count());
  for (const Entry& e : entries) values[SlotOf(pattern, e.row, e.column)] += e.value;
  return values;
}

Eigen::VectorXcd DenseSolution(int n, const std::vector<Entry>& entries,
                               const std::vector<Complex>& b) {
  Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(n, n);
  for (const Entry& e : entries) a(e.row, e.column) += e.value;
  Eigen::VectorXcd rhs(n);
  for (int i = 0; i < n; ++i) rhs(i) = b[i];
  return a.partialPivLu().solve(rhs);
}

std::vector<Complex> RightHandSide(int n) {
  std::vector<Complex> b;
  for (int i = 0; i < n; ++i) b.emplace_back(1.0 + i, 0.5 - 0.25 * i);
  return b;
}

void ExpectSolves(KluFactor& factor, const std::vector<Entry>& entries) {
  const int n = factor.pattern().n;
  std::vector<Complex> x = RightHandSide(n);
  const Eigen::VectorXcd expected = DenseSolution(n, entries, x);
  factor.Solve(x);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(x[i].real(), expected(i).real(), 1e-12 * std::abs(expected(i))) << "row " << i;
    EXPECT_NEAR(x[i].imag(), expected(i).imag(), 1e-12 * std::abs(expected(i))) << "row " << i;
  }
}

TEST(PatternWithDiagonal, HoldsEveryDiagonalAndMergesDuplicates) {
  const SparsePattern p = PatternWithDiagonal(3, {{2, 0}, {0, 2}, {2, 0}});
  EXPECT_EQ(p.column_start, (std::vector<int>{0, 2, 3, 5}));
  EXPECT_EQ(p.row_index, (std::vector<int>{0, 2, 1, 0, 2}));
  EXPECT_EQ(SlotOf(p, 2, 0), 1);
  EXPECT_EQ(SlotOf(p, 1, 0), -1);
}

TEST(KluFactor, SolvesAsDenseLuDoes) {
  const std::vector<Entry> entries = RingWithSpur(Complex(0.2, -0.1));
  KluFactor factor(PatternOf(5, entries));
  factor.Factor(ValuesOf(factor.pattern(), entries));
  ExpectSolves(factor, entries);
  EXPECT_EQ(factor.full_factors(), 1);
}

TEST(KluFactor, RefactorKeepsThePivotsWhenOnlyValuesChange) {
  const std::vector<Entry> before = RingWithSpur(Complex(0.2, -0.1));
  KluFactor factor(PatternOf(5, before));
  factor.Factor(ValuesOf(factor.pattern(), before));
  // Other shunts and the explicit zero made an entry: the same pattern.
  std::vector<Entry> after = RingWithSpur(Complex(5.0, 3.0));
  after.push_back({2, 4, Complex(-0.5, 1.0)});
  factor.Refactor(ValuesOf(factor.pattern(), after));
  ExpectSolves(factor, after);
  EXPECT_EQ(factor.full_factors(), 1);
  EXPECT_EQ(factor.refactors(), 1);
}

// Values whose diagonal is zero: the pivots chosen for a diagonally
// dominant matrix all fail, and the factor is made afresh with others.
TEST(KluFactor, RefactorWhosePivotsFailFactorsAfresh) {
  const std::vector<Entry> dominant = {
      {0, 0, Complex(4, 1)}, {0, 1, Complex(1, 0)}, {1, 0, Complex(0, 1)}, {1, 1, Complex(4, -2)}};
  KluFactor factor(PatternOf(2, dominant));
  factor.Factor(ValuesOf(factor.pattern(), dominant));
  const std::vector<Entry> swapped = {
      {0, 0, 0.0}, {0, 1, Complex(2, 1)}, {1, 0, Complex(1, -3)}, {1, 1, 0.0}};
  factor.Refactor(ValuesOf(factor.pattern(), swapped));
  ExpectSolves(factor, swapped);
  EXPECT_EQ(factor.full_factors(), 2);
  EXPECT_EQ(factor.refactors(), 0);
}

TEST(KluFactor, SingularMatrixIsRefused) {
  const std::vector<Entry> singular = {
      {0, 0, Complex(1, 1)}, {0, 1, Complex(2, 2)}, {1, 0, Complex(1, 1)}, {1, 1, Complex(2, 2)}};
  KluFactor factor(PatternOf(2, singular));
  try {
    factor.Factor(ValuesOf(factor.pattern(), singular));
    FAIL() << "a singular matrix was factored";
  } catch (const SparseError& e) {
    EXPECT_EQ(e.kind(), SparseErrorKind::kSingularNetwork);
  }
  // Nor does a refactor of the same values pass it.
  const std::vector<Entry> regular = {
      {0, 0, Complex(3, 0)}, {0, 1, Complex(1, 0)}, {1, 0, Complex(1, 0)}, {1, 1, Complex(3, 0)}};
  factor.Factor(ValuesOf(factor.pattern(), regular));
  EXPECT_EQ(factor.singular_column(), -1);
  EXPECT_THROW(factor.Refactor(ValuesOf(factor.pattern(), singular)), SparseError);
}

// The column without a pivot is the one the caller can name: here the
// third, whose only entry is a zero on the diagonal.
TEST(KluFactor, SingularMatrixNamesItsColumn) {
  const std::vector<Entry> entries = {{0, 0, Complex(2, 1)}, {1, 1, Complex(3, 0)},
                                      {2, 2, 0.0},           {0, 1, Complex(1, 0)}};
  KluFactor factor(PatternOf(3, entries));
  EXPECT_THROW(factor.Factor(ValuesOf(factor.pattern(), entries)), SparseError);
  EXPECT_EQ(factor.singular_column(), 2);
}

// A mesh of side x side nodes, each joined to its right and lower
// neighbours by series admittances of varied size, every node with a
// shunt; rows scaled apart by up to 1e3 so that KLU's row scaling counts.
// Values unsymmetric, pattern symmetric, as a network with its fault
// shunts and identity rows is.
std::vector<Entry> Mesh(int side, double shunt_scale) {
  std::vector<Entry> entries;
  const int n = side * side;
  std::vector<Complex> diagonal(n);
  for (int i = 0; i < n; ++i) diagonal[i] = shunt_scale * Complex(0.05 + 0.01 * (i % 7), -0.02);
  const auto join = [&](int a, int b, int k) {
    const Complex y = 1.0 / Complex(0.005 * (1 + k % 5), 0.05 + 0.03 * (k % 11));
    entries.push_back({a, b, -y});
    entries.push_back({b, a, -y * Complex(1.0, 0.01 * (k % 3))});
    diagonal[a] += y;
    diagonal[b] += y;
  };
  int k = 0;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      if (c + 1 < side) join(r * side + c, r * side + c + 1, k++);
      if (r + 1 < side) join(r * side + c, (r + 1) * side + c, k++);
    }
  }
  for (int i = 0; i < n; ++i) entries.push_back({i, i, diagonal[i]});
  for (Entry& e : entries) {
    if (e.row % 4 == 0) e.value *= 1e3;
  }
  return entries;
}

// Two rings of five joined by nothing (two blocks of KLU's block
// triangular form), and a chain whose couplings run one way only (each a
// block of its own, joined by off-diagonal blocks).
std::vector<Entry> TwoRings() {
  std::vector<Entry> entries = RingWithSpur(Complex(0.2, -0.1));
  for (const Entry& e : RingWithSpur(Complex(0.3, 0.1))) {
    entries.push_back({e.row + 5, e.column + 5, e.value});
  }
  return entries;
}

std::vector<Entry> OneWayChain() {
  std::vector<Entry> entries;
  for (int i = 0; i < 6; ++i) {
    entries.push_back({i, i, Complex(2.0 + i, 0.5)});
    if (i > 0) entries.push_back({i, i - 1, Complex(-1.0, 0.25 * i)});
  }
  return entries;
}

void ExpectPartSolves(KluFactor& factor, const std::vector<Entry>& entries,
                      const std::vector<int>& sources, const std::vector<int>& wanted,
                      const char* what) {
  const int n = factor.pattern().n;
  std::vector<Complex> b(n, 0.0);
  for (int i : sources) b[i] = Complex(1.0 + i, 0.5 - 0.25 * i);
  const Eigen::VectorXcd expected = DenseSolution(n, entries, b);
  std::vector<Complex> x = b;
  factor.SolvePart(x);
  for (int i : wanted) {
    EXPECT_NEAR(std::abs(x[i] - expected(i)), 0.0, 1e-12 * expected.cwiseAbs().maxCoeff())
        << what << ", entry " << i;
  }
}

TEST(KluFactor, PartSolutionAtTheWantedEntriesIsTheWholeOnesThere) {
  struct Case {
    const char* what;
    int n;
    std::vector<Entry> (*entries)(bool changed);
    std::vector<int> sources, wanted;
  };
  const Case cases[] = {
      {"mesh, few sources, other entries wanted", 144,
       [](bool changed) { return Mesh(12, changed ? 30.0 : 1.0); },
       {3, 50, 77, 140}, {0, 3, 20, 64, 77, 101, 143}},
      {"mesh, the sources wanted", 144,
       [](bool changed) { return Mesh(12, changed ? 30.0 : 1.0); },
       {5, 6, 90, 91, 133}, {5, 6, 90, 91, 133}},
      {"two rings, sources in one", 10,
       [](bool changed) {
         std::vector<Entry> e = TwoRings();
         if (changed) e.push_back({7, 7, Complex(4.0, 1.0)});
         return e;
       },
       {1, 3}, {0, 2, 4, 6, 8}},
      {"a chain of one-way couplings", 6,
       [](bool changed) {
         std::vector<Entry> e = OneWayChain();
         if (changed) e.push_back({3, 3, Complex(-1.5, 2.0)});
         return e;
       },
       {0, 2}, {1, 4, 5}},
  };
  for (const Case& c : cases) {
    const std::vector<Entry> first = c.entries(false);
    KluFactor factor(PatternOf(c.n, first));
    factor.Restrict(c.sources, c.wanted);
    factor.Factor(ValuesOf(factor.pattern(), first));
    ExpectPartSolves(factor, first, c.sources, c.wanted, c.what);
    // The restriction holds across new values on the kept pivots.
    const std::vector<Entry> second = c.entries(true);
    factor.Refactor(ValuesOf(factor.pattern(), second));
    ExpectPartSolves(factor, second, c.sources, c.wanted, c.what);
    EXPECT_EQ(factor.refactors(), 1) << c.what;
  }
}

// Pivots chosen afresh by a full factorization (zero diagonal) make new
// lists; a restriction given after the factors works on them at once.
TEST(KluFactor, PartSolutionFollowsFreshPivots) {
  const std::vector<Entry> dominant = {
      {0, 0, Complex(4, 1)}, {0, 1, Complex(1, 0)}, {1, 0, Complex(0, 1)}, {1, 1, Complex(4, -2)}};
  const std::vector<Entry> swapped = {
      {0, 0, 0.0}, {0, 1, Complex(2, 1)}, {1, 0, Complex(1, -3)}, {1, 1, 0.0}};
  KluFactor factor(PatternOf(2, dominant));
  factor.Factor(ValuesOf(factor.pattern(), dominant));
  factor.Restrict({1}, {0});
  ExpectPartSolves(factor, dominant, {1}, {0}, "given after the factor");
  factor.Refactor(ValuesOf(factor.pattern(), swapped));
  EXPECT_EQ(factor.full_factors(), 2);
  ExpectPartSolves(factor, swapped, {1}, {0}, "after fresh pivots");
}

TEST(KluFactor, RestrictionOutsideTheMatrixIsRefused) {
  const std::vector<Entry> entries = RingWithSpur(Complex(0.2, -0.1));
  KluFactor factor(PatternOf(5, entries));
  EXPECT_THROW(factor.Restrict({0, 5}, {1}), SparseError);
  EXPECT_THROW(factor.Restrict({0}, {-1}), SparseError);
}

TEST(KluFactor, MovedFactorStillSolves) {
  const std::vector<Entry> entries = RingWithSpur(Complex(0.1, 0.3));
  KluFactor first(PatternOf(5, entries));
  first.Factor(ValuesOf(first.pattern(), entries));
  KluFactor moved = std::move(first);
  ExpectSolves(moved, entries);
}

}  // namespace
}  // namespace kirvo
