// The script texts of the interactive swing-curve page: the vendored uPlot
// charting library (1.6.32, MIT licence) with its style sheet and licence,
// embedded in the program at build time from src/plot/vendor/uplot/, and
// the page's own script that builds one uPlot chart per quantity.
//
// The page's script reads the data block (a JSON object in a
// <script type="application/json" id="datos-curvas"> element):
//   palette  the curve colours, machine m takes palette[m % size], dashed
//            from the eleventh machine on
//   few      whether the samples are few enough to be marked as dots
//   events   [{x: simulated time, label: "RE 0.620 s (escrito 0.600 s)"}]
//   charts   [{key, title, unit, names: [...], t: [...], y: [[...], ...]}]
//            with null for a gap
// and puts each chart in the element "u-" + key.  Hovering shows the time
// and every value under the cursor in the legend, dragging across the plot
// zooms the time axis (a double click undoes it), a click on a legend entry
// hides or shows that machine; the six charts share one cursor, so each of
// these acts on all of them.  The charts are left in window.kirvoCharts.
#ifndef KIRVO_PLOT_CHART_SCRIPT_H_
#define KIRVO_PLOT_CHART_SCRIPT_H_

namespace kirvo {

extern const char* const kUplotScript;    // uPlot.iife.min.js
extern const char* const kUplotStyle;     // uPlot.min.css
extern const char* const kUplotLicence;   // its LICENSE
extern const char* const kPageScript;     // the page's own script

}  // namespace kirvo

#endif  // KIRVO_PLOT_CHART_SCRIPT_H_
