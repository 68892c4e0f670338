// The outputs of a contingency screening: NAME_screen.csv, NAME_screen.html
// and the JSON array (the table on standard output: screen_table.h).
//
// Ranking: the contingencies unstable even when cleared at once first, then
// by increasing critical fault duration, then those stable over their whole
// range (by the longest duration tried), then those whose search could not
// run; equal keys keep the order of the list.
//
// NAME_screen.csv: one header line, then one line per contingency in rank
// order, '.' as the decimal point, numbers in their shortest exact form
// (empty when absent), fields with a comma or a quote quoted:
//   rank             1, 2, ...
//   fault_bus        the faulted bus
//   opened           the opened links FROM-TO, joined by "; " (empty: none)
//   verdict          bracketed, unstable_at_once, stable_throughout or error
//   critical_duration  last stable simulated fault duration, s
//   stable_duration, unstable_duration  the bracket, s
//   resolution       s (the step, or the tolerance when coarser)
//   range_low, range_high  shortest and longest durations tried for, s
//   unstable_separation  largest rotor-angle separation of the unstable trial, degrees
//   unstable_leading, unstable_lagging  the machines ahead and behind
//   isolates         1 when the openings split the network, else 0
//   narrowed         1 when the range was narrowed, else 0
//   monotone         1, 0, or empty when not checked
//   trials           the study runs of the search
//   energy_estimate  the energy estimate of the critical clearing time, s
//                    (empty when there is none; the note says why)
//   energy_duration  the same less the fault time: the estimated critical
//                    fault duration, s
//   note             narrowing, monotony, isolation, error or why there is
//                    no energy estimate, in words
//
// NAME_screen.html: the bars and the table in rank order (the
// kPageContingencies most critical, and where the others are), those that
// isolate part of the network in a group of their own after the others
// (each row keeps its rank), every bar with its value, notes as numbered
// footnotes, the table sortable and filterable by its own script, and each
// row linking to its swing curves (ContingencyPlotStem).
//
// The table and the page show the estimated critical duration beside the
// time-domain one; each JSON object carries energy_estimate,
// energy_duration and energy_note (clearing_report.h).
#ifndef KIRVO_FRONTEND_SCREEN_OUTPUTS_H_
#define KIRVO_FRONTEND_SCREEN_OUTPUTS_H_

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "energy/clearing_estimate.h"
#include "recordio/whole_file.h"
#include "study/clearing_search.h"
#include "study/contingencies.h"

namespace kirvo {

struct ScreenOutcome {
  Contingency contingency;
  std::optional<ClearingSearchResult> result;
  std::optional<EnergyEstimate> energy;  // with the result
  std::string error;  // when the search could not run
};

struct ScreenSummary {
  std::string case_name;
  std::string titles[2];
  ScreenTimes times;
  double threshold_degrees = 180.0;
  double tolerance = 0.001;
  double target = 0.1;  // the clearing time the bars are coloured against, s
  bool scanned = false;  // every duration of each range tried (--scan)
  std::vector<std::string> notes;  // how the screening's times were chosen
  std::string plot_options;  // " --fault-time S ..." as given to screen, for the plot of a row
  // The swing curves written beside the page: those of the first
  // curves_written contingencies, in rank order, that leave the network
  // whole and whose search ran.
  std::size_t curves_written = 1;
  std::vector<ScreenOutcome> outcomes;  // in list order
};

// The rows the page lists at most: the rest are in NAME_screen.csv.
inline constexpr std::size_t kPageContingencies = 200;

// Indices of summary.outcomes in rank order.
std::vector<std::size_t> RankOutcomes(const std::vector<ScreenOutcome>& outcomes);

// The note of a contingency ("" when nothing to say): its notes joined by "; ".
std::string OutcomeNote(const ScreenOutcome& o);
std::vector<std::string> OutcomeNotes(const ScreenOutcome& o);

// The stem of the swing-curve pages of the contingency of that rank:
// STEM_critica.html at its critical duration, STEM_inestable.html at its
// first unstable one (frontend/contingency_curves.h writes them).
std::string ContingencyPlotStem(const std::string& case_name, std::size_t rank);

std::string ScreenCsv(const ScreenSummary& s);
std::string ScreenHtml(const ScreenSummary& s);

// Writes CASE_screen.csv and CASE_screen.html, each replaced whole on its
// own (recordio/whole_file.h) and never over a file in read: a file that
// cannot be written is named on standard error and the other is still
// tried.  False when one failed.
bool WriteScreenFiles(const ScreenSummary& summary, std::span<const FileIdentity> read);
std::string ScreenJson(const ScreenSummary& s);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREEN_OUTPUTS_H_
