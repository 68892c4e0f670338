// Complex numbers of the study, in the two precisions the case record uses.
//
// The network phasors (VBUS, IINJ, EGEN, SG, the integrator's currents) are
// single precision, ComplexF; matrices and the link table are double,
// ComplexD.  Arithmetic is written out where it is used, part by part, in the
// order the computation is defined, so that every rounding is visible; the
// shared operations are ComplexQuotient and the in-place element updates.
//
// ComplexQuotient(p, q) = p / q by Smith's method, with p = pr + j pi and
// q = qr + j qi:
//   |qi| >  |qr|:  s = qr/qi, den = qi + qr s,
//                  p/q = ((pr s + pi)/den) + j((pi s - pr)/den)
//   |qi| <= |qr|:  s = qi/qr, den = qr + qi s,
//                  p/q = ((pr + pi s)/den) + j((pi - pr s)/den)
// A zero divisor takes the second branch and gives non-finite parts.  The
// single-precision form takes single operands, forms s, den and the two
// numerators in double and rounds only the two results to single.
#ifndef KIRVO_CASEDATA_COMPLEX_H_
#define KIRVO_CASEDATA_COMPLEX_H_

#include <cmath>

namespace kirvo {

struct ComplexD {
  double re = 0.0;
  double im = 0.0;
  friend bool operator==(const ComplexD&, const ComplexD&) = default;
};

struct ComplexF {
  float re = 0.0f;
  float im = 0.0f;
  friend bool operator==(const ComplexF&, const ComplexF&) = default;
};

// In-place updates of a matrix element, part by part: y += a; y -= a;
// y += (a + b), the sum of the two terms formed first.
inline void Add(ComplexD& y, ComplexD a) { y = {y.re + a.re, y.im + a.im}; }
inline void Subtract(ComplexD& y, ComplexD a) { y = {y.re - a.re, y.im - a.im}; }
inline void AddSum(ComplexD& y, ComplexD a, ComplexD b) {
  y = {y.re + (a.re + b.re), y.im + (a.im + b.im)};
}

inline ComplexD ComplexQuotient(ComplexD p, ComplexD q) {
  if (std::fabs(q.im) > std::fabs(q.re)) {
    double s = q.re / q.im;
    double den = q.im + q.re * s;
    return {(p.re * s + p.im) / den, (p.im * s - p.re) / den};
  }
  double s = q.im / q.re;
  double den = q.re + q.im * s;
  return {(p.re + p.im * s) / den, (p.im - p.re * s) / den};
}

inline ComplexF ComplexQuotient(ComplexF p, ComplexF q) {
  ComplexD r = ComplexQuotient(ComplexD{p.re, p.im}, ComplexD{q.re, q.im});
  return {static_cast<float>(r.re), static_cast<float>(r.im)};
}

// The single-precision value of pi, used for every degree conversion and for
// the inertia coefficient; never the double-precision pi.
inline constexpr double kPi = static_cast<double>(3.14159274101257324f);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_COMPLEX_H_
