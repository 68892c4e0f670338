// The one error of the record layer: an input/output statement that cannot
// complete (bad numeric field, end of file, a file that cannot be opened or
// written, a malformed format text).  It is thrown where it happens and
// caught once, by the front end, which prints Diagnostic() on standard error
// and ends the run with the input/output failure status.
#ifndef KIRVO_RECORDIO_IO_FAILURE_H_
#define KIRVO_RECORDIO_IO_FAILURE_H_

#include <cstdio>
#include <stdexcept>
#include <string>

#include "recordio/printable_text.h"

namespace kirvo {

class IoFailure : public std::runtime_error {
 public:
  // unit: the unit's description, e.g. "unit 1, file 'CASO1.EST'";
  // record: the number of the record being read or written (0 when none);
  // reason: the runtime's reason, e.g. "End of file",
  //         "Bad value during integer read";
  // detail: the offending value or format, quoted, or empty.
  IoFailure(std::string unit, long record, std::string reason, std::string detail = {})
      : std::runtime_error(reason),
        unit_(std::move(unit)), record_(record), reason_(std::move(reason)),
        detail_(std::move(detail)) {}

  const std::string& unit() const { return unit_; }
  long record() const { return record_; }
  const std::string& reason() const { return reason_; }
  const std::string& detail() const { return detail_; }

  // Two lines, each ending in '\n': where ("kirvo: unit 1, file 'X.EST',
  // record 12") and why ("kirvo: Bad value during integer read: '1A'").
  // Bytes that are not printable are shown as escapes (printable_text.h).
  std::string Diagnostic() const {
    std::string where = "kirvo: " + unit_;
    if (record_ > 0) where += ", record " + std::to_string(record_);
    std::string why = "kirvo: " + reason_;
    if (!detail_.empty()) why += ": " + detail_;
    return PrintableText(where) + "\n" + PrintableText(why) + "\n";
  }

 private:
  std::string unit_;
  long record_;
  std::string reason_;
  std::string detail_;
};

// Writes the failure's diagnostic on standard error.
inline void PrintDiagnostic(const IoFailure& failure) {
  const std::string text = failure.Diagnostic();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_IO_FAILURE_H_
