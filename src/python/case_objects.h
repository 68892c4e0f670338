// A case description (casedata/case_description.h) as plain Python data,
// and back: the dictionary that kirvo.Case (kirvo/case.py) is built from
// and gives back.
//
//   {"titles": [2 str], "headings": [6 str], "frequency": float,
//    "buses": [{"name", "voltage", "angle", "pg", "qg", "pl", "ql"}],
//    "lines": [{"from_bus", "to_bus", "r", "x", "g", "b"}],
//    "transformers": [{"from_bus", "to_bus", "r", "x", "n1", "n2", "phi"}],
//    "machines": [{"name", "bus", "xd", "h", "d"}],
//    "events": [{"start", "step", "report_interval", "file_interval", "word",
//                "bus1", "bus2", "fault_r", "fault_x"}]}
//
// Values are the description's doubles, unchanged both ways.  Text is the
// case file's bytes: Python sees each byte as the character of that code
// (Latin-1), so that any byte a case file holds comes back the same.
#ifndef KIRVO_PYTHON_CASE_OBJECTS_H_
#define KIRVO_PYTHON_CASE_OBJECTS_H_

#include <pybind11/pybind11.h>

#include <string>

#include "casedata/case_description.h"

namespace kirvo::python {

// Bytes of the program as a Python str, one character per byte, and back
// (a character above 255 is a UsageError).
pybind11::str Text(const std::string& bytes);
std::string Bytes(pybind11::handle text, const char* what);

pybind11::dict CaseToPython(const CaseDescription& c);
// Throws UsageError (driver/search_options.h) naming a missing or mistyped entry.
CaseDescription CaseFromPython(pybind11::handle data);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_CASE_OBJECTS_H_
