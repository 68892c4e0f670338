// A row of output items on the stack, for the writes whose item count
// depends on the machine count (result rows, headings, the shaft-power
// list).  OutItem has no empty state, so the row keeps raw storage for N
// items and constructs each one as it is added: nothing is allocated and
// nothing is cleared per row, which matters on the per-step path.
#ifndef KIRVO_SIMULATION_ITEM_ROW_H_
#define KIRVO_SIMULATION_ITEM_ROW_H_

#include <cstddef>
#include <new>
#include <span>
#include <type_traits>

#include "recordio/record_format.h"

namespace kirvo {

template <std::size_t N>
class ItemRow {
  static_assert(std::is_trivially_copyable_v<OutItem> &&
                std::is_trivially_destructible_v<OutItem>);

 public:
  ItemRow() = default;
  ItemRow(const ItemRow&) = delete;
  ItemRow& operator=(const ItemRow&) = delete;

  // Constructs the next item in place from a value (an int32, a double, a
  // float or a text), as OutItem's own constructors take it.
  template <class Value>
  void Add(const Value& value) {
    ::new (&storage_[count_++ * sizeof(OutItem)]) OutItem(value);
  }
  std::size_t count() const { return count_; }
  std::span<const OutItem> items() const {
    return {std::launder(reinterpret_cast<const OutItem*>(storage_)), count_};
  }

 private:
  alignas(OutItem) unsigned char storage_[N * sizeof(OutItem)];
  std::size_t count_ = 0;
};

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_ITEM_ROW_H_
