// The critical clearing time of a fault: the longest fault, in whole steps
// of its period, for which the system keeps first-swing synchronism.
//
// The case text is run once as written (a case the study refuses is
// refused here too).  Its fault is the first F3 event (or the first one at
// a given bus); the event right after it clears it (an EF, or an AE).  The
// durations a trial can simulate and the written clearing time of each come
// from trial_durations.h; each trial rewrites the start times of the
// clearing event and of every later event (through the case layout: the
// line of each event record, the columns and edit of its start time) and
// runs the whole study, a Study of its own, on memory units, with the
// report, the result files and the trace going nowhere (none of their
// records is even formatted).  Trials share nothing: several searches may
// run at once on several threads.  The search itself is clearing_search.h.
#ifndef KIRVO_STUDY_CLEARING_TIME_H_
#define KIRVO_STUDY_CLEARING_TIME_H_

#include <memory>
#include <string>
#include <vector>

#include "casedata/case_data.h"
#include "study/clearing_search.h"
#include "study/contingencies.h"
#include "study/swing_watch.h"
#include "study/trial_durations.h"

namespace kirvo {

class ClearingTimeCase {
 public:
  // case_text: the whole case file; bus: empty for the case's first F3.
  // Throws IoFailure when the case cannot be read and StudyStopped (its
  // reason the whole message, in Spanish) when the study refuses it, it has
  // no such fault, the fault has no clearing event after it or no clearing
  // time is usable.
  ClearingTimeCase(std::string case_text, std::string case_file_name, const std::string& bus);

  const std::string& fault_bus() const { return fault_bus_; }
  const DurationRange& range() const { return range_; }

  // The search; throws StudyStopped when a trial does not run as planned
  // (refused, aborted, or another fault duration than asked).  When given,
  // longest_watch also sees every step of the search's trial of the
  // longest duration (range().durations.back()), if the search runs it.
  ClearingSearchResult Search(const SearchSettings& settings,
                              StepObserver* longest_watch = nullptr);

  // One trial; `also`, when given, sees every step besides the trial's own
  // watch.  Without it, the trial whose text is the case as written reuses
  // the run of the constructor.
  ClearingTrial Run(const TrialDuration& duration, double threshold_degrees,
                    StepObserver* also = nullptr);

  // The case text of a trial: the clearing event and every later one moved.
  std::string TrialText(const TrialDuration& duration) const;

  const std::string& case_file_name() const { return case_file_name_; }

 private:
  // The verdict of a finished trial run; refuses a run of another fault
  // duration than asked.
  ClearingTrial Judge(const CaseData& data, const SeparationWatch& watch,
                      const TrialDuration& duration, double threshold_degrees);

  std::string text_;
  FileNames names_;
  std::string case_file_name_;
  std::vector<std::size_t> line_starts_;
  PeriodSchedule written_;          // the schedule of the case as written
  std::vector<long> event_lines_;   // line (from 1) of event record k, k = 1 .. NESTADOS
  std::string fault_bus_;
  DurationRange range_;
  std::unique_ptr<CaseData> written_data_;  // the run of the case as written
  SeparationWatch written_watch_;
};

// Runs the case as written and keeps what a screening needs of it; throws
// like the ClearingTimeCase constructor.
CaseOutline OutlineCase(std::string case_text, const std::string& case_file_name);

}  // namespace kirvo

#endif  // KIRVO_STUDY_CLEARING_TIME_H_
