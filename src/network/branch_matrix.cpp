/*
 * Stamps the branch records into a temporary case record and copies the resulting bus matrix out
 * as a flat array. The counts are checked first because the case record has fixed capacity; the
 * end buses must already lie within 1 to buses.
 */
#include "network/branch_matrix.h"

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "casedata/case_data.h"
#include "network/admittance_matrix.h"

namespace kirvo {

std::vector<ComplexD> BranchAdmittanceMatrix(int buses, const std::vector<BranchRecord>& branches) {
  if (buses < 0 || buses > kMaxNodes || branches.size() > static_cast<std::size_t>(kMaxLinks)) {
    throw std::length_error("red mayor que la capacidad del registro del caso");
  }
  // The buses are the record's nodes 1 .. NB (no generator nodes here).
  auto data = std::make_unique<CaseData>();
  data->nb = buses;
  int link = 0;
  for (const BranchRecord& b : branches) {
    // Link table entries are numbered from 1, in record order.
    ++link;
    if (b.transformer) {
      StampTransformer(*data, link, b.from, b.to, b.r, b.x, b.g_or_n1, b.b_or_n2, b.phi);
    } else {
      StampLine(*data, link, b.from, b.to, b.r, b.x, b.g_or_n1, b.b_or_n2);
    }
  }
  const std::size_t n = static_cast<std::size_t>(buses);
  std::vector<ComplexD> y(n * n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      // Shifts from 0-based to 1-based indices and stores by columns: with 3 buses, element (1, 2)
      // is ybus(2, 3) and lands at 1 + 2 * 3 = 7.
      y[i + j * n] = data->ybus(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
    }
  }
  return y;
}

}  // namespace kirvo
