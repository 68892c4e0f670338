/*
 * Renders a finished BatchSummary twice, as Spanish text for the console style of the program and
 * as one line of JSON. Both forms branch on the same two flags, has_separation and stable, which
 * decide whether the fields for the largest separation and for the passed threshold are read at
 * all.
 */
#include "driver/batch_summary.h"

#include <cstdio>

#include "plot/json_text.h"

namespace kirvo {
namespace {

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf, not
// written past the buffer.
std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

void AppendPair(std::string& out, const std::string& a, const std::string& b) {
  out += '[';
  AppendJsonString(out, a);
  out += ',';
  AppendJsonString(out, b);
  out += ']';
}

}  // namespace

// The machines and time of the largest separation are read only with has_separation; time_passed,
// ahead and behind only when the case is not stable.
std::string SummaryText(const BatchSummary& s) {
  std::string out = " RESUMEN: " + std::to_string(s.periods) + " periodos, " +
                    std::to_string(s.steps) + " pasos de integracion";
  if (s.has_separation) {
    out += "; separacion angular maxima " + Format("%.3f", s.largest) + " grados entre " +
           s.leading + " y " + s.lagging + " en t = " + Format("%.3f", s.time_of_largest) + " s";
  }
  out += "\n VEREDICTO: ";
  if (s.stable) {
    out += "ESTABLE (la separacion angular queda por debajo de " + Format("%.1f", s.threshold) +
           " grados)\n";
  } else {
    out += "PIERDE SINCRONISMO (la separacion angular llega a " + Format("%.1f", s.threshold) +
           " grados en t = " + Format("%.3f", s.time_passed) + " s entre " + s.ahead + " y " +
           s.behind + ")\n";
  }
  return out;
}

// The keys are the same for every summary, with null where a value does not apply, so a reader
// need not test whether a key is there.
std::string SummaryJson(const BatchSummary& s) {
  std::string out = "{\"caso\":";
  AppendJsonString(out, s.case_name);
  out += ",\"carpeta\":";
  AppendJsonString(out, s.folder.empty() ? "." : s.folder);
  out += ",\"periodos\":" + std::to_string(s.periods);
  out += ",\"pasos\":" + std::to_string(s.steps);
  out += ",\"maquinas\":" + std::to_string(s.machines);
  out += ",\"veredicto\":";
  AppendJsonString(out, s.stable ? "ESTABLE" : "PIERDE SINCRONISMO");
  out += s.stable ? ",\"estable\":true" : ",\"estable\":false";
  out += ",\"umbral_grados\":";
  AppendJsonNumber(out, s.threshold);
  out += ",\"separacion_maxima_grados\":";
  // The first branch writes the value of the key opened above, rounded to three decimals as in the
  // text; the other must supply the same three values as null.
  if (s.has_separation) {
    AppendJsonRounded(out, s.largest, 3);
    out += ",\"separacion_maxima_entre\":";
    AppendPair(out, s.leading, s.lagging);
    out += ",\"separacion_maxima_t_s\":";
    AppendJsonNumber(out, s.time_of_largest);
  } else {
    out += "null,\"separacion_maxima_entre\":null,\"separacion_maxima_t_s\":null";
  }
  out += ",\"umbral_alcanzado\":";
  if (s.stable) {
    out += "null";
  } else {
    out += "{\"t_s\":";
    AppendJsonNumber(out, s.time_passed);
    out += ",\"entre\":";
    AppendPair(out, s.ahead, s.behind);
    out += '}';
  }
  out += ",\"archivos\":[";
  // The comma goes before each name but the first, so an empty list gives [].
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, s.files[i]);
  }
  out += "]}\n";
  return out;
}

}  // namespace kirvo
