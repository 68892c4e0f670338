#include "python/python_errors.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

[[noreturn]] void Raise(const char* class_name, py::str message, py::dict fields) {
  py::object type = py::module_::import("kirvo.errors").attr(class_name);
  py::object error = type(message, **fields);
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

// A file name's bytes as Python shows a path (os.fsdecode).
py::object FileName(const std::string& file) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(file));
}

}  // namespace

void RaiseCaseError(const std::string& file, const IoFailure& failure) {
  py::dict fields;
  fields["file"] = FileName(file);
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

}  // namespace kirvo::python
