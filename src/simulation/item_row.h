// A row of output items on the stack, for the writes whose item count
// depends on the machine count (result rows, headings, the shaft-power
// list).  OutItem has no empty state, so the row starts as integer zeros and
// the writer assigns the items it uses; only the first count() go out.
// Nothing is allocated.
#ifndef KIRVO_SIMULATION_ITEM_ROW_H_
#define KIRVO_SIMULATION_ITEM_ROW_H_

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "recordio/record_format.h"

namespace kirvo {

template <std::size_t N>
class ItemRow {
 public:
  ItemRow() : items_(Zeros(std::make_index_sequence<N>{})) {}

  void Add(const OutItem& item) { items_[count_++] = item; }
  std::size_t count() const { return count_; }
  std::span<const OutItem> items() const { return {items_.data(), count_}; }

 private:
  template <std::size_t... I>
  static std::array<OutItem, N> Zeros(std::index_sequence<I...>) {
    return {{((void)I, OutItem(std::int32_t{0}))...}};
  }

  std::array<OutItem, N> items_;
  std::size_t count_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_ITEM_ROW_H_
