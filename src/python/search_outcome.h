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

#include "energy/clearing_estimate.h"
#include "study/clearing_search.h"

namespace kirvo::python {

struct SearchOutcome {
  std::optional<ClearingSearchResult> result;
  std::optional<EnergyEstimate> energy;  // with the result
  std::string error;                     // when the search could not run
};

pybind11::tuple OutcomeState(const SearchOutcome& o);
// Throws std::invalid_argument on a tuple this does not give.
SearchOutcome OutcomeFromState(const pybind11::tuple& state);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SEARCH_OUTCOME_H_
