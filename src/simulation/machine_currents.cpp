#include "simulation/machine_currents.h"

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
      // [Re Y Re E, Re Y Im E] and [Im Y Im E, Im Y Re E] per row; the
      // subtract-and-add gives the real part's difference and the
      // imaginary part's sum.
      const __m256d by_re = _mm256_mul_pd(_mm256_load_pd(re + j * 2 * kStride + 4 * q), e);
      const __m256d by_im =
          _mm256_mul_pd(_mm256_load_pd(im + j * 2 * kStride + 4 * q), e_swapped);
      const __m256d term = _mm256_addsub_pd(by_re, by_im);
      sum[q] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(sum[q], term)));
    }
  }
  for (int q = 0; q < kPairs; ++q) {
    alignas(32) double out[4];
    _mm256_store_pd(out, sum[q]);
    for (int lane = 0; lane < 2; ++lane) {
      const int i = 2 * (first_pair + q) + lane + 1;
      if (i > rows.ng) break;
      current[i] = {static_cast<float>(out[2 * lane]), static_cast<float>(out[2 * lane + 1])};
    }
  }
}

// Every pair, up to five registers (ten rows) in one pass over the columns.
__attribute__((target("avx"))) void SumAllPairsAvx(const MachineCurrentRows& rows,
                                                    const double* er, const double* ei,
                                                    ComplexF* current) {
  int pair = 0;
  int left = (rows.ng + 1) / 2;
  while (left > 0) {
    switch (left) {
      case 1: SumPairsAvx<1>(rows, er, ei, pair, current); break;
      case 2: SumPairsAvx<2>(rows, er, ei, pair, current); break;
      case 3: SumPairsAvx<3>(rows, er, ei, pair, current); break;
      case 4: SumPairsAvx<4>(rows, er, ei, pair, current); break;
      default: SumPairsAvx<5>(rows, er, ei, pair, current); break;
    }
    const int done = left < 5 ? left : 5;
    pair += done;
    left -= done;
  }
}
#endif

}  // namespace

void ComputeMachineCurrents(const MachineCurrentRows& rows, const ComplexF* phasor,
                            ComplexF* current) {
  double er[kMaxGenerators];
  double ei[kMaxGenerators];
  for (int j = 0; j < rows.ng; ++j) {
    er[j] = phasor[j + 1].re;
    ei[j] = phasor[j + 1].im;
  }
#if defined(__x86_64__) && defined(__GNUC__)
  if (rows.lanes == CurrentLanes::kAvx) {
    SumAllPairsAvx(rows, er, ei, current);
    return;
  }
#endif
  // Up to five pairs (ten rows) share one pass over the columns: the
  // rounding chain of one pair is long, five of them keep the processor busy.
  int pair = 0;
  int left = (rows.ng + 1) / 2;
  while (left > 0) {
    switch (left) {
      case 1: SumPairs<1>(rows, er, ei, pair, current); break;
      case 2: SumPairs<2>(rows, er, ei, pair, current); break;
      case 3: SumPairs<3>(rows, er, ei, pair, current); break;
      case 4: SumPairs<4>(rows, er, ei, pair, current); break;
      default: SumPairs<5>(rows, er, ei, pair, current); break;
    }
    const int done = left < 5 ? left : 5;
    pair += done;
    left -= done;
  }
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
#endif

}  // namespace kirvo
