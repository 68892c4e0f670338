/*
 * Builds Ybus in two stages: LayOutAdmittance fixes the pattern and resolves each branch and
 * diagonal to slot numbers, then StampBusAdmittance fills a value array through those numbers
 * without searching the pattern. One layout serves many stampings with different closed flags. It
 * must be used with the part it was made from, because index k has to mean the same branch in
 * part.branches, layout.branch and closed. BuildBusAdmittance runs both stages with all branches
 * closed.
 */
#include "sparse/bus_admittance.h"

#include <numbers>
#include <string>
#include <utility>

#include "sparse/sparse_error.h"

namespace kirvo {

using Complex = std::complex<double>;

BranchAdmittance AdmittanceOfBranch(const NetworkBranch& branch) {
  const Complex ys = 1.0 / Complex(branch.r, branch.x);
  const Complex charging(0.0, branch.b / 2.0);
  const double tap = branch.tap == 0.0 ? 1.0 : branch.tap;
  const Complex t = std::polar(tap, branch.shift * std::numbers::pi / 180.0);
  const Complex ytt = ys + charging;
  // With r = 0, x = 0.1, b = 0.2, tap 0.5 and no shift, ys = -j10 and tt = -j9.9, so ff = -j9.9 /
  // 0.25 = -j39.6 and ft = tf = j10 / 0.5 = j20.
  return BranchAdmittance{.ff = ytt / (tap * tap),
                          .ft = -ys / std::conj(t),
                          .tf = -ys / t,
                          .tt = ytt};
}

Complex ShuntOfBus(const NetworkBus& bus, double base_mva) {
  return Complex(bus.gs, bus.bs) / base_mva;
}

AdmittanceLayout LayOutAdmittance(const NetworkModel& model, const EnergizedPart& part) {
  std::vector<std::pair<int, int>> entries;
  entries.reserve(2 * part.branches.size());
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    const NetworkBranch& b = model.branches[part.branches[k]];
    if (b.r == 0.0 && b.x == 0.0) {
      throw SparseError(SparseErrorKind::kInvalidNetwork,
                        model.name + ": la rama " + std::to_string(part.branches[k] + 1) + " (" +
                            std::to_string(b.from) + "-" + std::to_string(b.to) +
                            ") tiene impedancia nula");
    }
    // Both directions go in, which keeps the pattern symmetric. Parallel branches repeat a pair,
    // resolve to the same slots and add up when stamped.
    entries.emplace_back(part.branch_from[k], part.branch_to[k]);
    entries.emplace_back(part.branch_to[k], part.branch_from[k]);
  }
  AdmittanceLayout layout;
  layout.pattern = PatternWithDiagonal(part.node_count(), entries);
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    const int f = part.branch_from[k];
    const int t = part.branch_to[k];
    layout.branch.push_back(BranchSlots{.ff = SlotOf(layout.pattern, f, f),
                                        .ft = SlotOf(layout.pattern, f, t),
                                        .tf = SlotOf(layout.pattern, t, f),
                                        .tt = SlotOf(layout.pattern, t, t)});
  }
  for (int n = 0; n < part.node_count(); ++n) {
    layout.diagonal.push_back(SlotOf(layout.pattern, n, n));
  }
  return layout;
}

void StampBusAdmittance(const NetworkModel& model, const EnergizedPart& part,
                        const AdmittanceLayout& layout, std::span<const char> closed,
                        std::span<Complex> values) {
  // The stamps below accumulate, so values left from an earlier stamping must go first.
  for (Complex& v : values) v = 0.0;
  for (std::size_t k = 0; k < part.branches.size(); ++k) {
    if (closed[k] == 0) continue;
    const BranchAdmittance y = AdmittanceOfBranch(model.branches[part.branches[k]]);
    const BranchSlots& s = layout.branch[k];
    values[s.ff] += y.ff;
    values[s.ft] += y.ft;
    values[s.tf] += y.tf;
    values[s.tt] += y.tt;
  }
  for (int n = 0; n < part.node_count(); ++n) {
    values[layout.diagonal[n]] += ShuntOfBus(model.buses[part.node_bus[n]], model.base_mva);
  }
}

BusAdmittance BuildBusAdmittance(const NetworkModel& model, const EnergizedPart& part) {
  BusAdmittance y{.layout = LayOutAdmittance(model, part), .values = {}};
  y.values.assign(static_cast<std::size_t>(y.layout.pattern.slot_count()), Complex(0.0));
  // A vector of char rather than bool, because the span parameter needs contiguous elements.
  const std::vector<char> closed(part.branches.size(), 1);
  StampBusAdmittance(model, part, y.layout, closed, y.values);
  return y;
}

}  // namespace kirvo
