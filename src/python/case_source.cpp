/*
 * Gathers what a run needs of a case, its checked name, file name, label and text, from either a
 * path or a dictionary. SourceOf tells the two apart by type: bytes are a path, and anything else
 * is handed on as a dictionary. Both routes pass CheckedName before FormFileNames derives the file
 * name. LabelOf stands apart: it reads no case text and does not run the name check, so an error
 * can be labelled without a source.
 */
#include "python/case_source.h"

#include "casedata/case_writer.h"
#include "cli/case_name_check.h"
#include "cli/case_path.h"
#include "frontend/file_units.h"
#include "frontend/search_options.h"
#include "python/case_objects.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

// The name checks of every front end: the refusals of a name too long or
// holding a control byte (cli/case_path.h EnterCase).
CaseName CheckedName(const std::string& typed, const std::string& name) {
  CheckCaseName(typed, CaseLocation{"", name});
  CaseName checked;
  checked.Assign(name);
  return checked;
}

}  // namespace

CaseSource SourceOfPath(const std::string& path) {
  const CaseLocation location = LocateCase(path);
  if (std::string missing = MissingCaseName(path, location); !missing.empty()) {
    throw UsageError(missing);
  }
  CaseSource source;
  source.folder = location.folder;
  source.name = CheckedName(path, location.name);
  const FileNames names = FormFileNames(source.name);
  source.case_file_name = std::string(names.case_file.trimmed());
  source.label = InCaseFolder(source.folder, source.case_file_name);
  // Read by the label, so the file opened and the file an error names are the same.
  source.text = ReadCaseText(source.label);
  return source;
}

CaseSource SourceOfCase(py::handle data, const std::string& name) {
  CaseSource source;
  source.name = CheckedName(name, name);
  const FileNames names = FormFileNames(source.name);
  source.case_file_name = std::string(names.case_file.trimmed());
  source.label = source.case_file_name;
  // Filled before the text, which is written from it; its presence also makes from_path() false.
  source.description = CaseFromPython(data);
  source.text = WriteCaseText(*source.description);
  return source;
}

CaseSource SourceOf(py::handle path_or_case, py::handle name) {
  if (py::isinstance<py::bytes>(path_or_case)) {
    return SourceOfPath(std::string(py::reinterpret_borrow<py::bytes>(path_or_case)));
  }
  return SourceOfCase(path_or_case, Bytes(name, "el nombre del caso"));
}

std::string LabelOf(py::handle path_or_case, py::handle name) {
  if (py::isinstance<py::bytes>(path_or_case)) {
    const std::string path(py::reinterpret_borrow<py::bytes>(path_or_case));
    const CaseLocation location = LocateCase(path);
    // Without a name there is nothing to add the suffix to, so the path is shown as given.
    if (TrimmedLength(location.name) == 0) return path;
    return InCaseFolder(location.folder, location.name + std::string(kCaseFileSuffix));
  }
  if (py::isinstance<py::str>(name)) {
    PyObject* bytes = PyUnicode_AsLatin1String(name.ptr());
    if (bytes != nullptr) {
      return std::string(py::reinterpret_steal<py::bytes>(bytes)) + std::string(kCaseFileSuffix);
    }
    // A name outside Latin-1 falls back to the general label below.
    PyErr_Clear();
  }
  return "el caso";
}

}  // namespace kirvo::python
