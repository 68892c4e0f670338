// Fuzz target: the importer on an arbitrary MATPOWER case and machine table
// (see import_fuzz_case.h).  Anything but the importer's own failures is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kirvo::fuzz::ImportFuzzCase(std::string_view(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
