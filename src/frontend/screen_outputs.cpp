#include "frontend/screen_outputs.h"

#include <algorithm>
#include <cmath>

#include "frontend/clearing_report.h"
#include "plot/svg_chart.h"
#include "recordio/printable_text.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

// Rank classes, in order.
int RankClass(const ScreenOutcome& o) {
  if (!o.result) return 3;
  switch (o.result->verdict) {
    case ClearingVerdict::kUnstableAtOnce: return 0;
    case ClearingVerdict::kBracketed: return 1;
    case ClearingVerdict::kStableThroughout: return 2;
  }
  return 3;
}

double RankValue(const ScreenOutcome& o) {
  return o.result && o.result->stable ? o.result->stable->duration.duration : 0.0;
}

std::string VerdictOf(const ScreenOutcome& o) {
  return o.result ? VerdictWord(o.result->verdict) : "error";
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvNumber(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? JsonNumber(*value) : "";
}

std::string OpenedCsv(const Contingency& c) {
  return c.opened.empty() ? "" : OpenedLabel(c);
}

// The critical duration as the table shows it.
std::string CriticalText(const ScreenOutcome& o) {
  if (!o.result) return "error";
  const ClearingSearchResult& r = *o.result;
  switch (r.verdict) {
    case ClearingVerdict::kUnstableAtOnce: return "inestable";
    case ClearingVerdict::kStableThroughout: return ">= " + ShowNumber(r.stable->duration.duration);
    case ClearingVerdict::kBracketed: return ShowNumber(r.stable->duration.duration);
  }
  return "";
}

std::string BracketText(const ScreenOutcome& o) {
  if (!o.result) return "";
  const ClearingSearchResult& r = *o.result;
  const std::string low = r.stable ? ShowNumber(r.stable->duration.duration) : "-";
  const std::string high = r.unstable ? ShowNumber(r.unstable->duration.duration) : "-";
  return "[" + low + ", " + high + "]";
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The estimated critical duration as the table shows it.
std::string EnergyText(const ScreenOutcome& o) {
  if (!o.result || !o.energy || !o.energy->clearing_time) return "no hay";
  return Fixed(*EnergyDuration(*o.result, *o.energy), 4);
}

// The unstable trial's separation and its two machines, as the table and
// the page show them (empty without an unstable trial).  A trial whose
// state went non-finite shows that, and the machine, instead of the
// separation it had reached before.
void UnstableSeparation(const ScreenOutcome& o, const char* joint, std::string& separation,
                        std::string& between) {
  if (!o.result || !o.result->unstable) return;
  const ClearingTrial& t = *o.result->unstable;
  if (t.non_finite) {
    separation = "no finito";
    between = t.non_finite_machine;
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", t.largest_separation);
  separation = buffer;
  between = t.leading_machine + joint + t.lagging_machine;
}

const char* kPageStyle = R"css(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
       margin: 24px auto; max-width: 900px; padding: 0 12px; color: #222; background: #fafafa; }
h1 { font-size: 22px; margin: 0 0 6px 0; }
p.titulos { margin: 0 0 4px 0; white-space: pre-wrap; font-family: "DejaVu Sans Mono", monospace; }
p.datos { margin: 0 0 12px 0; color: #555; }
figure { margin: 18px 0; background: #fff; border: 1px solid #ddd; }
figure svg { display: block; max-width: 100%; height: auto; }
figcaption { font-size: 12px; color: #666; padding: 2px 8px 6px 8px; }
ul.notas { background: #fff4e0; border: 1px solid #e0b060; padding: 8px 8px 8px 28px;
           font-size: 14px; }
table { border-collapse: collapse; background: #fff; font-size: 13px; width: 100%; }
th, td { border: 1px solid #ddd; padding: 3px 6px; text-align: left; }
th { background: #eee; }
td.num { text-align: right; font-family: "DejaVu Sans Mono", monospace; }
tr.corto td.num.critica { color: #b00020; font-weight: bold; }
)css";

// Bisection trusts stability to be monotone in the fault duration.
constexpr const char* kMonotonyUnchecked =
    "monotonia: no verificada (--scan prueba todas las duraciones de cada contingencia)";

constexpr const char* kShortColour = "#d0342c";   // critical below the target
constexpr const char* kEnoughColour = "#2e8b57";  // at or above the target
constexpr const char* kErrorColour = "#999999";

}  // namespace

std::vector<std::size_t> RankOutcomes(const std::vector<ScreenOutcome>& outcomes) {
  std::vector<std::size_t> order(outcomes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int ca = RankClass(outcomes[a]), cb = RankClass(outcomes[b]);
    if (ca != cb) return ca < cb;
    return RankValue(outcomes[a]) < RankValue(outcomes[b]);
  });
  return order;
}

std::string OutcomeNote(const ScreenOutcome& o) {
  std::vector<std::string> notes;
  if (o.contingency.isolates) notes.push_back("aisla parte de la red");
  if (!o.result) {
    notes.push_back(o.error);
  } else {
    const ClearingSearchResult& r = *o.result;
    if (r.narrowed) notes.push_back("rango reducido: " + r.narrowing);
    if (r.monotone && !*r.monotone) notes.push_back("estabilidad no monotona en la duracion");
    if (r.verdict == ClearingVerdict::kUnstableAtOnce) {
      notes.push_back(r.unstable->duration.steps == 0 ? "inestable aun con el despeje inmediato"
                                                      : "inestable aun con la falla mas corta del rango");
    }
    if (r.verdict == ClearingVerdict::kStableThroughout) notes.push_back("estable en todo el rango");
    if (r.unstable && r.unstable->non_finite) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, " deja de ser finito en t = %.3f s",
                    r.unstable->non_finite_time);
      notes.push_back("el estado de la maquina " + r.unstable->non_finite_machine + buffer);
    }
    if (o.energy && !o.energy->clearing_time) {
      notes.push_back("sin estimacion por energia: " + o.energy->missing);
    }
  }
  std::string text;
  for (const std::string& n : notes) text += (text.empty() ? "" : "; ") + n;
  return text;
}

void PrintScreenTable(std::FILE* out, const ScreenSummary& s) {
  std::fprintf(out, " CRIBADO DE CONTINGENCIAS DEL CASO %s: %zu contingencias\n",
               s.case_name.c_str(), s.outcomes.size());
  std::fprintf(out, "   falla trifasica franca desde %s s, paso %s s, fin de la simulacion %s s; "
               "criterio: separacion angular maxima menor que %s grados\n",
               ShowNumber(s.times.fault_time).c_str(), ShowNumber(s.times.step).c_str(),
               ShowNumber(s.times.end).c_str(), ShowNumber(s.threshold_degrees, 1).c_str());
  for (const std::string& note : s.notes) std::fprintf(out, "   nota: %s\n", note.c_str());
  std::fprintf(out, "   duraciones de la falla en s (pasos enteros de %s s); separacion en grados\n",
               ShowNumber(s.times.step).c_str());
  if (!s.scanned) std::fprintf(out, "   %s\n", kMonotonyUnchecked);
  std::fprintf(out, "   ENERGIA: la duracion critica estimada por la funcion de energia transitoria\n");
  std::fprintf(out, "%4s  %-8s  %-24s  %-10s  %-20s  %-8s  %10s  %-17s  %s\n", "N", "BARRA",
               "ENLACES ABIERTOS", "CRITICA", "INTERVALO", "ENERGIA", "SEPARACION", "ENTRE",
               "NOTA");
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = s.outcomes[order[rank]];
    std::string separation, between;
    UnstableSeparation(o, "-", separation, between);
    std::fprintf(out, "%4zu  %-8s  %-24s  %-10s  %-20s  %-8s  %10s  %-17s  %s\n", rank + 1,
                 PrintableText(o.contingency.fault_bus.trimmed()).c_str(),
                 PrintableText(OpenedLabel(o.contingency)).c_str(), CriticalText(o).c_str(),
                 BracketText(o).c_str(), EnergyText(o).c_str(), separation.c_str(),
                 PrintableText(between).c_str(), PrintableText(OutcomeNote(o)).c_str());
  }
}

std::string ScreenCsv(const ScreenSummary& s) {
  std::string csv =
      "rank,fault_bus,opened,verdict,critical_duration_s,stable_duration_s,unstable_duration_s,"
      "resolution_s,range_low_s,range_high_s,unstable_separation_deg,unstable_leading,"
      "unstable_lagging,isolates,narrowed,monotone,trials,energy_estimate_s,energy_duration_s,"
      "note\n";
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = s.outcomes[order[rank]];
    std::vector<std::string> f;
    f.push_back(std::to_string(rank + 1));
    f.push_back(CsvField(std::string(o.contingency.fault_bus.trimmed())));
    f.push_back(CsvField(OpenedCsv(o.contingency)));
    f.push_back(VerdictOf(o));
    if (o.result) {
      const ClearingSearchResult& r = *o.result;
      auto stable = r.stable ? std::optional<double>(r.stable->duration.duration) : std::nullopt;
      auto unstable =
          r.unstable ? std::optional<double>(r.unstable->duration.duration) : std::nullopt;
      f.push_back(CsvNumber(stable));
      f.push_back(CsvNumber(stable));
      f.push_back(CsvNumber(unstable));
      f.push_back(CsvNumber(r.resolution));
      f.push_back(CsvNumber(r.range_low));
      f.push_back(CsvNumber(r.range_high));
      // A separation that went non-finite is left empty; the note says why.
      const bool separated = r.unstable && !r.unstable->non_finite;
      f.push_back(separated ? CsvNumber(r.unstable->largest_separation) : "");
      f.push_back(separated ? CsvField(r.unstable->leading_machine) : "");
      f.push_back(separated ? CsvField(r.unstable->lagging_machine) : "");
      f.push_back(o.contingency.isolates ? "1" : "0");
      f.push_back(r.narrowed ? "1" : "0");
      f.push_back(!r.monotone ? "" : (*r.monotone ? "1" : "0"));
      f.push_back(std::to_string(r.trials.size()));
      f.push_back(o.energy ? CsvNumber(o.energy->clearing_time) : "");
      f.push_back(o.energy ? CsvNumber(EnergyDuration(r, *o.energy)) : "");
    } else {
      for (int i = 0; i < 9; ++i) f.push_back("");
      f.push_back(o.contingency.isolates ? "1" : "0");
      f.push_back("");
      f.push_back("");
      f.push_back("0");
      f.push_back("");
      f.push_back("");
    }
    f.push_back(CsvField(OutcomeNote(o)));
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) line += (i > 0 ? "," : "") + f[i];
    csv += line + "\n";
  }
  return csv;
}

std::string ScreenJson(const ScreenSummary& s) {
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  std::string json = "{\"contingencies\":[";
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = s.outcomes[order[rank]];
    std::vector<std::string> opened;
    for (const auto& link : o.contingency.opened) opened.push_back(LinkLabel(link));
    std::string object;
    if (o.result) {
      object = ClearingJson(*o.result, &opened, o.energy ? &*o.energy : nullptr);
      object.pop_back();
    } else {
      object = "{\"fault_bus\":" + JsonString(std::string(o.contingency.fault_bus.trimmed())) +
               ",\"opened\":[";
      for (std::size_t i = 0; i < opened.size(); ++i) {
        object += (i > 0 ? "," : "") + JsonString(opened[i]);
      }
      object += "],\"verdict\":\"error\",\"error\":" + JsonString(o.error);
      object += ",\"energy_estimate_s\":null,\"energy_duration_s\":null,\"energy_note\":null";
    }
    object += ",\"rank\":" + std::to_string(rank + 1);
    object += std::string(",\"isolates\":") + (o.contingency.isolates ? "true" : "false") + "}";
    json += (rank > 0 ? ",\n" : "") + object;
  }
  return WithSchemaVersion(json + "]}");
}

namespace {

// The bar chart of the page: one bar per contingency in rank order, the
// critical duration to scale, the target as a dashed line.
std::string DurationBars(const ScreenSummary& s, const std::vector<std::size_t>& order) {
  double longest = s.target;
  for (const ScreenOutcome& o : s.outcomes) {
    if (o.result && o.result->stable) longest = std::max(longest, o.result->stable->duration.duration);
  }
  longest *= 1.1;
  const int label_width = 260, bar_width = 520, row = 18, top = 28;
  const int height = top + row * static_cast<int>(order.size()) + 30;
  auto x_of = [&](double seconds) { return label_width + bar_width * (seconds / longest); };
  char buffer[512];
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    std::to_string(label_width + bar_width + 20) + " " + std::to_string(height) +
                    "\" width=\"" + std::to_string(label_width + bar_width + 20) +
                    "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"11\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = s.outcomes[order[rank]];
    const double y = top + row * static_cast<double>(rank);
    const double critical = RankValue(o);
    const bool error = !o.result;
    const bool shorter = !error && critical < s.target;
    const char* colour = error ? kErrorColour : (shorter ? kShortColour : kEnoughColour);
    const std::string label = std::string(o.contingency.fault_bus.trimmed()) +
                              (o.contingency.opened.empty() ? "" : " / " + OpenedLabel(o.contingency));
    svg += "<text x=\"" + std::to_string(label_width - 6) + "\" y=\"" + Fixed(y + 12, 1) +
           "\" text-anchor=\"end\">" + XmlEscape(label) + "</text>\n";
    svg += "<rect class=\"barra\" data-critica=\"" + (error ? std::string() : JsonNumber(critical)) +
           "\" x=\"" + std::to_string(label_width) + "\" y=\"" + Fixed(y + 2, 1) +
           "\" width=\"" + Fixed(std::max(1.0, x_of(critical) - label_width), 2) +
           "\" height=\"" + std::to_string(row - 4) + "\" fill=\"" + colour + "\"><title>" +
           XmlEscape(label) + ": " + XmlEscape(CriticalText(o)) + " s</title></rect>\n";
  }
  std::snprintf(buffer, sizeof buffer,
                "<line class=\"objetivo\" x1=\"%.2f\" y1=\"%d\" x2=\"%.2f\" y2=\"%d\" "
                "stroke=\"#333\" stroke-dasharray=\"4 3\"/>\n"
                "<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\">objetivo %s s</text>\n",
                x_of(s.target), top - 4, x_of(s.target), height - 24, x_of(s.target), top - 10,
                ShowNumber(s.target).c_str());
  svg += buffer;
  std::snprintf(buffer, sizeof buffer,
                "<text x=\"%d\" y=\"%d\">0</text><text x=\"%d\" y=\"%d\" text-anchor=\"end\">"
                "%s s</text>\n",
                label_width, height - 8, label_width + bar_width, height - 8,
                ShowNumber(longest, 3).c_str());
  svg += buffer;
  svg += "</svg>\n";
  return svg;
}

// The table of the page, in rank order.
std::string ContingencyTable(const ScreenSummary& s, const std::vector<std::size_t>& order) {
  std::string out;
  out += "<table id=\"contingencias\">\n<thead><tr><th>N</th><th>Barra</th><th>Enlaces "
         "abiertos</th><th>Duracion critica (s)</th><th>Intervalo (s)</th><th>Estimacion por "
         "energia (s)</th><th>Separacion (grados)</th><th>Entre</th><th>Nota</th></tr>"
         "</thead>\n<tbody>\n";
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = s.outcomes[order[rank]];
    const bool shorter = o.result && RankValue(o) < s.target;
    std::string separation, between;
    UnstableSeparation(o, " - ", separation, between);
    out += std::string("<tr") + (shorter ? " class=\"corto\"" : "") + "><td class=\"num\">" +
           std::to_string(rank + 1) + "</td><td>" +
           XmlEscape(std::string(o.contingency.fault_bus.trimmed())) + "</td><td>" +
           XmlEscape(OpenedLabel(o.contingency)) + "</td><td class=\"num critica\">" +
           XmlEscape(CriticalText(o)) + "</td><td class=\"num\">" + XmlEscape(BracketText(o)) +
           "</td><td class=\"num energia\">" + XmlEscape(EnergyText(o)) +
           "</td><td class=\"num\">" + separation + "</td><td>" + XmlEscape(between) +
           "</td><td>" + XmlEscape(OutcomeNote(o)) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  return out;
}

}  // namespace

std::string ScreenHtml(const ScreenSummary& s) {
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  const std::string svg = DurationBars(s, order);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Cribado de contingencias - " + XmlEscape(s.case_name) + "</title>\n";
  out += "<style>" + std::string(kPageStyle) + "</style>\n</head>\n<body>\n<header>\n";
  out += "<h1>Cribado de contingencias del caso " + XmlEscape(s.case_name) + "</h1>\n";
  out += "<p class=\"titulos\">" + XmlEscape(s.titles[0]) + "\n" + XmlEscape(s.titles[1]) +
         "</p>\n";
  out += "<p class=\"datos\">" + std::to_string(s.outcomes.size()) +
         " contingencias - falla trifasica franca desde " + ShowNumber(s.times.fault_time) +
         " s, paso " + ShowNumber(s.times.step) + " s, fin " + ShowNumber(s.times.end) +
         " s - criterio: separacion angular maxima menor que " +
         ShowNumber(s.threshold_degrees, 1) + " grados - objetivo " + ShowNumber(s.target) +
         " s" + (s.scanned ? std::string() : " - " + std::string(kMonotonyUnchecked)) +
         "</p>\n";
  if (!s.notes.empty()) {
    out += "<ul class=\"notas\">\n";
    for (const std::string& note : s.notes) out += "<li>" + XmlEscape(note) + "</li>\n";
    out += "</ul>\n";
  }
  out += "</header>\n";
  out += "<figure id=\"figura-duraciones\">\n" + svg +
         "<figcaption>Duracion critica de la falla por contingencia (en rojo, menor que el "
         "objetivo)</figcaption>\n</figure>\n";
  out += ContingencyTable(s, order);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace kirvo
