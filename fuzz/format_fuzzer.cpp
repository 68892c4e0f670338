// Fuzz target: the format interpreter on arbitrary format texts and
// arbitrary input records (see format_fuzz_case.h).  Anything but an
// IoFailure (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kirvo::fuzz::FormatFuzzCase(std::string_view(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
