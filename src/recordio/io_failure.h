// The one input/output failure of the program: an input/output statement
// that cannot complete (bad numeric field, end of file, a file that cannot
// be opened, read or written, a malformed format text, a malformed line of
// a result file).  It is thrown where it happens and caught once, by the
// front end, which prints Diagnostic() on standard error and ends the run
// with the input/output failure status.
//
// It carries where the failure is (the file or unit, and the record or the
// line being read or written, none when the failure is the file's own), the
// columns of the field when one field is at fault, the reason and the
// offending value.  Every front end prints it in the same two lines:
//   kirvo: unit 1, file 'X.EST', record 12       (or: file 'X_d.ADF', line 10)
//   kirvo: Bad value during integer read: '1A' in I8 field, columns 9-16
// A failure in a text that people write by hand (the importer's MATPOWER
// case and machine table) is shown instead in one line, at its position as
// a compiler names it, after the command's word:
//   kirvo import: case9.m:12:7: no es un numero
// and a failure with no place in a file (a folder that cannot be entered)
// as the same line without the position.
#ifndef KIRVO_RECORDIO_IO_FAILURE_H_
#define KIRVO_RECORDIO_IO_FAILURE_H_

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "recordio/printable_text.h"

namespace kirvo {

// The head of a command's own messages on standard error: "kirvo cct: "
// for the word "cct", "kirvo: " for the run itself ("").
inline std::string MessageHead(std::string_view command) {
  return command.empty() ? std::string("kirvo: ") : "kirvo " + std::string(command) + ": ";
}

class IoFailure : public std::runtime_error {
 public:
  // How the place within the file is counted: records of a unit (the
  // study's files), or lines of a text file (the plot's inputs).
  enum class Counted { kRecord, kLine };

  // How Diagnostic shows the failure: the two lines above, or one line.
  enum class Form { kTwoLines, kOneLine };

  // The columns of the field at fault: first .. last, 1-based, and its edit
  // descriptor ("I8").
  struct Field {
    std::string descriptor;
    long first = 0;
    long last = 0;
  };

  // unit: the unit's description, e.g. "unit 1, file 'CASO1.EST'";
  // record: the number of the record being read or written (0 when none);
  // reason: the runtime's reason, e.g. "End of file",
  //         "Bad value during integer read";
  // value: the offending value or format, quoted, or empty.
  IoFailure(std::string unit, long record, std::string reason, std::string value = {})
      : std::runtime_error(reason),
        unit_(std::move(unit)), number_(record), reason_(std::move(reason)),
        value_(std::move(value)) {}

  // A failure at line `line` (0: the file itself) of a text file.
  static IoFailure AtLine(std::string file, long line, std::string reason,
                          std::string value = {}) {
    IoFailure failure(std::move(file), line, std::move(reason), std::move(value));
    failure.counted_ = Counted::kLine;
    return failure;
  }

  // A failure shown in one line, "FILE:LINE:COLUMN: reason": line or
  // column 0 is left out, and so is the whole position when file is "".
  // what() is that line without the command's word.
  static IoFailure AtPosition(std::string file, long line, long column, std::string reason) {
    std::string shown = file;
    if (!shown.empty() && line > 0) shown += ":" + std::to_string(line);
    if (!shown.empty() && column > 0) shown += ":" + std::to_string(column);
    shown = shown.empty() ? reason : shown + ": " + reason;
    IoFailure failure(OneLine{std::move(shown)}, std::move(file), line, std::move(reason));
    failure.counted_ = Counted::kLine;
    failure.column_ = column;
    failure.form_ = Form::kOneLine;
    return failure;
  }

  // The same failure, naming the field whose value is at fault.
  IoFailure InField(Field field) && {
    field_ = std::move(field);
    return std::move(*this);
  }

  const std::string& unit() const { return unit_; }
  Counted counted() const { return counted_; }
  // The record (Counted::kRecord) or line (Counted::kLine); 0 when none.
  long record() const { return number_; }
  long line() const { return counted_ == Counted::kLine ? number_ : 0; }
  long column() const { return column_; }  // AtPosition's; 0 when none
  Form form() const { return form_; }
  const std::string& reason() const { return reason_; }
  const std::string& value() const { return value_; }
  const Field& field() const { return field_; }
  // The value with the field that holds it, as the diagnostic shows them.
  std::string detail() const {
    if (field_.descriptor.empty()) return value_;
    return value_ + " in " + field_.descriptor + " field, columns " +
           std::to_string(field_.first) + "-" + std::to_string(field_.last);
  }

  // Two lines, each ending in '\n': where ("kirvo: unit 1, file 'X.EST',
  // record 12") and why ("kirvo: Bad value during integer read: '1A'").
  // The one-line form is what() after the head of the command's messages
  // (MessageHead).  Bytes that are not printable are shown as escapes
  // (printable_text.h).
  std::string Diagnostic(std::string_view command = {}) const {
    if (form_ == Form::kOneLine) return PrintableText(MessageHead(command) + what()) + "\n";
    std::string where = "kirvo: " + unit_;
    if (number_ > 0) {
      where += counted_ == Counted::kRecord ? ", record " : ", line ";
      where += std::to_string(number_);
    }
    std::string why = "kirvo: " + reason_;
    const std::string shown = detail();
    if (!shown.empty()) why += ": " + shown;
    return PrintableText(where) + "\n" + PrintableText(why) + "\n";
  }

 private:
  struct OneLine {
    std::string shown;
  };
  IoFailure(OneLine line_shown, std::string file, long line, std::string reason)
      : std::runtime_error(line_shown.shown), unit_(std::move(file)), number_(line),
        reason_(std::move(reason)) {}

  std::string unit_;
  Counted counted_ = Counted::kRecord;
  Form form_ = Form::kTwoLines;
  long number_;
  long column_ = 0;
  std::string reason_;
  std::string value_;
  Field field_;
};

// "file 'NAME'": how the failures of a text file read whole name it.
inline std::string FileLabel(const std::string& file_name) { return "file '" + file_name + "'"; }

// Writes the failure's diagnostic on standard error; command is the word
// of the command that failed, for the one-line form.
inline void PrintDiagnostic(const IoFailure& failure, std::string_view command = {}) {
  const std::string text = failure.Diagnostic(command);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_IO_FAILURE_H_
