// kirvo.screen: every contingency of a case (study/contingencies.h), each
// by the clearing-time search with its energy estimate
// (energy/study_estimate.h), ranked and tabled by the screen command's own
// outputs (driver/screen_outputs.h), so that the table is NAME_screen.csv's.
//
// Distribution is one seam: a plan lists the contingencies; each one's
// search is a task that needs only its case, the case file's name, the
// fault bus and the search settings, and gives back a SearchOutcome that
// pickles; the plan then tables the outcomes in list order.  The tasks run
// on threads here (ScreenPlan.run, GIL released, as `kirvo screen --jobs`),
// or wherever the Python layer sends them (an Executor's workers).
#ifndef KIRVO_PYTHON_SCREEN_BINDING_H_
#define KIRVO_PYTHON_SCREEN_BINDING_H_

#include <pybind11/pybind11.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "frontend/screen_outputs.h"
#include "python/case_source.h"
#include "python/screen_times.h"
#include "python/search_outcome.h"
#include "study/clearing_search.h"
#include "study/contingencies.h"

namespace kirvo::python {

struct ScreenRequest {
  std::optional<std::vector<std::string>> buses;  // none: every bus
  bool no_open = false;                           // leave out the fault cleared without opening
  std::optional<std::string> list_file;           // the contingencies from a list file
  GivenTimes times;
  SearchSettings settings;
  bool tolerance_given = false;
};

class ScreenPlan {
 public:
  // Runs the case as written (its outline) and lists its contingencies;
  // throws as the screen command fails before any search: IoFailure,
  // StudyStopped, UsageError, std::invalid_argument (a list's unknown bus).
  // Touches no Python object.
  ScreenPlan(const CaseSource& source, const ScreenRequest& request);

  std::size_t size() const { return summary_.outcomes.size(); }
  const std::string& case_file_name() const { return case_file_name_; }
  const SearchSettings& settings() const { return settings_; }
  const ScreenSummary& summary() const { return summary_; }
  // The case of contingency i (0-based).
  CaseDescription ContingencyCaseAt(std::size_t i) const;
  const Contingency& contingency(std::size_t i) const { return summary_.outcomes.at(i).contingency; }

  // Every search on `jobs` threads; in list order.  Stops handing out
  // contingencies once stop is set.
  std::vector<SearchOutcome> Run(int jobs, std::atomic<bool>* stop) const;
  // NAME_screen.csv's text of the outcomes, given in list order.
  std::string Csv(const std::vector<SearchOutcome>& outcomes) const;

 private:
  ScreenSummary WithOutcomes(const std::vector<SearchOutcome>& outcomes) const;

  CaseOutline outline_;
  ScreenSummary summary_;  // the contingencies, without outcomes
  std::string case_file_name_;
  SearchSettings settings_;
};

void RegisterScreen(pybind11::module_& m);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SCREEN_BINDING_H_
