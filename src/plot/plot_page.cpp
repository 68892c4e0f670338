/*
 * Turns a PlotInput into one HTML page and six SVG charts. PlanCharts pairs each row of a fixed
 * table with its series and marks; RenderPage then writes the heading, verdict, notes, controls
 * and figures, followed by a JSON data block and the scripts that draw from it. WritePlotFiles
 * runs the two in that order and saves the results under the names PlotFileNames gives. The
 * table's row order is shared state: charts and file names are matched by position alone. The
 * charts hold pointers into the input and into their own PlotCharts, so both must outlive the
 * rendering.
 */
#include "plot/plot_page.h"

#include <algorithm>
#include <cstdio>

#include "plot/chart_script.h"
#include "plot/curve_reduction.h"
#include "plot/run_record.h"
#include "textio/json_text.h"
#include "textio/text_file.h"

namespace kirvo {
namespace {

// The fixed part of one chart. The key does several jobs: it ends the SVG file's name, forms the
// ids of the figure's elements, and picks out the angle charts in PlanCharts.
struct ChartText {
  const char* key;
  ResultQuantity quantity;  // the file the chart is drawn from
  const char* title;        // the relative chart appends the reference's name
  const char* y_label;
};

// PlanCharts and PlotFileNames both walk this table from the top, so chart i belongs to file name
// i + 1, after the page itself. A new row therefore adds a chart and a file together, but the help
// text of the page says six and would have to change too.
constexpr ChartText kChartTexts[] = {
    {"d", ResultQuantity::kAngle, "Angulos de rotor", "grados"},
    {"rel", ResultQuantity::kAngle, "Angulos relativos a ", "grados"},
    {"w", ResultQuantity::kSpeed, "Desviacion de velocidad", "rad/s electricos"},
    {"a", ResultQuantity::kAcceleration, "Aceleracion", "rad/s^2"},
    {"E", ResultQuantity::kElectricalPower, "Potencia electrica", "p.u."},
    {"P", ResultQuantity::kAcceleratingPower, "Potencia acelerante", "p.u."},
};

// The help line and the controls start hidden and show only under html.interactivo, so a reader
// without scripts is not offered controls that do nothing. Printing hides them again, with the
// download buttons. The class names here are used by the markup below and must change with it.
constexpr const char* kStyle = R"css(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
       margin: 24px auto; max-width: 900px; padding: 0 12px; color: #222; background: #fafafa; }
h1 { font-size: 22px; margin: 0 0 6px 0; }
p.titulos { margin: 0 0 4px 0; white-space: pre-wrap; font-family: "DejaVu Sans Mono", monospace; }
p.datos { margin: 0 0 12px 0; color: #555; }
ul.notas { background: #fff4e0; border: 1px solid #e0b060; padding: 8px 8px 8px 28px;
           font-size: 14px; }
figure { margin: 18px 0; background: #fff; border: 1px solid #ddd; }
figure svg { display: block; max-width: 100%; height: auto; }
figcaption { font-size: 12px; color: #666; padding: 2px 8px 6px 8px; }
p.veredicto { font-size: 16px; padding: 8px 12px; margin: 8px 0 12px 0; border: 2px solid; }
p.veredicto.estable { background: #eaf6ea; border-color: #3a8a3a; }
p.veredicto.inestable { background: #fbeaea; border-color: #b03030; font-weight: bold; }
figure img.grafico { display: block; max-width: 100%; height: auto; }
p.ayuda { display: none; font-size: 13px; color: #555; }
html.interactivo p.ayuda { display: block; }
p.codigos { font-size: 13px; color: #444; margin: 4px 0; }
form.mandos { display: none; font-size: 13px; margin: 8px 0; }
html.interactivo form.mandos { display: block; }
div.descargas { font-size: 12px; padding: 0 8px; }
div.descargas button { font-size: 12px; margin-right: 6px; }
div.banda { position: relative; }
div.banda div.evento { position: absolute; font-size: 11px; line-height: 13px; white-space: nowrap;
                       background: #ffffff; color: #333333; padding: 0 2px; }
div.banda div.evento.umbral { color: #b00020; font-weight: bold; }
div.banda div.linea { position: absolute; width: 0; border-left: 1px dashed #777777; }
div.banda div.linea.umbral { border-left: 1px solid #b00020; }
.u-legend .u-value { display: inline-block; min-width: 9ch; text-align: right;
                     font-variant-numeric: tabular-nums; }
.u-legend .u-marker svg { display: block; }
@media print { p.ayuda, form.mandos, div.descargas { display: none; } figure { break-inside: avoid; } }
)css";

// The curve colours of the interactive charts, as in the SVG charts.
constexpr const char* kPaletteJson =
    "[\"#1f77b4\",\"#d62728\",\"#2ca02c\",\"#ff7f0e\",\"#9467bd\",\"#8c564b\","
    "\"#e377c2\",\"#7f7f7f\",\"#bcbd22\",\"#17becf\"]";

// Width left for the curves once the axis margin and the legend are taken off. The notes and the
// "few" flag measure the number of samples against it.
constexpr double kPlotWidth = kChartWidth - kPlotLeft - kLegendWidth;

// Declared early because RenderPage calls it, while its definition stands in the second unnamed
// namespace below, which is the same namespace within this source file.
std::string ChartData(const PlotInput& input, const PlotCharts& charts);

// What the codes of the event labels mean: the codes of the case's events,
// in order of first appearance.
std::string EventCodeLegend(const PlotInput& input) {
  // An empty string leaves the paragraph out of the page altogether, as RenderPage appends the
  // result unconditionally.
  if (!input.have_events || input.events.marks.empty()) return {};
  std::vector<std::string> codes;
  for (const EventMark& mark : input.events.marks) {
    // The linear search keeps the order of first appearance, which a set would lose: marks coded
    // B, A, B give B, A.
    if (std::find(codes.begin(), codes.end(), mark.code) == codes.end()) codes.push_back(mark.code);
  }
  std::string out = "<p class=\"codigos\" id=\"codigos-eventos\">Eventos: ";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    out += (i > 0 ? "; " : "") + std::string("<b>") + XmlEscape(codes[i]) + "</b> " +
           XmlEscape(EventCodeMeaning(codes[i]));
  }
  out += ". Cada marca nombra la barra (o el enlace DESDE-HASTA) donde actua el evento; los "
         "eventos de un mismo instante comparten una marca.";
  // The same condition under which PlanCharts gives the angle charts a crossing, so the sentence
  // appears only when there is a red mark to explain.
  if (input.run.verdict.reached) {
    out += " La marca roja de los graficos de angulos es el primer instante en que la separacion "
           "de dos maquinas alcanza el umbral.";
  }
  return out + "</p>\n";
}

// The page's own controls (shown only with scripts): the reference of the
// relative angles and the unit of the speed chart; both redraw from the
// data block, running nothing again.
std::string ReferenceControls(const PlotInput& input) {
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  std::string out = "<form class=\"mandos\" id=\"mandos\"><label>Referencia de los angulos "
                    "relativos: <select id=\"referencia\">";
  for (std::size_t m = 0; m < angles.machine_count(); ++m) {
    // The option's value is the machine's index from 0, the same number ChartData writes as
    // "reference"; the reader sees the name. No machine is preselected when the centre of inertia
    // is the reference.
    const bool chosen = !input.reference.centre_of_inertia && input.reference.machine == m;
    out += "<option value=\"" + std::to_string(m) + "\"" + (chosen ? " selected" : "") + ">" +
           XmlEscape(angles.machine_names[m]) + "</option>";
  }
  // The centre of inertia needs an inertia constant for each machine, so it is offered only when
  // the case file lists as many generators as the results have machines. ChartData writes
  // "inertia" under the same test; the two must stay alike, or the page would offer a choice it
  // has no data for.
  if (input.have_events && input.events.generators.size() == angles.machine_count()) {
    out += std::string("<option value=\"coi\"") +
           (input.reference.centre_of_inertia ? " selected" : "") +
           ">centro de inercia</option>";
  }
  out += "</select></label> <label><input type=\"checkbox\" id=\"hercios\"> velocidad como "
         "desviacion de frecuencia (Hz)</label></form>\n";
  return out;
}


// The written names, the SVG references in the page and the data block's "stem" all come through
// here, so they agree.
std::string StemOf(const PlotInput& input) {
  return input.stem.empty() ? input.case_name : input.stem;
}

// Only 1 takes the singular: 0 gives "0 muestras".
std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const std::vector<double>& SampleTimes(const PlotInput& input) { return input.run.times; }

void PlanCharts(const PlotInput& input, PlotCharts& out) {
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  // Filled before the loop because the rel chart keeps a pointer to out.relative. That pointer is
  // also why PlotCharts cannot be copied: a copy's chart would still point into the first object.
  out.relative = AnglesRelativeTo(angles, input.reference,
                                  input.have_events ? &input.events : nullptr);
  out.charts.clear();
  for (const ChartText& text : kChartTexts) {
    Chart chart;
    chart.key = text.key;
    chart.title = text.title;
    chart.y_label = text.y_label;
    // The table's title ends in a blank so that the machine's name can follow it: a reference
    // named G2 gives "Angulos relativos a G2". The centre of inertia has no machine name, so it
    // takes a title of its own.
    if (chart.key == "rel") {
      chart.title = input.reference.centre_of_inertia
                        ? std::string("Angulos relativos al centro de inercia")
                        : chart.title + angles.machine_names[input.reference.machine];
      chart.series = &out.relative;
    } else {
      chart.series = &input.results.of(text.quantity);
    }
    chart.events = input.have_events ? &input.events.marks : nullptr;
    // The verdict is about the separation of rotor angles, so its crossing is marked on the two
    // angle charts and not on speed, acceleration or power.
    if ((chart.key == "d" || chart.key == "rel") && input.run.verdict.reached) {
      chart.crossing_time = input.run.verdict.time_reached;
      chart.crossing_label = ThresholdLabel(input.run.verdict, input.run.machine_names);
    }
    out.charts.push_back(std::move(chart));
  }
}

std::vector<std::string> PageNotes(const PlotInput& input) {
  // The order is kept on the page: what run this is, then the overridden checks, then the state of
  // the files, then events and sampling. The strings are plain text; RenderPage escapes them.
  std::vector<std::string> notes = input.lead_notes;
  for (const std::string& reason : input.overridden) {
    notes.push_back("Con --force, a pesar de que " + reason + ".");
  }
  // Gathered over all the files, so the note about missing samples appears only if none of them
  // has one.
  bool any_sample = false;
  for (const ResultSeries& s : input.results.series) {
    any_sample = any_sample || !s.times.empty();
    if (s.gaps > 0) {
      notes.push_back(s.file_name + ": " + Count(s.gaps, "valor", "valores") +
                      " en asteriscos (el campo es demasiado estrecho para el valor); "
                      "se dibujan como huecos en las curvas.");
    }
    if (s.not_finite > 0) {
      notes.push_back(s.file_name + ": " + Count(s.not_finite, "valor", "valores") +
                      " no finitos (NaN o Inf); se dibujan como huecos en las curvas.");
    }
    if (s.dropped_samples > 0) {
      notes.push_back(s.file_name + ": " + Count(s.dropped_samples, "muestra", "muestras") +
                      " con el tiempo en asteriscos; no se dibujan.");
    }
  }
  if (!any_sample) notes.push_back("Los archivos de resultados no contienen muestras.");
  if (!input.have_events) {
    notes.push_back("No se encontro " + input.case_name +
                    ".EST: los graficos no marcan los eventos.");
  } else if (!input.events.marks.empty() && input.events.marks.front().time != 0.0) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", input.events.marks.front().time);
    notes.push_back(std::string("El reloj de la simulacion empieza en 0 con el primer evento (") +
                    time + " s): cada evento se marca a su tiempo menos ese.");
  }
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  // With events the writing rate can be told for each period; without them only the count and the
  // span of the samples are known. The span needs at least two samples, so a run of one or none
  // gets neither note.
  if (input.have_events && !input.events.marks.empty()) {
    notes.push_back("Cada periodo dura trunc(duracion/paso) + 1 pasos: los eventos se marcan en el "
                    "tiempo simulado en que actuan y, entre parentesis, con el tiempo escrito en " +
                    input.case_name + ".EST cuando difiere.");
    for (const std::string& rate : WritingRateNotes(input.events)) {
      notes.push_back("Muestras escritas. " + rate);
    }
  } else if (angles.times.size() > 1) {
    char span[96];
    std::snprintf(span, sizeof span, " entre %.3f y %.3f s.", angles.times.front(),
                  angles.times.back());
    notes.push_back("La corrida escribio " +
                    Count(static_cast<long>(angles.times.size()), "muestra", "muestras") + span);
  }
  // Few samples and many samples exclude each other, and a run in between gets no note. The upper
  // limit is 4 per column because a column keeps at most its first, last, least and greatest
  // sample: were the plot 700 wide, thinning would be reported from 2801 samples on.
  if (SamplesAreFew(angles.times.size(), kPlotWidth)) {
    notes.push_back("Las muestras son pocas: cada una se marca con un punto; las rectas que las "
                    "unen no son la curva.");
  } else if (angles.times.size() > 4u * static_cast<std::size_t>(kPlotWidth)) {
    notes.push_back(Count(static_cast<long>(angles.times.size()), "muestra", "muestras") +
                    " por curva: se dibujan la primera, la ultima, la menor y la mayor de cada "
                    "columna del grafico, que conservan todos los picos.");
  }
  return notes;
}

std::string RenderPage(const PlotInput& input, const PlotCharts& charts) {
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Curvas de oscilacion - " + XmlEscape(input.case_name) + "</title>\n";
  out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<header>\n";
  out += "<h1>Curvas de oscilacion del caso " + XmlEscape(input.case_name) + "</h1>\n";
  if (input.have_events) {
    // The newline between the two titles shows as a line break because p.titulos is styled with
    // white-space: pre-wrap.
    out += "<p class=\"titulos\">" + XmlEscape(input.events.titles[0]) + "\n" +
           XmlEscape(input.events.titles[1]) + "</p>\n";
  }
  out += "<p class=\"datos\">Archivo de datos: " + XmlEscape(angles.case_file) + " - Maquinas: " +
         std::to_string(angles.machine_count()) +
         " - Referencia de los angulos relativos: <span id=\"referencia-actual\">" +
         XmlEscape(ReferenceName(angles, input.reference)) + "</span></p>\n</header>\n";
  const RunVerdict& verdict = input.run.verdict;
  // The class chooses the colour of the box, while the sentence states the result in words, so the
  // verdict does not rest on colour.
  out += std::string("<p class=\"veredicto ") + (verdict.stable ? "estable" : "inestable") +
         "\" id=\"veredicto\">" + XmlEscape(VerdictSentence(verdict, input.run.machine_names)) +
         "</p>\n";
  std::vector<std::string> notes = PageNotes(input);
  if (!notes.empty()) {
    out += "<ul class=\"notas\">\n";
    // Notes are escaped here, once, since they may carry file names and reasons taken from the
    // run. Escaping in PageNotes as well would show entities to the reader.
    for (const std::string& note : notes) out += "<li>" + XmlEscape(note) + "</li>\n";
    out += "</ul>\n";
  }
  out += "<p class=\"ayuda\">Pase el cursor sobre un grafico para leer el tiempo y los valores; "
         "arrastre a lo largo del tiempo para ampliarlo (doble clic: vista completa); un clic en "
         "una maquina de la leyenda la oculta o la muestra. Los seis graficos se mueven juntos.</p>\n";
  out += EventCodeLegend(input);
  out += ReferenceControls(input);
  for (const Chart& chart : charts.charts) {
    // The three ids and names are built from the chart's key. The image is named without a folder,
    // so the SVG files must stay beside the page for it to show when scripts are off.
    out += "<figure id=\"figura-" + chart.key + "\">\n";
    out += "<div class=\"interactivo\" id=\"u-" + chart.key + "\"></div>\n";
    out += "<noscript><img class=\"grafico\" alt=\"" + XmlEscape(chart.title) + "\" src=\"" +
           XmlEscape(StemOf(input) + "_" + chart.key + ".svg") + "\"></noscript>\n";
    out += "<figcaption>" + XmlEscape(chart.series->file_name);
    if (chart.key == "rel") out += " (menos la curva de la referencia)";
    out += " - para imprimir: " + XmlEscape(StemOf(input) + "_" + chart.key + ".svg");
    out += "</figcaption>\n</figure>\n";
  }
  // The block is JSON and does not go through XmlEscape, because a browser does not decode
  // entities inside a script element.
  out += "<script type=\"application/json\" id=\"datos-curvas\">" + ChartData(input, charts) +
         "</script>\n";
  out += "<!-- uPlot 1.6.32 (MIT), vendored in src/plot/vendor/uplot\n" +
         std::string(kUplotLicence) + "-->\n";
  // Inline scripts run in the order they stand. The figures, the data block and uPlot therefore
  // come before kPageScript, which would otherwise run before what it draws with is there.
  out += "<style>" + std::string(kUplotStyle) + "</style>\n";
  out += "<script>" + std::string(kUplotScript) + "</script>\n";
  out += "<script>" + std::string(kPageScript) + "</script>\n";
  out += "</body>\n</html>\n";
  return out;
}

namespace {

// The event marks and the threshold's crossing of the data block.
void AppendMarks(std::string& out, const PlotInput& input) {
  // Starts with a comma, so it must follow a member already written; ChartData calls it just after
  // "few".
  out += ",\"events\":[";
  if (input.have_events) {
    bool first = true;
    // Events at one instant become a single entry with a joint label, so their texts do not lie on
    // top of one another.
    for (const EventGroup& group : GroupEvents(input.events.marks)) {
      out += first ? "{\"x\":" : ",{\"x\":";
      first = false;
      AppendJsonRounded(out, group.clock, 7);
      out += ",\"label\":";
      AppendJsonString(out, group.label);
      out += "}";
    }
  }
  out += "],\"crossing\":";
  const RunVerdict& verdict = input.run.verdict;
  // The member is written in both cases, with null for a run that never reached the threshold, so
  // the data block keeps one shape.
  if (verdict.reached) {
    out += "{\"x\":";
    AppendJsonRounded(out, verdict.time_reached, 7);
    out += ",\"label\":";
    AppendJsonString(out, ThresholdLabel(verdict, input.run.machine_names));
    out += "}";
  } else {
    out += "null";
  }
}

// One chart of the data block: its texts and its curves thinned to the
// interactive columns.
void AppendChart(std::string& out, const Chart& chart, const std::vector<double>& times) {
  const ResultSeries& series = *chart.series;
  // The range covers the chart's events as well as its samples, and the thinning divides this
  // range into columns.
  const AxisScale time = TimeScale(series, chart.events);
  // The run's times can replace the printed ones only if they match sample for sample. If a file
  // dropped a sample, say 1000 left of 1001, pairing by index would shift the later values in
  // time, so that file keeps its own times.
  const std::vector<double>& exact = times.size() == series.times.size() ? times : series.times;
  // One list of times serves all the curves of the chart. Each array under "y" therefore has
  // exactly as many entries as "t", and entry j of each belongs to time j.
  const ThinnedCurves thin =
      ThinForColumns(exact, series.values, time.low, time.high, kInteractiveColumns);
  out += "{\"key\":";
  AppendJsonString(out, chart.key);
  out += ",\"title\":";
  AppendJsonString(out, chart.title);
  out += ",\"unit\":";
  AppendJsonString(out, chart.y_label);
  out += ",\"names\":[";
  for (std::size_t m = 0; m < series.machine_count(); ++m) {
    if (m > 0) out += ",";
    AppendJsonString(out, series.machine_names[m]);
  }
  out += "],\"t\":[";
  for (std::size_t j = 0; j < thin.times.size(); ++j) {
    if (j > 0) out += ",";
    AppendJsonRounded(out, thin.times[j], 7);
  }
  out += "],\"y\":[";
  // One inner array per machine, in the order of "names"; the page can match them only by
  // position.
  for (std::size_t m = 0; m < series.machine_count(); ++m) {
    out += m > 0 ? ",[" : "[";
    for (std::size_t j = 0; j < thin.times.size(); ++j) {
      if (j > 0) out += ",";
      AppendJsonRounded(out, thin.values[m][j], 4);
    }
    out += "]";
  }
  out += "]}";
}

// The data block of the interactive charts (chart_script.h).
std::string ChartData(const PlotInput& input, const PlotCharts& charts) {
  const std::vector<double>& times = SampleTimes(input);
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  std::string out = "{\"palette\":";
  out += kPaletteJson;
  out += ",\"stem\":";
  AppendJsonString(out, StemOf(input));
  out += ",\"few\":";
  out += SamplesAreFew(times.size(), kPlotWidth) ? "true" : "false";
  AppendMarks(out, input);
  // What the page needs to redraw the relative angles from another
  // reference: the inertia constants (for the centre of inertia) and the
  // reference the rel chart was drawn from.
  out += ",\"inertia\":";
  const std::size_t machines = angles.machine_count();
  // Same test as in ReferenceControls. The constants follow the order of the generators, read as
  // the order of the machines, which is why the counts must agree; otherwise null is written.
  if (input.have_events && input.events.generators.size() == machines) {
    out += "[";
    for (std::size_t m = 0; m < machines; ++m) {
      if (m > 0) out += ",";
      AppendJsonRounded(out, input.events.generators[m].h, 6);
    }
    out += "]";
  } else {
    out += "null";
  }
  out += ",\"reference\":";
  // A quoted "coi" or a bare index, as in the options of the reference control: the third machine
  // is written as 2.
  out += input.reference.centre_of_inertia ? std::string("\"coi\"")
                                           : std::to_string(input.reference.machine);
  out += ",\"thinned\":";
  // Tells whether the curves lost samples, by the limit of four per column: with 1000 columns,
  // 4000 samples give false and 4001 give true. PageNotes uses the narrower plot width instead, so
  // the two can differ.
  out += angles.times.size() > 4u * static_cast<std::size_t>(kInteractiveColumns) ? "true"
                                                                                   : "false";
  out += ",\"charts\":[";
  for (std::size_t c = 0; c < charts.charts.size(); ++c) {
    if (c > 0) out += ",";
    AppendChart(out, charts.charts[c], times);
  }
  out += "]}";
  return out;
}

}  // namespace

std::vector<std::string> PlotFileNames(const std::string& stem) {
  // The page comes first and the charts follow in table order; WritePlotFiles relies on both.
  std::vector<std::string> names{stem + ".html"};
  for (const ChartText& text : kChartTexts) names.push_back(stem + "_" + text.key + ".svg");
  return names;
}

std::string PlotStem(const std::string& case_name, const ResultSeries& angles,
                     const AngleReference* chosen) {
  // No chosen reference means the default one, whose files carry the plain case name. A chosen
  // machine's index must already be known to be in range, as it is not checked here.
  if (chosen == nullptr) return case_name;
  if (chosen->centre_of_inertia) return case_name + "_ref_coi";
  std::string name = angles.machine_names[chosen->machine];
  for (char& c : name) {
    // Plain ASCII ranges, so the result does not depend on the locale. The test is made byte by
    // byte: "G 1/A" becomes "G_1_A", and a letter of two bytes in UTF-8 becomes two underscores.
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!kept) c = '_';
  }
  return case_name + "_ref_" + name;
}


void WritePlotFiles(const PlotInput& input) {
  // Filled in place and kept in this scope until the last file is written, because the charts
  // point into it and into input.
  PlotCharts charts;
  PlanCharts(input, charts);
  std::vector<std::string> names = PlotFileNames(StemOf(input));
  WriteWholeFile(names[0], RenderPage(input, charts), input.read);
  // names[0] is the page, hence the shift by one. A write that fails ends the loop, and the files
  // written before it stay on disk.
  for (std::size_t i = 0; i < charts.charts.size(); ++i) {
    WriteWholeFile(names[i + 1], RenderChart(charts.charts[i], /*standalone=*/true), input.read);
  }
}

}  // namespace kirvo
