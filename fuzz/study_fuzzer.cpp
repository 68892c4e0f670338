// Fuzz target: the whole study on an arbitrary case file, in memory (see
// study_fuzz_case.h).  Anything but the study's own ends is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "study_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kirvo::fuzz::StudyFuzzCase(std::string_view(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
