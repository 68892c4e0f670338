// The critical clearing time of a fault: the longest fault, in whole steps
// of its period, for which the system keeps first-swing synchronism.
//
// The case is run once as written (a case the study refuses is refused
// here too).  Its fault is the first F3 event (or the first one at
// a given bus); the event right after it clears it (an EF, or an AE).  The
// durations a trial can simulate and the written clearing time of each come
// from trial_durations.h; each trial moves the start times of the clearing
// event and of every later event in the case description (each as its F8.4
// field holds it) and runs the whole study in memory (study/case_run.h).  Trials share nothing: several searches may
// run at once on several threads.  The search itself is clearing_search.h.
#ifndef KIRVO_STUDY_CLEARING_TIME_H_
#define KIRVO_STUDY_CLEARING_TIME_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "casedata/case_description.h"
#include "casedata/run_view.h"
#include "study/clearing_search.h"
#include "study/contingencies.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "study/trial_durations.h"

namespace kirvo {

class ClearingTimeCase {
 public:
  // c: the case as read (ReadStudiedCase); bus: empty for the case's first
  // F3.  Throws StudyStopped (its reason the whole message, in Spanish) when
  // the study refuses it, it has no such fault, the fault has no clearing
  // event after it or no clearing time is usable.
  // every_run, when given, sees every step of every run the search makes
  // (a stop that it throws ends the search).
  ClearingTimeCase(CaseDescription c, std::string case_file_name, const std::string& bus,
                   StepObserver* every_run = nullptr);

  const std::string& fault_bus() const { return fault_bus_; }
  const DurationRange& range() const { return range_; }

  // The search; throws StudyStopped when a trial does not run as planned
  // (refused, aborted, or another fault duration than asked).  When given,
  // longest_watch also sees every step of the search's trial of the
  // longest duration (range().durations.back()), if the search runs it.
  ClearingSearchResult Search(const SearchSettings& settings,
                              StepObserver* longest_watch = nullptr);

  // One trial; `also`, when given, sees every step besides the trial's own
  // watch.  Without it, a trial that moves no event reuses the run of the
  // constructor.
  ClearingTrial Run(const TrialDuration& duration, double threshold_degrees,
                    StepObserver* also = nullptr);

  // The case of a trial: the clearing event and every later one moved.
  CaseDescription TrialCase(const TrialDuration& duration) const;

  const std::string& case_file_name() const { return case_file_name_; }
  StepObserver* every_run() const { return every_run_; }

 private:
  // The verdict of a finished trial run; refuses a run of another fault
  // duration than asked.
  ClearingTrial Judge(const RunView& run, const SeparationWatch& watch,
                      const TrialDuration& duration, double threshold_degrees);

  // The events of a trial, and whether they start where the case's do.
  std::vector<CaseEvent> TrialEvents(const TrialDuration& duration) const;
  bool MovesNothing(const std::vector<CaseEvent>& trial) const;

  CaseDescription description_;     // the case as written
  std::string network_text_;        // its text up to the event section, for every trial
  FileNames names_;
  std::string case_file_name_;
  std::string fault_bus_;
  DurationRange range_;
  std::optional<Study> written_;  // the run of the case as written
  SeparationWatch written_watch_;
  StepObserver* every_run_ = nullptr;
};

// Reads a case text for a search: a refusal of the reader is a
// StudyStopped whose reason names the case as the run's refusal does
// ("el caso no puede simularse: ..."); an unreadable field an IoFailure
// naming "case file 'NAME.EST'".
CaseDescription ReadStudiedCase(std::string case_text, const std::string& case_file_name);

// Runs the case as written and keeps what a screening needs of it; throws
// like the ClearingTimeCase constructor.
CaseOutline OutlineCase(CaseDescription c, const std::string& case_file_name);

}  // namespace kirvo

#endif  // KIRVO_STUDY_CLEARING_TIME_H_
