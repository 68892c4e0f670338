// The nodal admittance matrix Ybus of a network's energized part
// (sparse/network_model.h), I = Ybus V, in compressed columns, with
// MATPOWER's branch model.
//
// Branch from f to t, series ys = 1 / (r + j x), total charging j b, ratio
// t = TAP e^{j SHIFT} on the from side (TAP = 0 meaning 1), SHIFT in degrees:
//
//        f  1 : t                        ys             t
//        o--( )( )--o------------------[====]---------------o
//                   |                                  |
//                 j b/2                              j b/2
//
//   Yff = (ys + j b/2) / |t|^2     Yft = -ys / conj(t)
//   Ytf = -ys / t                  Ytt =  ys + j b/2
//
//   Ybus(f,f) += Yff   Ybus(f,t) += Yft   Ybus(t,f) += Ytf   Ybus(t,t) += Ytt
//
// A phase shift makes Ybus unsymmetric (Yft != Ytf); its pattern stays
// symmetric.  Bus shunt: Ybus(n,n) += (GS + j BS) / baseMVA.
//
// The layout fixes where each element stamps: the pattern holds every
// diagonal and both off-diagonal places of every energized branch, so an
// open branch leaves explicit zeros and every switching of the network
// writes the same slots.  Stamps add in a fixed order (the branches in case
// order, then the shunts in node order), so the values are the same bytes
// run after run.
#ifndef KIRVO_SPARSE_BUS_ADMITTANCE_H_
#define KIRVO_SPARSE_BUS_ADMITTANCE_H_

#include <complex>
#include <span>
#include <vector>

#include "sparse/network_model.h"
#include "sparse/sparse_pattern.h"

namespace kirvo {

struct BranchAdmittance {
  std::complex<double> ff, ft, tf, tt;
};

BranchAdmittance AdmittanceOfBranch(const NetworkBranch& branch);

// (GS + j BS) / baseMVA.
std::complex<double> ShuntOfBus(const NetworkBus& bus, double base_mva);

struct BranchSlots {
  int ff = -1, ft = -1, tf = -1, tt = -1;
};

struct AdmittanceLayout {
  SparsePattern pattern;
  std::vector<BranchSlots> branch;  // per branch of EnergizedPart::branches
  std::vector<int> diagonal;        // per node
};

// Throws SparseError (kInvalidNetwork) for an energized branch of zero
// impedance, naming it.
AdmittanceLayout LayOutAdmittance(const NetworkModel& model, const EnergizedPart& part);

// values := Ybus of the branches k of part.branches whose closed[k] is not
// 0, with every bus shunt.  values has one entry per slot of the layout.
void StampBusAdmittance(const NetworkModel& model, const EnergizedPart& part,
                        const AdmittanceLayout& layout, std::span<const char> closed,
                        std::span<std::complex<double>> values);

// Ybus of the energized part with every branch closed.
struct BusAdmittance {
  AdmittanceLayout layout;
  std::vector<std::complex<double>> values;  // per slot
};

BusAdmittance BuildBusAdmittance(const NetworkModel& model, const EnergizedPart& part);

}  // namespace kirvo

#endif  // KIRVO_SPARSE_BUS_ADMITTANCE_H_
