/*
 * Compares a word with the bus names first, then tries it as a record number.
 */
#include "casedata/bus_word.h"

#include <charconv>

#include "recordio/fixed_text.h"

namespace kirvo {

std::string BusNamedBy(const CaseDescription& c, std::string_view word) {
  for (const CaseBus& bus : c.buses) {
    if (TextEquals(bus.name, word)) return bus.name;
  }
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  // The whole word must parse: "7a" stops short of its end and is refused, as is "0".
  if (error != std::errc() || end != word.data() + word.size() || number < 1 ||
      number > c.buses.size()) {
    return {};
  }
  return c.buses[number - 1].name;
}

}  // namespace kirvo
