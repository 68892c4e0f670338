/*
 * Collects the figures of a finished run in a BatchSummary and renders them as Spanish text or as
 * JSON. SetVerdict turns the verdict's machine indices into names, so summary.machines must be
 * filled before it is called. SummaryText and SummaryJson only read the struct and use its flags
 * to decide which figures to show.
 */
#include "frontend/batch_summary.h"

#include <cstdio>

#include "cli/case_path.h"
#include "frontend/clearing_report.h"
#include "recordio/printable_text.h"
#include "study/case_files.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

// Rounds to three decimals, so 70.9426 gives "70.943". The buffer bounds the result: a number
// needing more than 63 characters is cut short.
std::string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

// Indices are looked up only under their flag, and fields whose flag is false keep their earlier
// values, so readers must test the flag first. The indices are not range-checked and must match
// the order of summary.machines.
void SetVerdict(BatchSummary& s, const RunVerdict& verdict) {
  const std::vector<std::string>& names = s.machines;
  s.has_separation = verdict.judged && names.size() > 1;
  if (s.has_separation) {
    s.largest = verdict.largest;
    s.leading = names[verdict.largest_ahead];
    s.lagging = names[verdict.largest_behind];
    s.time_of_largest = verdict.time_of_largest;
  }
  s.non_finite = verdict.non_finite;
  if (s.non_finite) {
    s.non_finite_machine = names[verdict.non_finite_machine];
    s.non_finite_time = verdict.non_finite_time;
  }
  s.threshold = verdict.threshold;
  s.stable = verdict.stable;
  s.reached = verdict.reached;
  if (s.reached) {
    s.time_reached = verdict.time_reached;
    s.ahead = names[verdict.reached_ahead];
    s.behind = names[verdict.reached_behind];
  }
}

// Machine names come from the case file: the text shows their control bytes
// as escapes, as the diagnostics do (the JSON escapes them its own way).
std::string SummaryText(const BatchSummary& s) {
  std::string out = " RESUMEN: " + std::to_string(s.periods) + " periodos, " +
                    std::to_string(s.steps) + " pasos de integracion";
  // Prepared ahead of the branches because both the figures line and the last verdict branch can
  // use it.
  const std::string non_finite = "el estado de la maquina " + PrintableText(s.non_finite_machine) +
                                 " deja de ser finito en t = " + Fixed3(s.non_finite_time) + " s";
  // A non-finite state takes the place of the separation. With neither to show, as with a single
  // machine, the line ends after the step count.
  if (s.non_finite) {
    out += "; " + non_finite;
  } else if (s.has_separation) {
    out += "; separacion angular maxima " + Fixed3(s.largest) + " grados entre " +
           PrintableText(s.leading) + " y " + PrintableText(s.lagging) + " en t = " + Fixed3(s.time_of_largest) + " s";
  }
  const std::string threshold = ShowNumber(s.threshold, 1);
  out += "\n VEREDICTO: ";
  // Reaching the threshold is tested before the non-finite case, so a run that reached it and also
  // went non-finite names the threshold here and the non-finite machine in the line above. An
  // unstable run that never reached it is put down to the non-finite state.
  if (s.stable) {
    out += "ESTABLE (la separacion angular queda por debajo de " + threshold + " grados)\n";
  } else if (s.reached) {
    out += "PIERDE SINCRONISMO (la separacion angular llega a " + threshold + " grados en t = " +
           Fixed3(s.time_reached) + " s entre " + PrintableText(s.ahead) + " y " + PrintableText(s.behind) + ")\n";
  } else {
    out += "PIERDE SINCRONISMO (" + non_finite + ")\n";
  }
  return out;
}

std::string SummaryJson(const BatchSummary& s) {
  std::string out = "{\"schema_version\":1,\"case\":";
  AppendJsonString(out, s.case_name);
  out += ",\"folder\":";
  // An empty folder is shown as ".", but the file paths below are built from the folder as it was
  // entered.
  AppendJsonString(out, s.folder.empty() ? "." : s.folder);
  out += ",\"case_file\":";
  AppendJsonString(out, InCaseFolder(s.folder, CaseFileOf(s.case_name)));
  out += ",\"periods\":" + std::to_string(s.periods);
  out += ",\"steps\":" + std::to_string(s.steps);
  out += ",\"machines\":[";
  for (std::size_t i = 0; i < s.machines.size(); ++i) {
    // The comma goes before each name except the first, so an empty list still gives a valid [].
    if (i > 0) out += ',';
    AppendJsonString(out, s.machines[i]);
  }
  out += "],\"verdict\":";
  AppendJsonString(out, s.stable ? "ESTABLE" : "PIERDE SINCRONISMO");
  out += s.stable ? ",\"stable\":true" : ",\"stable\":false";
  out += ",\"threshold_deg\":";
  AppendJsonNumber(out, s.threshold);
  out += ",\"largest_separation_deg\":";
  // Both flags are needed: SetVerdict can set has_separation for a run that also went non-finite,
  // and its figures must then be null.
  if (s.has_separation && !s.non_finite) {
    AppendJsonNumber(out, s.largest);
    out += ",\"largest_separation_between\":";
    AppendJsonPair(out, s.leading, s.lagging);
    out += ",\"largest_separation_time_s\":";
    AppendJsonNumber(out, s.time_of_largest);
  } else {
    out += "null,\"largest_separation_between\":null,\"largest_separation_time_s\":null";
  }
  out += ",\"threshold_reached\":";
  // Independent of the non-finite block below: one run can fill both objects, whereas the text
  // verdict names a single cause.
  if (s.reached) {
    out += "{\"time_s\":";
    AppendJsonNumber(out, s.time_reached);
    out += ",\"between\":";
    AppendJsonPair(out, s.ahead, s.behind);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"non_finite_state\":";
  if (s.non_finite) {
    out += "{\"machine\":";
    AppendJsonString(out, s.non_finite_machine);
    out += ",\"time_s\":";
    AppendJsonNumber(out, s.non_finite_time);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"files\":[";
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, InCaseFolder(s.folder, s.files[i]));
  }
  out += "]}\n";
  return out;
}

}  // namespace kirvo
