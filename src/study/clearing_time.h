// The critical clearing time of a fault: the largest clearing time for
// which the system keeps first-swing synchronism.
//
// The case is read once into memory.  Its fault is the first F3 event (or
// the first one at --bus NAME); the event right after it clears it (an EF,
// or an AE).  Each trial moves the start time of the clearing event and of
// every later event by the same amount (so a later opening or reclosing
// keeps its delay from the clearing), keeping the end of the simulation;
// the times are written into columns 1-8 of the records as F8.4.  It runs
// the whole study on memory units, with the report, the result files and
// the trace going nowhere.  A trial is stable when the largest rotor-angle
// separation stays below the threshold (180 degrees by default) over the
// whole simulated time.  Bisection between clearing at the fault's start
// (stable) and the latest clearing that keeps every moved event before the
// end (unstable), to the tolerance.
#ifndef KIRVO_STUDY_CLEARING_TIME_H_
#define KIRVO_STUDY_CLEARING_TIME_H_

#include <string>
#include <vector>

namespace kirvo {

struct ClearingSearchOptions {
  std::string bus;                 // empty: the first F3 of the case
  double tolerance = 0.001;        // seconds
  double threshold_degrees = 180;  // largest separation allowed
};

struct ClearingTrial {
  double clearing_time = 0.0;    // start time written into the clearing events
  double fault_duration = 0.0;   // steps x step of the simulated fault period
  bool stable = false;
  double largest_separation = 0.0;  // degrees
  double time_of_largest = 0.0;
};

struct ClearingSearchResult {
  std::string fault_bus;
  double fault_time = 0.0;
  enum class Verdict {
    kBracketed,          // a stable and an unstable trial bracket the answer
    kUnstableAtOnce,     // unstable even when the fault is cleared as it starts
    kStableThroughout,   // stable for every clearing time the search may try
  };
  Verdict verdict = Verdict::kBracketed;
  ClearingTrial stable;        // the largest stable trial
  ClearingTrial unstable;      // the smallest unstable trial
  std::vector<ClearingTrial> trials;
};

// The case text (the whole case file) and the options; throws IoFailure
// when the case cannot be read and StudyStopped (kRefused, its reason the
// whole message) when it has no fault with clearing events or a trial is
// refused or aborted.
ClearingSearchResult SearchCriticalClearingTime(const std::string& case_text,
                                                const std::string& case_file_name,
                                                const ClearingSearchOptions& options);

}  // namespace kirvo

#endif  // KIRVO_STUDY_CLEARING_TIME_H_
