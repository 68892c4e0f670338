// One swing-curve chart as an SVG image: one line per machine against
// time, with a title, labelled axes and units, a legend of the machine
// names, the event instants as dashed vertical lines, each labelled with the
// codes and places of the events that act then and the instant (GroupEvents),
// and under the legend the count of the
// values that could not be drawn (asterisks, NaN or Inf, samples whose time
// was asterisks).
//
// Geometry: the plot area spans x from kPlotLeft to kChartWidth -
// kLegendWidth and y from a top that leaves room for the rows of event
// labels down to kChartHeight - kPlotBottomMargin.  A value v at time t is
// drawn at
//   x = left + (t - T.low) / (T.high - T.low) (right - left)
//   y = bottom - (v - V.low) / (V.high - V.low) (bottom - top)
// with T and V the axis scales (axis_scale.h).  T runs from the first to
// the last sample (TimeScale); V
// covers the values widened by 2 % of their span on each side, so that no
// curve runs along the frame.  No curve leaves the plot area (a clip path
// guards it all the same).  A gap
// (NaN) lifts the pen; a point alone between gaps is drawn as a dot.  A long
// run is thinned to the extremes of each pixel column (curve_reduction.h),
// which keeps every peak; a short one has each sample marked by a dot.
//
// All styling is in presentation attributes, so the same text works as a
// stand-alone .svg file and inline in the HTML page.  Texts are escaped for
// XML; bytes that are not UTF-8 are taken as Latin-1.
#ifndef KIRVO_PLOT_SVG_CHART_H_
#define KIRVO_PLOT_SVG_CHART_H_

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "plot/axis_scale.h"
#include "plot/case_events.h"
#include "plot/result_series.h"

namespace kirvo {

inline constexpr int kChartWidth = 860;
inline constexpr int kChartHeight = 440;
inline constexpr int kPlotLeft = 84;
inline constexpr int kLegendWidth = 160;
inline constexpr int kPlotBottomMargin = 58;

struct Chart {
  std::string key;      // file and id suffix: "d", "rel", "w", "a", "E", "P"
  std::string title;    // "Angulos de rotor"
  std::string y_label;  // "grados"
  const ResultSeries* series = nullptr;
  const std::vector<EventMark>* events = nullptr;  // null or empty: no marks
  // The instant the angle separation first reached the threshold, marked
  // in red with its label (ThresholdLabel) on the angle charts; NaN: none.
  double crossing_time = NAN;
  std::string crossing_label{};
};

// The time and value scales of a chart: the time axis covers the samples
// and, when given, the events.
AxisScale TimeScale(const ResultSeries& series, const std::vector<EventMark>* events = nullptr);
AxisScale ValueScale(const ResultSeries& series);

// The label of an event mark: the word's code and the simulated time at
// which the event acts ("RE 0.620 s"), then, when it differs at three
// decimals, the time written in the case file ("(escrito 0.600 s)"): each
// period takes trunc(duration / step) + 1 steps, so the clock runs ahead of
// the written times.
std::string EventLabel(const EventMark& mark);

// Where an event acts: its bus, or its link "FROM-TO"; empty for the
// events of the whole system (CN, FS).
std::string EventPlace(const EventMark& mark);

// The events that act at one instant of the simulation clock, shown as one
// label: each code once with the places it acts on, then the instant
// ("EF B16; AE B16-B17, B16-B15 0.201 s (escrito 0.200 s)"), so that no two
// labels of one instant can cover each other.  `codes` lists the codes in
// order of first appearance.
struct EventGroup {
  double clock = 0.0;
  std::string label;
  std::vector<std::string> codes;
};

// The groups of marks in the order of the records, one per instant.
std::vector<EventGroup> GroupEvents(const std::vector<EventMark>& marks);

// What each event code means, in Spanish ("falla trifasica").
std::string EventCodeMeaning(std::string_view code);

// Whether the samples are few enough across a plot of plot_width pixels
// (8 pixels or more apart on average) to be drawn as dots on their curve.
bool SamplesAreFew(std::size_t samples, double plot_width);

// The <svg> element of the chart.  With standalone, an XML declaration
// comes first (for the .svg files).
std::string RenderChart(const Chart& chart, bool standalone);

// text with &, <, >, " escaped and non-UTF-8 bytes taken as Latin-1.
std::string XmlEscape(std::string_view text);

}  // namespace kirvo

#endif  // KIRVO_PLOT_SVG_CHART_H_
