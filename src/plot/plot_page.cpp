#include "plot/plot_page.h"

#include <cstdio>

#include "plot/text_file.h"

namespace kirvo {
namespace {

struct ChartText {
  const char* key;
  ResultQuantity quantity;  // the file the chart is drawn from
  const char* title;        // the relative chart appends the reference's name
  const char* y_label;
};

constexpr ChartText kChartTexts[] = {
    {"d", ResultQuantity::kAngle, "Angulos de rotor", "grados"},
    {"rel", ResultQuantity::kAngle, "Angulos relativos a ", "grados"},
    {"w", ResultQuantity::kSpeed, "Desviacion de velocidad", "rad/s electricos"},
    {"a", ResultQuantity::kAcceleration, "Aceleracion", "rad/s^2"},
    {"E", ResultQuantity::kElectricalPower, "Potencia electrica", "p.u."},
    {"P", ResultQuantity::kAcceleratingPower, "Potencia acelerante", "p.u."},
};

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
)css";

std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void PlanCharts(const PlotInput& input, PlotCharts& out) {
  const ResultSeries& angles = input.results.of(ResultQuantity::kAngle);
  out.relative = RelativeAngles(angles, input.reference);
  out.charts.clear();
  for (const ChartText& text : kChartTexts) {
    Chart chart;
    chart.key = text.key;
    chart.title = text.title;
    chart.y_label = text.y_label;
    if (chart.key == "rel") {
      chart.title += angles.machine_names[input.reference];
      chart.series = &out.relative;
    } else {
      chart.series = &input.results.of(text.quantity);
    }
    chart.events = input.have_events ? &input.events.marks : nullptr;
    out.charts.push_back(std::move(chart));
  }
}

std::vector<std::string> PageNotes(const PlotInput& input) {
  std::vector<std::string> notes;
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
    out += "<p class=\"titulos\">" + XmlEscape(input.events.titles[0]) + "\n" +
           XmlEscape(input.events.titles[1]) + "</p>\n";
  }
  out += "<p class=\"datos\">Archivo de datos: " + XmlEscape(angles.case_file) + " - Maquinas: " +
         std::to_string(angles.machine_count()) + " - Referencia de los angulos relativos: " +
         XmlEscape(angles.machine_names[input.reference]) + "</p>\n</header>\n";
  std::vector<std::string> notes = PageNotes(input);
  if (!notes.empty()) {
    out += "<ul class=\"notas\">\n";
    for (const std::string& note : notes) out += "<li>" + XmlEscape(note) + "</li>\n";
    out += "</ul>\n";
  }
  for (const Chart& chart : charts.charts) {
    out += "<figure id=\"figura-" + chart.key + "\">\n";
    out += RenderChart(chart, /*standalone=*/false);
    out += "<figcaption>" + XmlEscape(chart.series->file_name);
    if (chart.key == "rel") out += " (menos la curva de la referencia)";
    out += "</figcaption>\n</figure>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

std::vector<std::string> PlotFileNames(const std::string& case_name) {
  std::vector<std::string> names{case_name + ".html"};
  for (const ChartText& text : kChartTexts) names.push_back(case_name + "_" + text.key + ".svg");
  return names;
}

void WritePlotFiles(const PlotInput& input) {
  PlotCharts charts;
  PlanCharts(input, charts);
  std::vector<std::string> names = PlotFileNames(input.case_name);
  WriteWholeFile(names[0], RenderPage(input, charts), input.read);
  for (std::size_t i = 0; i < charts.charts.size(); ++i) {
    WriteWholeFile(names[i + 1], RenderChart(charts.charts[i], /*standalone=*/true), input.read);
  }
}

}  // namespace kirvo
