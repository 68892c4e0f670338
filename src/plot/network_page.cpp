/*
 * Builds one self-contained HTML page from a network run: a table of the machines that swing most,
 * and uPlot charts of angle and speed deviation. The reader overload of RenderNetworkPage gathers
 * the results into a NetworkPageRun, with angles already taken against the centre of inertia, and
 * hands it to the other overload. That one ranks the machines, writes the curves as a JSON block
 * and wraps it in HTML with the styles and scripts. The ranking is shared by the charts, the
 * colours and the table, so its order must stay the same throughout.
 */
#include "plot/network_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "plot/chart_script.h"
#include "plot/curve_reduction.h"
#include "plot/plot_page.h"
#include "plot/svg_chart.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Columns across which the faint curves keep their extremes: a fifth of
// the named curves', enough for the background they draw, and fewer where
// there are so many that their values would pass kFaintValues (about 2.4
// MB of text), down to kFewestFaintColumns.
constexpr int kFaintColumns = kInteractiveColumns / 5;
constexpr std::size_t kFaintValues = 400000;
constexpr int kFewestFaintColumns = 25;

// For 1000 curves the fit is 400000 / 4000 = 100 columns, used unless kFaintColumns is lower; for
// 5000 it is 20, raised to 25. Zero curves return early to avoid dividing by zero. The clamp needs
// kFaintColumns >= kFewestFaintColumns, so kInteractiveColumns must not drop below 125.
int FaintColumns(std::size_t curves) {
  if (curves == 0) return kFaintColumns;
  const std::size_t fit = kFaintValues / (4 * curves);  // four values a column at most
  return static_cast<int>(std::clamp<std::size_t>(fit, kFewestFaintColumns, kFaintColumns));
}

// Samples read per block.
constexpr std::size_t kBlock = 256;

// Entry k colours the machine ranked k-th by swing, in both charts and in the table. There are ten
// colours: raising kNamedMachines above ten without adding more would leave null pointers at the
// end.
constexpr const char* kPalette[kNamedMachines] = {
    "#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// The class names are the ones RenderNetworkPage writes into the markup, so rename them in both
// places.
constexpr const char* kStyle = R"css(
body { font-family: sans-serif; margin: 16px 24px; color: #222; max-width: 1100px; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.veredicto { font-size: 16px; font-weight: bold; margin: 6px 0; }
ul.notas { font-size: 13px; color: #444; }
table.nombradas { border-collapse: collapse; font-size: 13px; margin: 8px 0; }
table.nombradas td, table.nombradas th { padding: 2px 10px; text-align: left; }
span.muestra { display: inline-block; width: 22px; height: 3px; vertical-align: middle; }
div.grafico { margin: 12px 0 24px 0; }
)css";

// The page's script: reads the data block
//   {events: [{x, label}], charts: [{key, title, unit, faint: {t, y},
//    named: {t, y, names, colours}}]}
// and draws each chart with uPlot, the faint curves under the named ones.
constexpr const char* kNetworkScript = R"js(
(function () {
  var page = JSON.parse(document.getElementById("datos-red").textContent);
  function drawEvents(u) {
    var ctx = u.ctx, top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
    ctx.save();
    ctx.strokeStyle = "#777777";
    ctx.fillStyle = "#333333";
    ctx.setLineDash([5, 3]);
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
    ctx.font = Math.round(11 * devicePixelRatio) + "px sans-serif";
    page.events.forEach(function (e, k) {
      var x = u.valToPos(e.x, "x", true);
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x, bottom);
      ctx.stroke();
      ctx.fillText(e.label, x + 3, top + (12 + 12 * (k % 3)) * devicePixelRatio);
    });
    ctx.restore();
  }
  page.charts.forEach(function (c) {
    var el = document.getElementById("u-" + c.key);
    var tables = [[c.faint.t].concat(c.faint.y), [c.named.t].concat(c.named.y)];
    var data = c.faint.y.length > 0 ? uPlot.join(tables) : tables[1];
    var series = [{label: "tiempo [s]"}];
    c.faint.y.forEach(function () {
      series.push({stroke: "rgba(140,140,140,0.35)", width: 0.7, spanGaps: true,
                   points: {show: false}});
    });
    c.named.names.forEach(function (name, m) {
      series.push({label: name, stroke: c.named.colours[m], width: 1.8, spanGaps: true,
                   points: {show: false}});
    });
    var opts = {
      title: c.title,
      width: Math.max(320, el.clientWidth || 1000),
      height: 420,
      scales: {x: {time: false}},
      series: series,
      axes: [{label: "tiempo [s]"}, {label: c.unit, size: 70}],
      cursor: {drag: {x: true, y: false}, points: {show: false}},
      legend: {show: false},
      hooks: {draw: [drawEvents]}
    };
    new uPlot(opts, data, el);
  });
})();
)js";

// JSON has no NaN or infinity, so a gap in a curve travels to the page as null.
void AppendFixed(std::string& out, double value, const char* format) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// {"t": [...], "y": [[...], ...]} of the curves thinned across columns.
void AppendCurves(std::string& out, const std::vector<double>& times,
                  const std::vector<std::vector<double>>& curves, int columns,
                  const char* format) {
  out += "{\"t\":[";
  // times.front() and times.back() below need at least one sample. The script tests for an empty y
  // to leave out the faint curves, so this form has to remain valid JSON with both keys.
  if (curves.empty() || times.empty()) {
    out += "],\"y\":[]}";
    return;
  }
  const ThinnedCurves thin = ThinForColumns(times, curves, times.front(), times.back(), columns);
  for (std::size_t j = 0; j < thin.times.size(); ++j) {
    if (j > 0) out += ',';
    AppendFixed(out, thin.times[j], "%.6g");
  }
  out += "],\"y\":[";
  for (std::size_t m = 0; m < thin.values.size(); ++m) {
    out += m > 0 ? ",[" : "[";
    for (std::size_t j = 0; j < thin.values[m].size(); ++j) {
      if (j > 0) out += ',';
      AppendFixed(out, thin.values[m][j], format);
    }
    out += ']';
  }
  out += "]}";
}

// One chart of the data block: the named machines' curves and the others'.
void AppendChart(std::string& out, const char* key, const char* title, const char* unit,
                 const std::vector<double>& times, std::vector<std::vector<double>> curves,
                 const std::vector<std::size_t>& named, const std::vector<std::string>& names,
                 bool with_faint) {
  // Curves are moved out, not copied, which is why the parameter is taken by value. is_named then
  // keeps the emptied vectors out of the faint set. bright follows the order of named, so curve k,
  // name k and colour k belong together.
  std::vector<std::vector<double>> bright, faint;
  std::vector<char> is_named(curves.size(), 0);
  for (std::size_t k : named) {
    is_named[k] = 1;
    bright.push_back(std::move(curves[k]));
  }
  // Without faint curves the other entries are never touched and may be empty vectors, as they are
  // for the speeds.
  if (with_faint) {
    for (std::size_t m = 0; m < curves.size(); ++m) {
      if (!is_named[m]) faint.push_back(std::move(curves[m]));
    }
  }
  out += "{\"key\":";
  AppendJsonString(out, key);
  out += ",\"title\":";
  AppendJsonString(out, title);
  out += ",\"unit\":";
  AppendJsonString(out, unit);
  out += ",\"faint\":";
  // The faint curves get two decimals and fewer columns to keep the page small; the named ones get
  // six significant digits.
  AppendCurves(out, times, faint, FaintColumns(faint.size()), "%.2f");
  out += ",\"named\":";
  std::string named_curves;
  AppendCurves(named_curves, times, bright, kInteractiveColumns, "%.6g");
  // Relies on AppendCurves ending in a brace on both of its return paths.
  named_curves.pop_back();  // the closing brace: names and colours follow
  out += named_curves + ",\"names\":[";
  for (std::size_t k = 0; k < named.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonString(out, names[named[k]]);
  }
  out += "],\"colours\":[";
  for (std::size_t k = 0; k < named.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonString(out, kPalette[k]);
  }
  // The bracket closes the colours, the first brace the named object and the second the chart.
  out += "]}}";
}

// For text and labels, not for JSON numbers: a NaN comes out as printf spells it, where
// AppendFixed writes null.
std::string Fixed(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The short mark of an event on the time axis.
std::string EventWord(const std::string& kind) {
  if (kind == "fault") return "falla";
  if (kind == "clear_fault") return "despeje";
  if (kind == "open_branch") return "apertura";
  if (kind == "close_branch") return "cierre";
  if (kind == "trip_generator") return "disparo";
  // An unknown kind is shown under its own name.
  return kind;
}

}  // namespace

namespace {

// Angles against the centre of inertia of the machines still in the
// network, in place: angle[machine][sample], degrees.
void ToCentreOfInertia(const std::vector<double>& times, const std::vector<double>& h,
                       const std::vector<double>& trip, std::vector<std::vector<double>>& theta) {
  const std::size_t machines = theta.size();
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    double weighted = 0.0, total = 0.0;
    for (std::size_t m = 0; m < machines; ++m) {
      if (trip[m] <= t || !std::isfinite(theta[m][i])) continue;
      weighted += h[m] * theta[m][i];
      total += h[m];
    }
    // With no machine left there is no reference, and the whole sample becomes a gap. The sum has
    // to be complete before the loop below overwrites the angles it was made from.
    const double coi = total > 0.0 ? weighted / total : kNaN;
    for (std::size_t m = 0; m < machines; ++m) {
      theta[m][i] = trip[m] > t ? theta[m][i] - coi : kNaN;
    }
  }
}

}  // namespace

// Reads the angles in blocks of rows, one row per sample, and transposes them into one curve per
// machine. For 600 samples the blocks hold 256, 256 and 88 rows, so the row buffer stays small
// however long the run is.
std::vector<std::vector<double>> CentreOfInertiaAngles(const NetworkResultsReader& r) {
  const std::size_t machines = r.machine_names().size();
  const std::size_t samples = r.samples();
  std::vector<std::vector<double>> theta(machines, std::vector<double>(samples, kNaN));
  std::vector<double> block;
  for (std::size_t first = 0; first < samples; first += kBlock) {
    const std::size_t count = std::min(kBlock, samples - first);
    r.ReadRows(NetworkQuantity::kAngle, first, count, block);
    for (std::size_t i = 0; i < count; ++i) {
      // Within the block, machine m of sample i is at i * machines + m.
      const double* row = block.data() + i * machines;
      for (std::size_t m = 0; m < machines; ++m) theta[m][first + i] = row[m];
    }
  }
  ToCentreOfInertia(r.times(), r.inertia(), r.trip_time(), theta);
  return theta;
}

// For a run filled in without the reader. Call it before RenderNetworkPage, which ranks and draws
// run.angle as it finds it.
void CentreOfInertia(NetworkPageRun& run) {
  ToCentreOfInertia(run.times, run.inertia, run.trip_time, run.angle);
}

// The swing is the largest minus the smallest finite angle. It is stored by machine index for
// every machine, while the returned list holds the indices of the largest only. Swings of 12, 40
// and 12 with a count of 2 return 1, 0.
std::vector<std::size_t> LargestSwings(const std::vector<std::vector<double>>& angles,
                                       std::size_t count, std::vector<double>& swing) {
  swing.assign(angles.size(), 0.0);
  for (std::size_t m = 0; m < angles.size(); ++m) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (double a : angles[m]) {
      if (!std::isfinite(a)) continue;
      low = std::min(low, a);
      high = std::max(high, a);
    }
    // A curve with no finite sample leaves low at +infinity and high at -infinity, and counts as
    // zero swing.
    swing[m] = high >= low ? high - low : 0.0;
  }
  std::vector<std::size_t> order(angles.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Being stable, the sort leaves equal swings in machine order, so ties always get the same
  // colours. Skipping non-finite angles above keeps NaN out of the comparison, which would break
  // the ordering the sort requires.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return swing[a] > swing[b]; });
  order.resize(std::min(count, order.size()));
  return order;
}

std::string RenderNetworkPage(const std::string& name, const NetworkResultsReader& r) {
  NetworkPageRun run;
  run.network = r.Text(kAttributeNetwork);
  run.verdict = r.Text(kAttributeVerdict);
  // Any other criterion text is described on the page as absolute.
  run.relative = r.Text(kAttributeCriterion) == "relative";
  run.threshold = r.Number(kAttributeThreshold);
  run.step = r.Number(kAttributeStep);
  run.save_every = r.Whole(kAttributeSaveEvery);
  run.times = r.times();
  run.machine_names = r.machine_names();
  run.inertia = r.inertia();
  run.trip_time = r.trip_time();
  run.events = r.events();
  run.angle = CentreOfInertiaAngles(r);
  // The speeds are read on demand, because only the named machines need them. The lambda holds a
  // reference to r, which is fine here as it is called before this function returns.
  run.speed = [&r](std::size_t machine, std::vector<double>& out) {
    r.ReadCurve(NetworkQuantity::kSpeed, machine, out);
  };
  return RenderNetworkPage(name, std::move(run));
}

std::string RenderNetworkPage(const std::string& name, NetworkPageRun run) {
  const std::vector<std::string>& names = run.machine_names;
  std::vector<double> swing;
  std::vector<std::vector<double>>& theta = run.angle;
  // Must come before the angles are moved into the first chart, which leaves theta without its
  // curves.
  const std::vector<std::size_t> named = LargestSwings(theta, kNamedMachines, swing);

  std::string data = "{\"events\":[";
  for (std::size_t k = 0; k < run.events.size(); ++k) {
    const NetworkResultEvent& e = run.events[k];
    if (k > 0) data += ',';
    data += "{\"x\":";
    AppendJsonNumber(data, e.time);
    data += ",\"label\":";
    // A fault at 1 s is labelled "falla 1.000 s".
    AppendJsonString(data, EventWord(e.kind) + " " + Fixed(e.time, "%.3f") + " s");
    data += '}';
  }
  data += "],\"charts\":[";
  AppendChart(data, "coi", "Angulos de rotor respecto del centro de inercia", "grados", run.times,
              std::move(theta), named, names, true);
  // The speeds of the named machines only.
  std::vector<std::vector<double>> speeds(names.size());
  // The unnamed entries stay empty, so this chart has to be built with with_faint false: thinning
  // would index them up to times.size(). Each curve read here needs one value per entry of
  // run.times.
  for (std::size_t k : named) run.speed(k, speeds[k]);
  data += ',';
  AppendChart(data, "w", "Desviacion de velocidad de las maquinas nombradas", "rad/s", run.times,
              std::move(speeds), named, names, false);
  data += "]}";

  const std::string& network = run.network;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      XmlEscape("kirvo plot: " + name) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  out += "<h1>" + XmlEscape(name) + ": " + XmlEscape(network) + "</h1>\n";
  const bool relative = run.relative;
  out += "<p class=\"veredicto\">VEREDICTO: " + XmlEscape(run.verdict) + "</p>\n";
  out += "<ul class=\"notas\">\n";
  for (const std::string& note : run.lead_notes) out += "<li>" + XmlEscape(note) + "</li>\n";
  out += "<li>" + std::to_string(names.size()) + " maquinas; criterio " +
         (relative ? std::string("relativo (cambio de la separacion angular desde la prefalla)")
                   : std::string("absoluto (la separacion angular)")) +
         ", umbral " + Fixed(run.threshold, "%.1f") + " grados</li>\n";
  out += "<li>paso " + Fixed(run.step, "%g") + " s, una muestra cada " +
         std::to_string(run.save_every) + " pasos (" + std::to_string(run.times.size()) +
         " muestras)</li>\n";
  for (const NetworkResultEvent& e : run.events) {
    out += "<li>t = " + Fixed(e.time, "%.3f") + " s: " + XmlEscape(e.description) + "</li>\n";
  }
  out += "</ul>\n";
  // The count is that of the ranking, which is below kNamedMachines when the network has fewer
  // machines.
  out += "<p>Las " + std::to_string(named.size()) +
         " maquinas de mayor oscilacion respecto del centro de inercia, en color; las demas, "
         "en gris. Arrastre a lo largo del tiempo para ampliarlo (doble clic: vista completa).</p>\n";
  out += "<table class=\"nombradas\"><tr><th></th><th>maquina</th><th>oscilacion [grados]</th></tr>\n";
  for (std::size_t k = 0; k < named.size(); ++k) {
    // The swatch takes the same palette entry k that AppendChart gave this machine's curve.
    out += "<tr><td><span class=\"muestra\" style=\"background:" + std::string(kPalette[k]) +
           "\"></span></td><td>" + XmlEscape(names[named[k]]) + "</td><td>" +
           Fixed(swing[named[k]], "%.2f") + "</td></tr>\n";
  }
  out += "</table>\n";
  // The script looks up "u-" + key, so these ids must match the keys "coi" and "w" passed to
  // AppendChart.
  out += "<div class=\"grafico\" id=\"u-coi\"></div>\n<div class=\"grafico\" id=\"u-w\"></div>\n";
  out += "<noscript><p>La pagina necesita JavaScript para dibujar las curvas; kirvo export " +
         XmlEscape(name) + " da los valores.</p></noscript>\n";
  // Entities are not decoded inside a script element, so XmlEscape here would corrupt the JSON.
  out += "<script type=\"application/json\" id=\"datos-red\">" + data + "</script>\n";
  out += "<!-- uPlot 1.6.32 (MIT), vendored in src/plot/vendor/uplot\n" +
         std::string(kUplotLicence) + "-->\n";
  out += "<style>" + std::string(kUplotStyle) + "</style>\n";
  // Inline scripts run as the parser meets them: the chart elements, the data block and uPlot must
  // all stand before the page's own script, which uses them at once.
  out += "<script>" + std::string(kUplotScript) + "</script>\n";
  out += "<script>" + std::string(kNetworkScript) + "</script>\n";
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace kirvo
