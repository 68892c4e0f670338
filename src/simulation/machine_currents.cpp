#include "simulation/machine_currents.h"

#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kirvo {

CurrentLanes BestCurrentLanes() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const CurrentLanes best =
      __builtin_cpu_supports("avx") ? CurrentLanes::kAvx : CurrentLanes::kSse2;
  return best;
#else
  return CurrentLanes::kSse2;
#endif
}

void PrepareMachineCurrentRows(const Matrix& ykron, int ng, MachineCurrentRows& rows,
                               CurrentLanes lanes) {
  constexpr int kStride = MachineCurrentRows::kRowsPadded;
  rows.ng = ng;
  rows.lanes = lanes;
  rows.re.fill(0.0);
  rows.im.fill(0.0);
  if (lanes == CurrentLanes::kAvx) {
    rows.re_twice.fill(0.0);
    rows.im_twice.fill(0.0);
  }
  for (int j = 1; j <= ng; ++j) {
    for (int i = 1; i <= ng; ++i) {
      const ComplexD& y = ykron(i, j);
      rows.re[(j - 1) * kStride + (i - 1)] = y.re;
      rows.im[(j - 1) * kStride + (i - 1)] = y.im;
      if (lanes == CurrentLanes::kAvx) {
        const int at = (j - 1) * 2 * kStride + 2 * (i - 1);
        rows.re_twice[at] = rows.re_twice[at + 1] = y.re;
        rows.im_twice[at] = rows.im_twice[at + 1] = y.im;
      }
    }
  }
}

void ComputeMachineCurrentsScalar(const Matrix& ykron, int ng, const ComplexF* phasor,
                                  ComplexF* current) {
  for (int i = 1; i <= ng; ++i) {
    ComplexF sum;
    for (int j = 1; j <= ng; ++j) {
      const ComplexD& y = ykron(i, j);
      const ComplexF e = phasor[j];
      const double er = e.re;
      const double ei = e.im;
      sum.re = static_cast<float>(static_cast<double>(sum.re) + (y.re * er - y.im * ei));
      sum.im = static_cast<float>(static_cast<double>(sum.im) + (y.re * ei + y.im * er));
    }
    current[i] = sum;
  }
}

#if defined(__SSE2__)
namespace {

constexpr int kStride = MachineCurrentRows::kRowsPadded;

// Rounds both lanes to single precision and back: the scalar code's
// static_cast<float> of each part, exactly.
inline __m128d RoundToSingle(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Every row pair through pass(pairs, first_pair), up to five pairs (ten
// rows) in one pass over the columns: the rounding chain of one pair is
// long, five of them keep the processor busy.
template <class Pass>
inline void ForEveryPairs(int ng, Pass pass) {
  int pair = 0;
  int left = (ng + 1) / 2;
  while (left > 0) {
    switch (left) {
      case 1: pass(std::integral_constant<int, 1>{}, pair); break;
      case 2: pass(std::integral_constant<int, 2>{}, pair); break;
      case 3: pass(std::integral_constant<int, 3>{}, pair); break;
      case 4: pass(std::integral_constant<int, 4>{}, pair); break;
      default: pass(std::integral_constant<int, 5>{}, pair); break;
    }
    const int done = left < 5 ? left : 5;
    pair += done;
    left -= done;
  }
}

// Row pairs first_pair .. first_pair + kPairs - 1 through every column.
template <int kPairs>
void SumPairs(const MachineCurrentRows& rows, const double* er, const double* ei,
              int first_pair, ComplexF* current) {
  __m128d sum_re[kPairs];
  __m128d sum_im[kPairs];
  // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
  for (int p = 0; p < kPairs; ++p) {
    sum_re[p] = _mm_setzero_pd();
    sum_im[p] = _mm_setzero_pd();
  }
  const double* re = rows.re.data() + 2 * first_pair;
  const double* im = rows.im.data() + 2 * first_pair;
  for (int j = 0; j < rows.ng; ++j) {
    const __m128d e_re = _mm_set1_pd(er[j]);
    const __m128d e_im = _mm_set1_pd(ei[j]);
    // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
    for (int p = 0; p < kPairs; ++p) {
      const __m128d y_re = _mm_load_pd(re + j * kStride + 2 * p);
      const __m128d y_im = _mm_load_pd(im + j * kStride + 2 * p);
      const __m128d term_re = _mm_sub_pd(_mm_mul_pd(y_re, e_re), _mm_mul_pd(y_im, e_im));
      const __m128d term_im = _mm_add_pd(_mm_mul_pd(y_re, e_im), _mm_mul_pd(y_im, e_re));
      sum_re[p] = RoundToSingle(_mm_add_pd(sum_re[p], term_re));
      sum_im[p] = RoundToSingle(_mm_add_pd(sum_im[p], term_im));
    }
  }
  for (int p = 0; p < kPairs; ++p) {
    alignas(16) double out_re[2];
    alignas(16) double out_im[2];
    _mm_store_pd(out_re, sum_re[p]);
    _mm_store_pd(out_im, sum_im[p]);
    for (int lane = 0; lane < 2; ++lane) {
      const int i = 2 * (first_pair + p) + lane + 1;
      if (i > rows.ng) break;
      current[i] = {static_cast<float>(out_re[lane]), static_cast<float>(out_im[lane])};
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The currents of rows 2 (first_pair + q) and the next from register q.
template <int kPairs>
__attribute__((target("avx"))) inline void PutPairsAvx(const __m256d* sum, int ng,
                                                        int first_pair, ComplexF* current) {
  for (int q = 0; q < kPairs; ++q) {
    alignas(32) double out[4];
    _mm256_store_pd(out, sum[q]);
    for (int lane = 0; lane < 2; ++lane) {
      const int i = 2 * (first_pair + q) + lane + 1;
      if (i > ng) break;
      current[i] = {static_cast<float>(out[2 * lane]), static_cast<float>(out[2 * lane + 1])};
    }
  }
}

// One term of two rows added to their sums: [Re Y Re E, Re Y Im E] and
// [Im Y Im E, Im Y Re E] per row; the subtract-and-add gives the real
// part's difference and the imaginary part's sum; then both parts rounded
// to single.
__attribute__((target("avx"))) inline __m256d AddTermAvx(__m256d sum, __m256d y_re,
                                                          __m256d y_im, __m256d e,
                                                          __m256d e_swapped) {
  const __m256d term =
      _mm256_addsub_pd(_mm256_mul_pd(y_re, e), _mm256_mul_pd(y_im, e_swapped));
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(sum, term)));
}

// Rows 2 (first_pair + q) and the next in register q, q < kPairs: real and
// imaginary part of each, through every column.
template <int kPairs>
__attribute__((target("avx"))) void SumPairsAvx(const MachineCurrentRows& rows,
                                                 const double* er, const double* ei,
                                                 int first_pair, ComplexF* current) {
  __m256d sum[kPairs];
  // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
  for (int q = 0; q < kPairs; ++q) sum[q] = _mm256_setzero_pd();
  const double* re = rows.re_twice.data() + 4 * first_pair;
  const double* im = rows.im_twice.data() + 4 * first_pair;
  for (int j = 0; j < rows.ng; ++j) {
    const __m256d e = _mm256_setr_pd(er[j], ei[j], er[j], ei[j]);
    const __m256d e_swapped = _mm256_setr_pd(ei[j], er[j], ei[j], er[j]);
    // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
    for (int q = 0; q < kPairs; ++q) {
      sum[q] = AddTermAvx(sum[q], _mm256_load_pd(re + j * 2 * kStride + 4 * q),
                          _mm256_load_pd(im + j * 2 * kStride + 4 * q), e, e_swapped);
    }
  }
  PutPairsAvx<kPairs>(sum, rows.ng, first_pair, current);
}

// The same pass for two solutions, a and b, on the same rows: each row's
// sum of each solution takes exactly the operations above, in the same
// order; the two solutions' chains only run side by side.
template <int kPairs>
__attribute__((target("avx"))) void SumPairsAvxTwice(const MachineCurrentRows& rows,
                                                      const double* const* er,
                                                      const double* const* ei, int first_pair,
                                                      ComplexF* const* current) {
  __m256d sum_a[kPairs];
  __m256d sum_b[kPairs];
  // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
  for (int q = 0; q < kPairs; ++q) sum_a[q] = sum_b[q] = _mm256_setzero_pd();
  const double* re = rows.re_twice.data() + 4 * first_pair;
  const double* im = rows.im_twice.data() + 4 * first_pair;
  for (int j = 0; j < rows.ng; ++j) {
    const __m256d e_a = _mm256_setr_pd(er[0][j], ei[0][j], er[0][j], ei[0][j]);
    const __m256d e_a_swapped = _mm256_setr_pd(ei[0][j], er[0][j], ei[0][j], er[0][j]);
    const __m256d e_b = _mm256_setr_pd(er[1][j], ei[1][j], er[1][j], ei[1][j]);
    const __m256d e_b_swapped = _mm256_setr_pd(ei[1][j], er[1][j], ei[1][j], er[1][j]);
    // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 5
    for (int q = 0; q < kPairs; ++q) {
      const __m256d y_re = _mm256_load_pd(re + j * 2 * kStride + 4 * q);
      const __m256d y_im = _mm256_load_pd(im + j * 2 * kStride + 4 * q);
      sum_a[q] = AddTermAvx(sum_a[q], y_re, y_im, e_a, e_a_swapped);
      sum_b[q] = AddTermAvx(sum_b[q], y_re, y_im, e_b, e_b_swapped);
    }
  }
  PutPairsAvx<kPairs>(sum_a, rows.ng, first_pair, current[0]);
  PutPairsAvx<kPairs>(sum_b, rows.ng, first_pair, current[1]);
}

#endif

// The phasors' parts in double, 0-based, as the lanes read them.
void WidenPhasors(int ng, const ComplexF* phasor, double* er, double* ei) {
  for (int j = 0; j < ng; ++j) {
    er[j] = phasor[j + 1].re;
    ei[j] = phasor[j + 1].im;
  }
}

}  // namespace

void ComputeMachineCurrents(const MachineCurrentRows& rows, const ComplexF* phasor,
                            ComplexF* current) {
  double er[kMaxGenerators];
  double ei[kMaxGenerators];
  WidenPhasors(rows.ng, phasor, er, ei);
#if defined(__x86_64__) && defined(__GNUC__)
  if (rows.lanes == CurrentLanes::kAvx) {
    ForEveryPairs(rows.ng, [&](auto pairs, int pair) {
      SumPairsAvx<decltype(pairs)::value>(rows, er, ei, pair, current);
    });
    return;
  }
#endif
  ForEveryPairs(rows.ng, [&](auto pairs, int pair) {
    SumPairs<decltype(pairs)::value>(rows, er, ei, pair, current);
  });
}

void ComputeMachineCurrentsTwice(const MachineCurrentRows& rows, const ComplexF* phasor_a,
                                 ComplexF* current_a, const ComplexF* phasor_b,
                                 ComplexF* current_b) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (rows.lanes == CurrentLanes::kAvx) {
    double er[2][kMaxGenerators];
    double ei[2][kMaxGenerators];
    WidenPhasors(rows.ng, phasor_a, er[0], ei[0]);
    WidenPhasors(rows.ng, phasor_b, er[1], ei[1]);
    const double* const er_ab[2] = {er[0], er[1]};
    const double* const ei_ab[2] = {ei[0], ei[1]};
    ComplexF* const current_ab[2] = {current_a, current_b};
    ForEveryPairs(rows.ng, [&](auto pairs, int pair) {
      SumPairsAvxTwice<decltype(pairs)::value>(rows, er_ab, ei_ab, pair, current_ab);
    });
    return;
  }
#endif
  // Two SSE2 solutions would need more registers than there are.
  ComputeMachineCurrents(rows, phasor_a, current_a);
  ComputeMachineCurrents(rows, phasor_b, current_b);
}
#else
void ComputeMachineCurrents(const MachineCurrentRows& rows, const ComplexF* phasor,
                            ComplexF* current) {
  Matrix ykron;
  for (int j = 1; j <= rows.ng; ++j) {
    for (int i = 1; i <= rows.ng; ++i) {
      ykron(i, j) = {rows.re[(j - 1) * MachineCurrentRows::kRowsPadded + (i - 1)],
                     rows.im[(j - 1) * MachineCurrentRows::kRowsPadded + (i - 1)]};
    }
  }
  ComputeMachineCurrentsScalar(ykron, rows.ng, phasor, current);
}

void ComputeMachineCurrentsTwice(const MachineCurrentRows& rows, const ComplexF* phasor_a,
                                 ComplexF* current_a, const ComplexF* phasor_b,
                                 ComplexF* current_b) {
  ComputeMachineCurrents(rows, phasor_a, current_a);
  ComputeMachineCurrents(rows, phasor_b, current_b);
}
#endif

}  // namespace kirvo
