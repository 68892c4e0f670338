// One fuzz case of the format interpreter: the bytes are split at their
// first NUL (or in the middle) into a format text and the records to read;
// every kind of item is read and then written back with the same format.
// Only IoFailure may come out.  Shared by the fuzz target and the
// regression tests of its findings.
#ifndef KIRVO_FUZZ_FORMAT_FUZZ_CASE_H_
#define KIRVO_FUZZ_FORMAT_FUZZ_CASE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "recordio/format.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo::fuzz {

inline void FormatFuzzCase(std::string_view all) {
  const std::size_t size = all.size();
  std::size_t cut = all.find('\0');
  if (cut == std::string_view::npos) cut = size / 2;
  std::string format(all.substr(0, cut));
  std::string records(cut < size ? all.substr(cut + 1) : std::string_view());
  if (format.size() > 4096) return;  // formats of the system are short

  // Parsed here rather than through the cache of format texts, which keeps
  // every text it has seen: the formats of a run are few, a fuzzer's are not.
  std::unique_ptr<kirvo::Format> parsed;
  try {
    parsed = std::make_unique<kirvo::Format>(format);
  } catch (const kirvo::IoFailure&) {
    return;
  }
  const kirvo::Format& compiled = *parsed;
  std::int32_t integers[4] = {};
  double reals[4] = {};
  kirvo::FixedText<8> name;
  kirvo::FixedText<80> line;
  try {
    kirvo::MemoryUnit in("fuzz input", records);
    kirvo::ReadRecord(in, compiled,
                      {integers[0], reals[0], name, integers[1], reals[1], line, integers[2],
                       reals[2], integers[3], reals[3]});
  } catch (const kirvo::IoFailure&) {
  }
  try {
    kirvo::MemoryUnit out("fuzz output");
    kirvo::WriteRecord(out, compiled,
                       {integers[0], reals[0], name, integers[1], static_cast<float>(reals[1]),
                        line, integers[2], reals[2], integers[3], reals[3]});
    kirvo::FixedText<50> text;
    kirvo::WriteInternal(text.span(), compiled, {integers[0], reals[0], name});
    kirvo::WriteListDirected(out, {integers[0], reals[0], name, reals[1], integers[1]});
  } catch (const kirvo::IoFailure&) {
  }
}

}  // namespace kirvo::fuzz

#endif  // KIRVO_FUZZ_FORMAT_FUZZ_CASE_H_
