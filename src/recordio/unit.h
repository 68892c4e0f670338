// A record unit: the sequential stream of text records behind one unit
// number (the console, the case file, the report, a result file, the debug
// trace).  The record formatter reads and writes whole records through this
// seam and knows nothing else about where they go; the study core therefore
// runs the same on files, on memory (tests, trial runs) and on nothing.
//
// Output records end with CR LF; a record written with ends_record = false
// stays open and the next write continues it (the console prompt).  On input
// an LF ends a record and a CR just before it is dropped.
#ifndef KIRVO_RECORDIO_UNIT_H_
#define KIRVO_RECORDIO_UNIT_H_

#include <string>
#include <string_view>

#include "recordio/io_failure.h"

namespace kirvo {

class RecordUnit {
 public:
  virtual ~RecordUnit() = default;

  // Description for diagnostics, e.g. "unit 3, file 'CASO1.SAL'".
  virtual std::string Describe() const = 0;

  // Writes text as (the rest of) the current record; ends the record with
  // CR LF unless ends_record is false.
  void PutRecord(std::string_view text, bool ends_record = true) {
    if (ends_record) ++records_written_;
    Put(text, ends_record);
  }

  // Reads the next record into record (line end removed).  Returns false at
  // the end of the input.
  bool GetRecord(std::string& record) {
    if (!Get(record)) return false;
    ++records_read_;
    return true;
  }

  // Pushes buffered output to its destination; throws IoFailure on failure.
  virtual void Flush() {}

  // True for a unit that throws away whatever is written to it: the
  // formatted writes skip building records that would go nowhere.
  virtual bool Discards() const { return false; }

  long records_read() const { return records_read_; }
  long records_written() const { return records_written_; }

  [[noreturn]] void Fail(std::string reason, std::string detail = {}) const {
    throw IoFailure(Describe(), records_read_ > 0 ? records_read_ : 0, std::move(reason),
                    std::move(detail));
  }

 protected:
  virtual void Put(std::string_view text, bool ends_record) {
    (void)text;
    (void)ends_record;
    Fail("Cannot write to an input unit");
  }
  virtual bool Get(std::string& record) {
    (void)record;
    Fail("Cannot read from an output unit");
  }

 private:
  long records_read_ = 0;
  long records_written_ = 0;
};

// A unit in memory: output accumulates in output(); input comes from a text
// given at construction or by SetInput.  Used by tests and by trial runs.
class MemoryUnit : public RecordUnit {
 public:
  explicit MemoryUnit(std::string description = "memory unit", std::string input = {})
      : description_(std::move(description)), input_(std::move(input)) {}

  std::string Describe() const override { return description_; }
  void SetInput(std::string input) {
    input_ = std::move(input);
    position_ = 0;
  }
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }

 protected:
  void Put(std::string_view text, bool ends_record) override {
    output_.append(text);
    if (ends_record) output_.append("\r\n");
  }
  bool Get(std::string& record) override {
    if (position_ >= input_.size()) return false;
    std::size_t end = input_.find('\n', position_);
    std::size_t next = end == std::string::npos ? input_.size() : end + 1;
    if (end == std::string::npos) end = input_.size();
    std::size_t stop = end;
    if (stop > position_ && end != input_.size() && input_[stop - 1] == '\r') --stop;
    record.assign(input_, position_, stop - position_);
    position_ = next;
    return true;
  }

 private:
  std::string description_;
  std::string input_;
  std::size_t position_ = 0;
  std::string output_;
};

// A unit that discards what is written and has no input.  The formatted
// writes see Discards() and do not format their records at all.
class NullUnit : public RecordUnit {
 public:
  std::string Describe() const override { return "null unit"; }
  bool Discards() const override { return true; }

 protected:
  void Put(std::string_view, bool) override {}
  bool Get(std::string&) override { return false; }
};

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_UNIT_H_
