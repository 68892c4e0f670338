/*
 * Raises the program's failures as exception classes of kirvo.errors, with a message and named
 * fields. The public functions collect the fields in a dictionary and pass it to Raise, which sets
 * the Python error and throws, so none of them returns. They build Python objects throughout and
 * need the GIL held.
 */
#include "python/python_errors.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

// The fields become keyword arguments, so their keys must be ones the class's constructor accepts.
[[noreturn]] void Raise(const char* class_name, py::str message, py::dict fields) {
  py::object type = py::module_::import("kirvo.errors").attr(class_name);
  py::object error = type(message, **fields);
  // The error must be set before the throw, because error_already_set takes over whatever is
  // pending when it is constructed.
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

// A file name's bytes as Python shows a path (os.fsdecode).
py::object FileName(const std::string& file) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(file));
}

// The file an input failure names ("file 'lista.txt'", "unit 1, file
// 'X.EST'"): another file than the case's (a contingency list) is named as
// the failure names it; the case's own by the path it was given as.
std::string FileOfFailure(const IoFailure& failure, const std::string& case_file) {
  const std::string& unit = failure.unit();
  const std::size_t open = unit.find('\'');
  const std::size_t close = unit.rfind('\'');
  // No quotes, a single quote or an empty pair all fall back to the case's own path.
  if (open == std::string::npos || close <= open + 1) return case_file;
  const std::string named = unit.substr(open + 1, close - open - 1);
  // The length is tested first because the subtraction is unsigned and would wrap for a longer
  // name. A case given as runs/X.EST ends in X.EST, so the full path is returned.
  const bool is_case = case_file.size() >= named.size() &&
                       case_file.compare(case_file.size() - named.size(), named.size(), named) == 0;
  return is_case ? case_file : named;
}

}  // namespace

void RaiseCaseError(const std::string& file, const IoFailure& failure) {
  py::dict fields;
  fields["file"] = FileName(FileOfFailure(failure, file));
  fields["line"] = failure.record() > 0 ? py::object(py::int_(failure.record())) : py::none();
  const IoFailure::Field& field = failure.field();
  fields["field"] = field.descriptor.empty()
                        ? py::none()
                        : py::object(py::str(field.descriptor + " columns " +
                                             std::to_string(field.first) + "-" +
                                             std::to_string(field.last)));
  fields["value"] =
      failure.value().empty() ? py::none() : py::object(py::str(PrintableText(failure.value())));
  fields["reason"] = PrintableText(failure.reason());
  std::string message = failure.Diagnostic();
  if (!message.empty() && message.back() == '\n') message.pop_back();
  Raise("CaseError", py::str(message), fields);
}

void RaiseCaseError(const std::string& file, const StudyStopped& stopped) {
  py::dict fields;
  fields["file"] = FileName(file);
  fields["kind"] = stopped.kind == StudyStopped::Kind::kRefused ? "refused" : "aborted";
  Raise("CaseError", py::str(PrintableText(stopped.reason)), fields);
}

void RaiseUsageError(const std::string& message) {
  Raise("UsageError", py::str(PrintableText(message)), py::dict());
}

void RaiseNetworkCaseError(const std::string& network, const IoFailure& failure) {
  // RaiseCaseError does not return, so the code below sees the one-line form alone.
  if (failure.form() != IoFailure::Form::kOneLine) RaiseCaseError(network, failure);
  py::dict fields;
  // In this form the unit is the file name itself, with no quotes to strip.
  fields["file"] = FileName(failure.unit().empty() ? network : failure.unit());
  fields["line"] = failure.line() > 0 ? py::object(py::int_(failure.line())) : py::none();
  fields["field"] = failure.column() > 0
                        ? py::object(py::str("column " + std::to_string(failure.column())))
                        : py::none();
  // The one-line form keeps the value inside its reason, quoted.
  const std::string& reason = failure.reason();
  const std::size_t open = reason.find('\'');
  const std::size_t close = open == std::string::npos ? open : reason.find('\'', open + 1);
  // The first quoted text is taken with its quotes: "bad value 'abc'" gives 'abc', five characters
  // from index 10.
  fields["value"] = close == std::string::npos
                        ? py::none()
                        : py::object(py::str(PrintableText(reason.substr(open, close - open + 1))));
  fields["reason"] = PrintableText(reason);
  std::string message = failure.Diagnostic();
  if (!message.empty() && message.back() == '\n') message.pop_back();
  Raise("CaseError", py::str(message), fields);
}

}  // namespace kirvo::python
