// Fuzz target: the case file's reader and writer on an arbitrary case file
// (see case_fuzz_case.h).  A text the reader accepts and the writer loses is
// a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "case_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string outcome =
      kirvo::fuzz::CaseFuzzCase(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (outcome.rfind("lost", 0) == 0) __builtin_trap();
  return 0;
}
