// The swing-curve page of a finished run: six charts (absolute rotor
// angles, angles relative to a reference machine or to the centre of
// inertia, speed deviations, accelerations, electrical and accelerating
// powers), each one an SVG file of its own for print and all of them in one
// HTML page.
//
// The page is self-contained: inline CSS, the vendored uPlot charting
// library inline (chart_script.h) with its licence, the curves as a JSON
// data block, no font or image fetched from anywhere, so it opens in any
// browser with no network.  Each chart is an interactive uPlot chart;
// without scripts the page shows the SVG files beside it instead.  The
// curves of a long run are thinned to the extremes of each column of the
// chart (curve_reduction.h), which keeps every peak.  Its texts are in Spanish;
// it names the case, its titles (from CASE.EST), the reference, the verdict
// (verdict.h), how often the run wrote its samples, and carries a note for
// every file whose values held asterisks, one when the event marks are
// missing, and one for each check that --force overrode.
#ifndef KIRVO_PLOT_PLOT_PAGE_H_
#define KIRVO_PLOT_PLOT_PAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "plot/case_events.h"
#include "plot/reference_angles.h"
#include "plot/result_series.h"
#include "plot/svg_chart.h"
#include "plot/verdict.h"
#include "recordio/file_open.h"
#include "study/run_result.h"

namespace kirvo {

// The charts draw the files as they were read (their printed times, their
// gaps); the verdict and the time of each sample are the run's, read from
// them (plot/run_record.h: ResultOfFiles).
struct PlotInput {
  std::string case_name;        // as typed, trailing blanks removed
  std::string stem;             // of the files written; empty: the case name
  ResultSet results;
  RunResult run;                // the run behind results, judged at the plot's threshold
  AngleReference reference;     // of the relative angles
  bool have_events = false;     // CASE.EST was found and read
  CaseEvents events;
  std::vector<std::string> overridden;  // checks of the run that --force set aside
  std::vector<std::string> lead_notes;  // what run this is, when not the case's own, first
  std::vector<FileIdentity> read;  // the files read, which no plot file may be
};

// The time of each angle sample: the exact schedule times when they are
// known for every sample, else the times as the file prints them.
const std::vector<double>& SampleTimes(const PlotInput& input);

// Columns across which the interactive charts keep the extremes of the
// curves: finer than one screen so that a zoom still shows detail.
inline constexpr int kInteractiveColumns = 1000;

// The six charts with their series; the relative angles are computed here.
struct PlotCharts {
  PlotCharts() = default;
  PlotCharts(const PlotCharts&) = delete;
  PlotCharts& operator=(const PlotCharts&) = delete;

  ResultSeries relative;        // owned here; the rel chart points into it
  std::vector<Chart> charts;    // d, rel, w, a, E, P
};

// Builds the six charts of input.  The result points into input and
// itself: keep input alive and do not copy the result.
void PlanCharts(const PlotInput& input, PlotCharts& out);

// The notes shown above the charts, in Spanish.
std::vector<std::string> PageNotes(const PlotInput& input);

// The whole HTML page.
std::string RenderPage(const PlotInput& input, const PlotCharts& charts);

// The files written by WritePlotFiles, in order: STEM.html, then
// STEM_<key>.svg for the keys d, rel, w, a, E, P.
std::vector<std::string> PlotFileNames(const std::string& stem);

// The stem of the files of a plot: the case name, and for a reference
// chosen on the command line the case name, "_ref_" and the reference
// ("coi", or the machine's name with every character other than a letter,
// a digit, '-' or '_' as '_'), so that each reference has a page of its own.
std::string PlotStem(const std::string& case_name, const ResultSeries& angles,
                     const AngleReference* chosen);

// Writes the page and the six SVG files; IoFailure when one cannot be
// written or is one of the files read.
void WritePlotFiles(const PlotInput& input);

}  // namespace kirvo

#endif  // KIRVO_PLOT_PLOT_PAGE_H_
