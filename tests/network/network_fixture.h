// Small in-memory fixtures for the network tests: a case record with named
// nodes and the complex arithmetic of the expected values, written out
// independently of the code under test.
#ifndef KIRVO_TESTS_NETWORK_NETWORK_FIXTURE_H_
#define KIRVO_TESTS_NETWORK_NETWORK_FIXTURE_H_

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "casedata/case_data.h"
#include "casedata/complex.h"

namespace kirvo::testing {

// A case record (on the heap: it holds three 20 x 20 matrices) with NG
// generators and the given buses, named in node order after the generators.
inline std::unique_ptr<CaseData> MakeCase(int ng, std::initializer_list<std::string_view> buses) {
  auto data = std::make_unique<CaseData>();
  data->ng = ng;
  data->nb = static_cast<int>(buses.size());
  data->f = 50.0;
  int node = ng;
  for (std::string_view bus : buses) data->node_name[++node] = bus;
  return data;
}

// The textbook quotient p / q = p conj(q) / |q|^2, independent of Smith's
// method (so equal to it only up to rounding).
inline ComplexD TextbookQuotient(ComplexD p, ComplexD q) {
  const double d = q.re * q.re + q.im * q.im;
  return {(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d};
}

inline ComplexD Times(ComplexD a, ComplexD b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline ComplexD Plus(ComplexD a, ComplexD b) { return {a.re + b.re, a.im + b.im}; }
inline ComplexD Minus(ComplexD a, ComplexD b) { return {a.re - b.re, a.im - b.im}; }
inline ComplexD Negated(ComplexD a) { return {-a.re, -a.im}; }

inline double Single(double x) { return static_cast<double>(static_cast<float>(x)); }

// |a - b| relative to |b| (absolute below 1).
inline double Distance(ComplexD a, ComplexD b) {
  const double scale = std::fmax(1.0, std::hypot(b.re, b.im));
  return std::hypot(a.re - b.re, a.im - b.im) / scale;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_NETWORK_NETWORK_FIXTURE_H_
