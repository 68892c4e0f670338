// The outcome of one contingency's search, as it travels between
// processes: what a screening keeps of it (driver/screen_outputs.h
// ScreenOutcome without its contingency, which the screening knows), as a
// tuple of plain Python values and back, every double unchanged.  It is
// what kirvo._kirvo.SearchOutcome pickles to, so that a worker of a
// process pool or of a Dask cluster can hand it back.
#ifndef KIRVO_PYTHON_SEARCH_OUTCOME_H_
#define KIRVO_PYTHON_SEARCH_OUTCOME_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "frontend/screen_search.h"

namespace kirvo::python {

// The outcome as the screening's searches give it (frontend/screen_search.h).
using SearchOutcome = ContingencySearch;

pybind11::tuple OutcomeState(const SearchOutcome& o);
// Throws std::invalid_argument on a tuple this does not give.
SearchOutcome OutcomeFromState(const pybind11::tuple& state);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SEARCH_OUTCOME_H_
