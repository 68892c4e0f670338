// Where the case of a call comes from: a case file named by its path, or a
// case description a script holds (kirvo.Case).  A path is taken as the
// program's command lines take a case (cli/case_path.h): "CASO1",
// "CASO1.EST", "casos/CASO1.EST"; the name is checked as they check it (at
// most 30 characters, no control byte) and the file read whole
// (driver/file_units.h ReadCaseText).  A description is written as the
// text its reader reads back (casedata/case_writer.h).
#ifndef KIRVO_PYTHON_CASE_SOURCE_H_
#define KIRVO_PYTHON_CASE_SOURCE_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "casedata/case_description.h"
#include "study/case_files.h"

namespace kirvo::python {

struct CaseSource {
  std::string label;           // how errors name the case: the file read, or NAME.EST
  std::string folder;          // of a path; "" for the working folder
  CaseName name;               // the case name
  std::string case_file_name;  // NAME.EST, as the study names its case file
  std::string text;            // the case text
  // The description a script gave, as given (none for a path).
  std::optional<CaseDescription> description;
  bool from_path() const { return !description.has_value(); }
};

// Throws UsageError (no name), StudyStopped (a name the program refuses)
// or IoFailure (the file cannot be read).
CaseSource SourceOfPath(const std::string& path);
// name: the case name to run it under (the Case's name).
CaseSource SourceOfCase(pybind11::handle data, const std::string& name);

// Either of the two, as the Python layer passes them: a path (bytes, as
// os.fsencode gives it), or a case dictionary and its name.
CaseSource SourceOf(pybind11::handle path_or_case, pybind11::handle name);

// How errors name either, before it is read: the case file of the path
// ("casos/CASO1.EST" for "casos/CASO1"), or NAME.EST.
std::string LabelOf(pybind11::handle path_or_case, pybind11::handle name);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_CASE_SOURCE_H_
