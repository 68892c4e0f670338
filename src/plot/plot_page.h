// The swing-curve page of a finished run: six charts (absolute rotor
// angles, angles relative to a reference machine, speed deviations,
// accelerations, electrical and accelerating powers), each one an SVG file
// of its own and all of them inline in one HTML page.
//
// The page is self-contained: inline CSS, inline SVG, no script, no font or
// image fetched from anywhere, so it opens in any browser with no network.
// Its texts are in Spanish; it names the case, its titles (from CASE.EST),
// the reference machine, and carries a note for every file whose values
// held asterisks, and one when the event marks are missing.
#ifndef KIRVO_PLOT_PLOT_PAGE_H_
#define KIRVO_PLOT_PLOT_PAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "plot/case_events.h"
#include "plot/result_series.h"
#include "plot/svg_chart.h"
#include "recordio/file_open.h"

namespace kirvo {

struct PlotInput {
  std::string case_name;        // as typed, trailing blanks removed: the files' stem
  ResultSet results;
  std::size_t reference = 0;    // 0-based machine for the relative angles
  bool have_events = false;     // CASE.EST was found and read
  CaseEvents events;
  std::vector<FileIdentity> read;  // the files read, which no plot file may be
};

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

// The files written by WritePlotFiles, in order: CASE.html, then
// CASE_<key>.svg for the keys d, rel, w, a, E, P.
std::vector<std::string> PlotFileNames(const std::string& case_name);

// Writes the page and the six SVG files; IoFailure when one cannot be
// written or is one of the files read.
void WritePlotFiles(const PlotInput& input);

}  // namespace kirvo

#endif  // KIRVO_PLOT_PLOT_PAGE_H_
