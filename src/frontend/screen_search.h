// The searches of a screening, shared by `kirvo screen` and the Python
// package: one contingency's clearing-time search with its energy estimate,
// a failure of it kept as its text (a refused trial, an unreadable case),
// and the pool of threads the searches run on.
//
// The pool has at most as many threads as it can use, the calling one
// included: min(jobs, tasks, the machine's hardware threads); each search
// keeps its own study, so a thread more would only cost memory.  Tasks are
// handed out by index, so the results, kept by index, are the same for any
// count.  A thread that cannot be started stops the others after their
// current task, and once all have joined is an IoFailure (status 1).
#ifndef KIRVO_FRONTEND_SCREEN_SEARCH_H_
#define KIRVO_FRONTEND_SCREEN_SEARCH_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "casedata/case_description.h"
#include "energy/clearing_estimate.h"
#include "study/clearing_search.h"
#include "units/study_units.h"

namespace kirvo {

struct ContingencySearch {
  std::optional<ClearingSearchResult> result;
  std::optional<EnergyEstimate> energy;  // with the result
  std::string error;                     // when the search could not run
};

// The search of the contingency's case c; every_step, when given, sees
// every step of every run it makes (and may stop them by throwing, which
// passes through).
ContingencySearch SearchContingency(const CaseDescription& c, const std::string& case_file_name,
                                    const std::string& fault_bus, const SearchSettings& settings,
                                    StepObserver* every_step = nullptr);

// The threads of the pool for tasks and jobs, the calling one included.
std::size_t PoolThreads(std::size_t tasks, int jobs);

// Calls task(i) for every i in 0 .. tasks - 1 on the pool; a task that
// returns false stops its thread.
void RunOnThreadPool(std::size_t tasks, int jobs, const std::function<bool(std::size_t)>& task);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREEN_SEARCH_H_
