/*
 * Accumulates loads, lines, transformers and generator reactances into data.ybus. The branch
 * stamps also record in the link table the same series and shunt terms they added, so an entry
 * matches its contribution to the matrix. The stamps add to what is already there, so the matrix
 * must start cleared and each element must be stamped once.
 */
#include "network/admittance_matrix.h"

#include <cmath>

#include "recordio/fixed_text.h"

namespace kirvo {

namespace {

// The series impedance of a link: single-precision R and X, held in double.
ComplexD SeriesImpedance(double r, double x) {
  // Passing through float is deliberate: 0.1 becomes about 0.1000000015 before any division, and
  // removing the casts would change the results.
  return {static_cast<double>(static_cast<float>(r)), static_cast<double>(static_cast<float>(x))};
}

// The end buses are stored by name, not by node number, and the entry starts closed. ys is the
// value subtracted from the off-diagonal elements.
void FillLinkEntry(CaseData& data, int link, int f, int t, ComplexD z, ComplexD from_shunt,
                   ComplexD to_shunt, ComplexD ys) {
  LinkEntry& entry = data.links[link];
  entry.from_name = data.node_name[f];
  entry.to_name = data.node_name[t];
  entry.z = z;
  entry.from_shunt = from_shunt;
  entry.to_shunt = to_shunt;
  entry.ys = ys;
  entry.open = false;
}

}  // namespace

int FindBusNode(const CaseData& data, std::string_view name) {
  int found = 0;
  // Bus nodes follow the ng generator nodes, so with ng = 3 the search starts at node 4.
  for (int node = data.ng + 1; node <= data.nt(); ++node) {
    if (TextEquals(data.node_name[node].view(), name)) found = node;
  }
  return found;
}

void StampLoad(CaseData& data, int node, ComplexD y) {
  ComplexD& diagonal = data.ybus(node, node);
  diagonal.re = diagonal.re + y.re;
  diagonal.im = diagonal.im + y.im;
}

void StampLine(CaseData& data, int link, int f, int t, double r, double x, double g, double b) {
  const ComplexD z = SeriesImpedance(r, x);
  const ComplexD y = ComplexQuotient(ComplexD{1.0, 0.0}, z);
  // Half of the total shunt admittance at each end.
  const float gs = static_cast<float>(g);
  const float bs = static_cast<float>(b);
  const ComplexD ysh{0.5 * static_cast<double>(gs), 0.5 * static_cast<double>(bs)};

  // For R = 0, X = 0.5, G = 0 and B = 0.2, y is -j2 and ysh is j0.1: each diagonal gains about
  // -j1.9 and each off-diagonal +j2. Parallel lines simply add up.
  AddSum(data.ybus(f, f), y, ysh);
  AddSum(data.ybus(t, t), y, ysh);
  Subtract(data.ybus(f, t), y);
  Subtract(data.ybus(t, f), y);
  FillLinkEntry(data, link, f, t, z, ysh, ysh, y);
}

void StampTransformer(CaseData& data, int link, int f, int t, double r, double x, double n1,
                      double n2, double phi_degrees) {
  if (n1 == 0.0) n1 = 1.0;
  if (n2 == 0.0) n2 = 1.0;
  const double ratio = n1 / n2;
  const double phi = phi_degrees * kPi / 180.0;
  const float ar = static_cast<float>(ratio * std::cos(phi));
  const float ai = static_cast<float>(ratio * std::sin(phi));
  const double a_re = ar;
  const double a_im = ai;
  // Substituted before rounding, so X = 0.1 gives R = 1e-7; X itself must be nonzero for the
  // divisions below.
  if (r == 0.0) r = x / 1000000.0;
  const ComplexD z = SeriesImpedance(r, x);

  // With a = 2 the three numerators are -1, 2 and 2, so the diagonals gain 1/Z and 4/Z and the
  // off-diagonals lose 2/Z. With a = 1 both shunts vanish and a plain series branch remains.
  const ComplexD one_minus_a{1.0 - a_re, 0.0 - a_im};
  const ComplexD a_squared_minus_a{a_re * a_re - a_im * a_im - a_re, 2.0 * a_re * a_im - a_im};
  const ComplexD y1 = ComplexQuotient(one_minus_a, z);
  const ComplexD y2 = ComplexQuotient(a_squared_minus_a, z);
  const ComplexD ys = ComplexQuotient(ComplexD{a_re, a_im}, z);

  AddSum(data.ybus(f, f), y1, ys);
  AddSum(data.ybus(t, t), y2, ys);
  Subtract(data.ybus(f, t), ys);
  Subtract(data.ybus(t, f), ys);
  FillLinkEntry(data, link, f, t, z, y1, y2, ys);
}

void StampGeneratorLink(CaseData& data, int k, int b, double xd) {
  const double xs = static_cast<float>(xd);
  const ComplexD y = ComplexQuotient(ComplexD{1.0, 0.0}, ComplexD{0.0, xs});
  // StampLoad serves here as a plain diagonal addition; for xd = 0.25, y is -j4 on both diagonals
  // and +j4 is added off the diagonal.
  StampLoad(data, k, y);
  StampLoad(data, b, y);
  Subtract(data.ybus(k, b), y);
  Subtract(data.ybus(b, k), y);
}

}  // namespace kirvo
