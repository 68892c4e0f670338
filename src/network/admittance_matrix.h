// The complete nodal admittance matrix Ybus of the prefault network, built
// element by element as the case file's records are read, and the link table
// that keeps each line's and transformer's pi equivalent for later opening
// and reclosing.
//
// Element Y(i, j) is the coefficient of node j's voltage in node i's current
// equation, I = Y V; every stamp keeps Y symmetric.  Each impedance or
// admittance is formed from the single-precision roundings of its record's
// values (rs = single(R), xs = single(X), ...), then divided and added in
// double; every complex division is ComplexQuotient (Smith's method).
//
// Load at bus node n (admittance GL + jBL):
//   Y(n,n) += GL + jBL
//
// Line from f to t, Z = rs + j xs, total shunt gs + j bs (pi model):
//   y = 1 / Z,  ysh = 0.5 (gs + j bs)            f o---[ Z ]---o t
//   Y(f,f) += y + ysh    Y(t,t) += y + ysh              |         |
//   Y(f,t) -= y          Y(t,f) -= y                   ysh       ysh
//
// Transformer from f (impedance side) to t (ratio side), ratio
// a = ar + j ai = (N1/N2) (cos phi + j sin phi), ar, ai single precision,
// Z = rs + j xs (R := X / 1e6 when R is 0):
//   ys = a / Z,  y1 = (1 - a) / Z,  y2 = (a a - a) / Z
//   Y(f,f) += y1 + ys  (= 1/Z)       Y(t,t) += y2 + ys  (= a a / Z)
//   Y(f,t) -= ys                     Y(t,f) -= ys
// with 1 - a formed as (1 - ar) + j(0 - ai) and a a - a as
// (ar ar - ai ai - ar) + j(2 ar ai - ai).  The complex ratio enters the same
// symmetric pi model as a real one (a a, not |a|^2, on the to side).
//
// Generator k (internal node k) on bus node b, xd = single(Xd'):
//   y = 1 / (j xd) = -j / xd
//   Y(k,k) += y   Y(b,b) += y   Y(k,b) -= y   Y(b,k) -= y
//
// In "Y += a + b" the two terms are added first, then added to Y.  The
// result depends on the order of the stamps: loads in bus order, then
// lines, then transformers, then generator links in generator order.
//
// The stamps check nothing: the case reader refuses the records that would
// divide by zero or name no bus before it calls them.
#ifndef KIRVO_NETWORK_ADMITTANCE_MATRIX_H_
#define KIRVO_NETWORK_ADMITTANCE_MATRIX_H_

#include <string_view>

#include "casedata/case_data.h"
#include "casedata/complex.h"

namespace kirvo {

// The bus node NG+1 .. NT whose name equals name (blank-padded comparison,
// case and leading blanks count).  Every bus is compared and the last match
// wins; generator nodes are never searched.  0 when no bus matches.
int FindBusNode(const CaseData& data, std::string_view name);

// Ybus(node, node) += y.
void StampLoad(CaseData& data, int node, ComplexD y);

// The line of link table entry `link` between bus nodes f and t, with the
// record's R, X and total shunt G, B as read (double).
void StampLine(CaseData& data, int link, int f, int t, double r, double x, double g, double b);

// The transformer of link table entry `link` from bus node f to bus node t,
// with the record's R, X, ratio numerator n1, denominator n2 (0 means 1.0
// for each) and phase shift in degrees.
void StampTransformer(CaseData& data, int link, int f, int t, double r, double x, double n1,
                      double n2, double phi_degrees);

// The transient reactance link of generator k to bus node b.
void StampGeneratorLink(CaseData& data, int k, int b, double xd);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_ADMITTANCE_MATRIX_H_
