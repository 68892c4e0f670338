// kirvo.simulate: one run of a case, its samples as NumPy arrays.
//
// The run is the study's own (study/case_run.h, or file_run.h with the
// program's files), watched by a ResultRecorder (study/result_recorder.h):
// the values the result files are edited from, before their rounding to
// three decimals.  The GIL is released for the run.
//
// Returned to kirvo/result.py as a dictionary:
//   time        ndarray (samples,), seconds
//   values      five ndarrays (samples, machines), C order, in the order of
//               the result files (angle, speed, acceleration, electrical
//               power, accelerating power); NumPy owns each buffer, filled
//               from the recorder's curves (the one copy)
//   machines    names; periods [{event, start, bus1, bus2}]; verdict {...};
//               case_file
#ifndef KIRVO_PYTHON_RUN_BINDING_H_
#define KIRVO_PYTHON_RUN_BINDING_H_

#include <pybind11/pybind11.h>

#include "study/run_result.h"

namespace kirvo::python {

pybind11::dict ResultToPython(const RunResult& r);

// path_or_case, name: as SourceOf (case_source.h) takes them.
pybind11::dict Simulate(pybind11::handle path_or_case, pybind11::handle name, double threshold,
                        bool write_files);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_RUN_BINDING_H_
