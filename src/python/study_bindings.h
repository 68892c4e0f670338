// kirvo.read_case, kirvo.critical_clearing_time and kirvo.modes: the case
// reader, the clearing-time search of `kirvo cct` and the small-signal
// analysis of `kirvo modes`, each on a case path or a case description
// (case_source.h), with the GIL released for the study's runs.
//
//   read_case           the case dictionary (case_objects.h) and the name
//   clearing_time       the search and its energy estimate as the JSON object
//                       of `kirvo cct --json` (driver/clearing_report.h), for
//                       kirvo/clearing.py to read: the same keys, the same
//                       shortest exact numbers
//   modes               [{real, imag, frequency_hz, damping_ratio,
//                         zero_mode, participation: [(machine, factor)]}]
//                       and the machine names, every double as computed
#ifndef KIRVO_PYTHON_STUDY_BINDINGS_H_
#define KIRVO_PYTHON_STUDY_BINDINGS_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"

namespace kirvo::python {

// The dictionary of modes above, of the machines of state.
pybind11::dict ModesToPython(const std::vector<ElectromechanicalMode>& modes,
                             const PeriodStart& state);

void RegisterStudies(pybind11::module_& m);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_STUDY_BINDINGS_H_
