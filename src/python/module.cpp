// The compiled half of the Python package kirvo: the study's functions with
// plain Python values and NumPy arrays in and out, nothing more.  The
// package's Python modules (python/kirvo/) give them their API: the Case and
// Result classes, DataFrames, executors, docstrings and the exceptions.
#include <pybind11/pybind11.h>

#include "python/network_binding.h"
#include "python/screen_binding.h"
#include "python/study_bindings.h"

PYBIND11_MODULE(_kirvo, m) {
  m.doc() = "kirvo's study core (use the kirvo package, not this module)";
  kirvo::python::RegisterStudies(m);
  kirvo::python::RegisterScreen(m);
  kirvo::python::RegisterNetwork(m);
}
