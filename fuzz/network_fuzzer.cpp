// Fuzz target: the network readers (PSS/E RAW with its DYR, MATPOWER) on
// arbitrary bytes (see network_fuzz_case.h).  Anything but the readers' and
// the engine's own failures is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kirvo::fuzz::NetworkFuzzCase(std::string_view(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
