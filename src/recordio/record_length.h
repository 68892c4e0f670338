// The longest record the record layer reads.  No record of the system comes
// near (case lines are under a hundred characters); the bound keeps a line
// without its line feed (a file of NUL bytes, /dev/zero behind a case name)
// from growing the read buffer without end.
#ifndef KIRVO_RECORDIO_RECORD_LENGTH_H_
#define KIRVO_RECORDIO_RECORD_LENGTH_H_

#include <cstddef>
#include <string>

#include "recordio/io_failure.h"

namespace kirvo {

inline constexpr std::size_t kMaxRecordLength = std::size_t{1} << 20;

// The failure of a read whose record is longer than kMaxRecordLength.
[[noreturn]] inline void FailRecordTooLong(const std::string& unit, long record) {
  throw IoFailure(unit, record,
                  "Record longer than " + std::to_string(kMaxRecordLength) + " characters");
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_RECORD_LENGTH_H_
