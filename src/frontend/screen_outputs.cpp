/*
 * Turns the finished outcomes of a screening into a CSV text, a JSON text and an HTML page with
 * its style, chart and script inline, and writes the CSV and the page to disk. All three texts
 * number the contingencies through RankOutcomes, which returns indices and leaves the outcomes in
 * place, so rank N means the same contingency everywhere. The page splits the leading ranks into
 * two groups with PageOrder and hands the same rows to the bar chart and the table. OutcomeNotes
 * words the remarks for both the CSV and the table. The one state built up along the way is the
 * Footnotes object, which the table fills while it writes its rows.
 */
#include "frontend/screen_outputs.h"

#include <algorithm>
#include <cmath>

#include "cli/exit_status.h"
#include "frontend/clearing_report.h"
#include "plot/axis_scale.h"
#include "plot/svg_chart.h"
#include "recordio/printable_text.h"
#include "recordio/whole_file.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

// Rank classes, in order.
int RankClass(const ScreenOutcome& o) {
  // An outcome without a result goes after every verdict, so failed searches end up at the bottom
  // of the ranking.
  if (!o.result) return 3;
  switch (o.result->verdict) {
    case ClearingVerdict::kUnstableAtOnce: return 0;
    case ClearingVerdict::kBracketed: return 1;
    case ClearingVerdict::kStableThroughout: return 2;
  }
  return 3;
}

// Orders outcomes inside one rank class by the longest fault duration found stable. Without a
// stable trial it is 0.0, which callers must not read as a measured duration: the chart and the
// table test for a missing result first.
double RankValue(const ScreenOutcome& o) {
  return o.result && o.result->stable ? o.result->stable->duration.duration : 0.0;
}

// The CSV word for the verdict. A missing result is checked before the dereference and gives
// "error", the same word the JSON uses.
std::string VerdictOf(const ScreenOutcome& o) {
  return o.result ? VerdictWord(o.result->verdict) : "error";
}

// Quotes a CSV field when it holds a comma, a double quote or a newline, and returns other text
// unchanged. Inner quotes are doubled: a"b becomes "a""b", and a,b becomes "a,b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// An absent or non-finite value gives an empty field, so the column holds either a number or
// nothing. Callers may pass a plain double, which converts to the optional.
std::string CsvNumber(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? JsonNumber(*value) : "";
}

// A contingency that opens no link leaves its CSV field empty instead of taking whatever label
// OpenedLabel gives an empty list.
std::string OpenedCsv(const Contingency& c) {
  return c.opened.empty() ? "" : OpenedLabel(c);
}

// The critical duration as the table shows it.
std::string CriticalText(const ScreenOutcome& o) {
  if (!o.result) return "error";
  const ClearingSearchResult& r = *o.result;
  switch (r.verdict) {
    case ClearingVerdict::kUnstableAtOnce: return "inestable";
    // Every duration of the range was stable, so the longest one is a lower bound of the critical
    // duration and not its value. Both this case and the bracketed one dereference the stable
    // trial and rely on the verdict implying that it exists.
    case ClearingVerdict::kStableThroughout: return ">= " + ShowNumber(r.stable->duration.duration);
    case ClearingVerdict::kBracketed: return ShowNumber(r.stable->duration.duration);
  }
  return "";
}

// Shows the interval that holds the critical duration, from the longest stable to the shortest
// unstable trial kept. A side without a trial shows "-": with 0.2 s stable and no unstable trial
// the text is "[0.2, -]", give or take the digits ShowNumber prints.
std::string BracketText(const ScreenOutcome& o) {
  if (!o.result) return "";
  const ClearingSearchResult& r = *o.result;
  const std::string low = r.stable ? ShowNumber(r.stable->duration.duration) : "-";
  const std::string high = r.unstable ? ShowNumber(r.unstable->duration.duration) : "-";
  return "[" + low + ", " + high + "]";
}

// Formats with a set number of decimals, as in Fixed(12.345, 1) giving one digit after the point.
// The text is cut at 63 characters if it would be longer, so the buffer cannot overflow.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The estimated critical duration as the table shows it.
std::string EnergyText(const ScreenOutcome& o) {
  // The clearing time has to be tested before the call below, whose result is dereferenced.
  // ContingencyTable compares the returned text with "no hay" to decide whether the cell has a
  // sort key, so the two spellings must change together.
  if (!o.result || !o.energy || !o.energy->clearing_time) return "no hay";
  return Fixed(*EnergyDuration(*o.result, *o.energy), 4);
}

// The unstable trial's separation and its two machines, as the table and
// the page show them (empty without an unstable trial).  A trial whose
// state went non-finite shows that, and the machine, instead of the
// separation it had reached before.
void UnstableSeparation(const ScreenOutcome& o, const char* joint, std::string& separation,
                        std::string& between) {
  // Both strings are left as the caller passed them when there is no unstable trial, so the caller
  // has to pass them empty.
  if (!o.result || !o.result->unstable) return;
  const ClearingTrial& t = *o.result->unstable;
  if (t.non_finite) {
    // ContingencyTable looks for this exact text to leave the cell without a numeric sort key.
    separation = "no finito";
    between = t.non_finite_machine;
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", t.largest_separation);
  separation = buffer;
  between = t.leading_machine + joint + t.lagging_machine;
}

// The class names here are the ones the chart and table builders write, such as "corto" on a row
// whose critical duration is below the target, so a rename has to be made on both sides. The raw
// literal keeps the backslashes of the CSS escapes for the sort arrows, and the text goes into the
// page without escaping.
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
td.num { text-align: right; font-family: "DejaVu Sans Mono", monospace; white-space: nowrap; }
tr.corto td.num.critica { color: #b00020; font-weight: bold; }
th.ordenable { cursor: pointer; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
tbody.titulo-grupo th { background: #f3e6d0; text-align: left; padding: 6px; }
td.notas a.nota { font-size: 11px; vertical-align: super; margin-right: 3px; }
ol.notas-tabla { font-size: 13px; color: #444; }
a.curvas.por-escribir { color: #888888; }
td.entre { white-space: nowrap; }
p.filtro { font-size: 13px; }
p.filtro span.ayuda { color: #666; }
)css";

// Bisection trusts stability to be monotone in the fault duration.
constexpr const char* kMonotonyUnchecked =
    "monotonia: no verificada (--scan prueba todas las duraciones de cada contingencia)";

constexpr const char* kShortColour = "#d0342c";   // critical below the target
constexpr const char* kEnoughColour = "#2e8b57";  // at or above the target
// Used for an outcome without a result, whose RankValue of 0 would otherwise colour it as below
// the target.
constexpr const char* kErrorColour = "#999999";

}  // namespace

// Returns the indices of the outcomes from most to least critical. For A stable throughout, B
// bracketed at 0.2 s, C unstable at once, D failed and E bracketed at 0.12 s, the result is 2, 4,
// 1, 0, 3: C first, then E and B by duration, then A, then D. An empty list gives an empty order.
std::vector<std::size_t> RankOutcomes(const std::vector<ScreenOutcome>& outcomes) {
  std::vector<std::size_t> order(outcomes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps ties in list order, so equal outcomes get the same rank on every run. This
  // matters because ranks are part of the curve file names and are what the user passes to
  // --contingency.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int ca = RankClass(outcomes[a]), cb = RankClass(outcomes[b]);
    if (ca != cb) return ca < cb;
    return RankValue(outcomes[a]) < RankValue(outcomes[b]);
  });
  return order;
}

// Joins the notes with "; " into the single text of the CSV column, and is empty when there are
// none. The separator holds no comma, but a note may, so ScreenCsv still passes the result through
// CsvField.
std::string OutcomeNote(const ScreenOutcome& o) {
  std::string text;
  for (const std::string& n : OutcomeNotes(o)) text += (text.empty() ? "" : "; ") + n;
  return text;
}

// Collects the remarks on one outcome, in a fixed order. That order shows: the table numbers its
// footnotes as it meets them and sorts the notes column by the first one of each row.
std::vector<std::string> OutcomeNotes(const ScreenOutcome& o) {
  std::vector<std::string> notes;
  // Tested ahead of the result, so a failed search on an isolating contingency carries both this
  // note and its error.
  if (o.contingency.isolates) notes.push_back("aisla parte de la red");
  if (!o.result) {
    notes.push_back(o.error);
  } else {
    const ClearingSearchResult& r = *o.result;
    if (r.narrowed) notes.push_back("rango reducido: " + r.narrowing);
    // The flag has three states: unset means monotony was not checked, which is not the same as
    // false and gives no note.
    if (r.monotone && !*r.monotone) notes.push_back("estabilidad no monotona en la duracion");
    if (r.verdict == ClearingVerdict::kUnstableAtOnce) {
      // Zero steps means that even a fault cleared immediately loses stability; otherwise the
      // shortest fault tried was longer than that. The unstable trial is dereferenced without a
      // test, since this verdict requires one.
      notes.push_back(r.unstable->duration.steps == 0 ? "inestable aun con el despeje inmediato"
                                                      : "inestable aun con la falla mas corta del rango");
    }
    if (r.verdict == ClearingVerdict::kStableThroughout) notes.push_back("estable en todo el rango");
    if (r.unstable && r.unstable->non_finite) {
      // The machine name is joined outside the buffer, so its length does not count against these
      // 96 characters.
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, " deja de ser finito en t = %.3f s",
                    r.unstable->non_finite_time);
      notes.push_back("el estado de la maquina " + r.unstable->non_finite_machine + buffer);
    }
    // Reports an estimate that was attempted but produced no time. An outcome with no energy
    // record at all gets no note, although EnergyText shows "no hay" in both cases.
    if (o.energy && !o.energy->clearing_time) {
      notes.push_back("sin estimacion por energia: " + o.energy->missing);
    }
  }
  return notes;
}

// Writes one line per contingency in rank order, each with the same 20 fields as the header. The
// fields are pushed by position, so a new column needs a change in the header, in the branch with
// a result and in the branch without one.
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
      // Pushed twice on purpose of the header: the critical duration and the stable end of the
      // bracket are the same number. Both are empty when no trial was stable.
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
      // Keeps the unchecked state apart from false: empty when monotony was not tested, otherwise
      // 1 or 0.
      f.push_back(!r.monotone ? "" : (*r.monotone ? "1" : "0"));
      f.push_back(std::to_string(r.trials.size()));
      f.push_back(o.energy ? CsvNumber(o.energy->clearing_time) : "");
      f.push_back(o.energy ? CsvNumber(EnergyDuration(r, *o.energy)) : "");
    } else {
      // Stands for the nine columns from critical_duration_s to unstable_lagging. With the four
      // fields before them, the six after them and the note, the line again has 20 fields.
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

// Writes the contingencies as a JSON array in rank order. A finished search reuses the object
// ClearingJson builds and a failed one gets a shorter object here; both are left open so that the
// rank and the isolation flag can be added at one place.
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
      // Drops the closing brace so that more members can follow. This needs the text from
      // ClearingJson to end exactly in "}", with no newline after it.
      object.pop_back();
    } else {
      object = "{\"fault_bus\":" + JsonString(std::string(o.contingency.fault_bus.trimmed())) +
               ",\"opened\":[";
      for (std::size_t i = 0; i < opened.size(); ++i) {
        object += (i > 0 ? "," : "") + JsonString(opened[i]);
      }
      object += "],\"verdict\":\"error\",\"error\":" + JsonString(o.error);
      // The energy members are present as null on a failed search too, so a reader can look them
      // up without checking the verdict first.
      object += ",\"energy_estimate_s\":null,\"energy_duration_s\":null,\"energy_note\":null";
    }
    object += ",\"rank\":" + std::to_string(rank + 1);
    // Adds the last member and closes the object, for both branches above.
    object += std::string(",\"isolates\":") + (o.contingency.isolates ? "true" : "false") + "}";
    json += (rank > 0 ? ",\n" : "") + object;
  }
  return WithSchemaVersion(json + "]}");
}

namespace {

// The page shows the contingencies in rank order, those that isolate part
// of the network in a group of their own after the others: their fault can
// never be cleared by the opening that splits the network, and ranked first
// they would hide the critical faults of the network that stays whole.
struct PageRow {
  std::size_t index;  // in summary.outcomes
  std::size_t rank;   // 1-based, as the table and the CSV number it
};

// Applies the page limit to the whole ranking first and selects the group afterwards, so both
// groups together hold at most kPageContingencies rows and keep their overall rank. If ranks 1 to
// 4 are shown and rank 2 isolates, the main group is 1, 3, 4 and the isolating one is 2.
std::vector<PageRow> PageOrder(const ScreenSummary& s, bool isolating) {
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  std::vector<PageRow> rows;
  for (std::size_t rank = 0; rank < std::min(order.size(), kPageContingencies); ++rank) {
    if (s.outcomes[order[rank]].contingency.isolates == isolating) {
      rows.push_back({order[rank], rank + 1});
    }
  }
  return rows;
}

// Names a contingency on the chart as "bus / links", or the bus alone when nothing is opened. The
// text is unescaped; the caller passes it through XmlEscape.
std::string ContingencyLabel(const ScreenOutcome& o) {
  return std::string(o.contingency.fault_bus.trimmed()) +
         (o.contingency.opened.empty() ? "" : " / " + OpenedLabel(o.contingency));
}

// The critical duration as a bar's value: seconds, or what stands instead.
std::string BarValue(const ScreenOutcome& o) {
  if (!o.result) return "error";
  // Handled before the general case, which would put the unit after a word instead of a number.
  if (o.result->verdict == ClearingVerdict::kUnstableAtOnce) return "inestable al despejar";
  return CriticalText(o) + " s";
}

// The bar chart of the page: one bar per contingency, the critical
// duration to scale with its value at the end of the bar, a time axis with
// round ticks and its grid, the target as a dashed line; the isolating
// contingencies below a heading of their own.
std::string DurationBars(const ScreenSummary& s, const std::vector<PageRow>& main,
                         const std::vector<PageRow>& isolating) {
  // Starting at the target keeps its dashed line inside the axis even when every critical duration
  // is shorter. Both groups enter the maximum because they share one scale.
  double longest = s.target;
  for (const std::vector<PageRow>* group : {&main, &isolating}) {
    for (const PageRow& r : *group) {
      const ScreenOutcome& o = s.outcomes[r.index];
      if (o.result && o.result->stable) {
        longest = std::max(longest, o.result->stable->duration.duration);
      }
    }
  }
  // The 5 percent of extra length leaves room past the longest bar before the scale is rounded to
  // its ticks.
  const AxisScale axis = NiceScale(0.0, longest * 1.05);
  const int label_width = 250, bar_width = 480, value_width = 150, row = 18, top = 40;
  // The gap holds the heading of the isolating group and is part of the height. With 3 main and 2
  // isolating rows, bottom is 40 + 18 * 5 + 28 = 158 and the height is 194.
  const int group_gap = isolating.empty() ? 0 : 28;
  const int rows = static_cast<int>(main.size() + isolating.size());
  const int bottom = top + row * rows + group_gap;
  const int height = bottom + 36;
  const int width = label_width + bar_width + value_width;
  // Maps seconds to a horizontal position. On an axis from 0 to 0.5 s, 0.2 s falls at 250 + 480 *
  // 0.4 = 442.
  auto x_of = [&](double seconds) {
    return label_width + bar_width * (seconds - axis.low) / (axis.high - axis.low);
  };
  // Holds fixed markup with coordinates and short number labels. Contingency labels, whose length
  // is not bounded here, are appended to the string instead.
  char buffer[512];
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"barras\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"11\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // The time axis: a grid line per tick, its label above and below.
  svg += "<g class=\"eje\" fill=\"#555555\">\n";
  for (double tick : axis.ticks) {
    const std::string label = TickLabel(axis, tick);
    std::snprintf(buffer, sizeof buffer,
                  "<line x1=\"%.2f\" y1=\"%d\" x2=\"%.2f\" y2=\"%d\" stroke=\"#e2e2e2\"/>"
                  "<text class=\"marca\" x=\"%.2f\" y=\"%d\" text-anchor=\"middle\">%s</text>"
                  "<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\">%s</text>\n",
                  x_of(tick), top - 4, x_of(tick), bottom, x_of(tick), top - 8, label.c_str(),
                  x_of(tick), bottom + 14, label.c_str());
    svg += buffer;
  }
  std::snprintf(buffer, sizeof buffer,
                "<text x=\"%.2f\" y=\"%d\" text-anchor=\"middle\">duracion critica de la falla [s]"
                "</text>\n</g>\n",
                label_width + bar_width / 2.0, bottom + 30);
  svg += buffer;
  // Top edge of the next row. The bar lambda advances it by reference, so the order of the calls
  // decides where each bar lands.
  double y = top;
  auto bar = [&](const PageRow& r) {
    const ScreenOutcome& o = s.outcomes[r.index];
    const double critical = RankValue(o);
    const bool error = !o.result;
    // An error is excluded first because its critical value is only the 0 that RankValue gives
    // without a stable trial.
    const bool shorter = !error && critical < s.target;
    const char* colour = error ? kErrorColour : (shorter ? kShortColour : kEnoughColour);
    const std::string label = ContingencyLabel(o);
    const std::string value = BarValue(o);
    // Gives every bar at least one unit of width, so a critical duration of 0 still leaves a
    // visible mark that can show its title.
    const double end = std::max(label_width + 1.0, x_of(critical));
    svg += "<g class=\"fila\" data-n=\"" + std::to_string(r.rank) + "\">";
    svg += "<text x=\"" + std::to_string(label_width - 6) + "\" y=\"" + Fixed(y + 12, 1) +
           "\" text-anchor=\"end\">" + XmlEscape(label) + "</text>";
    // The attribute is empty for an error, which keeps it distinct from a real duration of 0.
    svg += "<rect class=\"barra\" data-critica=\"" + (error ? std::string() : JsonNumber(critical)) +
           "\" x=\"" + std::to_string(label_width) + "\" y=\"" + Fixed(y + 2, 1) + "\" width=\"" +
           Fixed(end - label_width, 2) + "\" height=\"" + std::to_string(row - 4) + "\" fill=\"" +
           colour + "\"><title>" + XmlEscape(label) + ": " + XmlEscape(value) + "</title></rect>";
    svg += "<text class=\"valor\" x=\"" + Fixed(end + 4, 2) + "\" y=\"" + Fixed(y + 12, 1) +
           "\" fill=\"" + colour + "\">" + XmlEscape(value) + "</text></g>\n";
    y += row;
  };
  for (const PageRow& r : main) bar(r);
  if (!isolating.empty()) {
    // Skips the reserved gap; the heading is then placed 8 units above the first isolating row,
    // inside that gap.
    y += group_gap;
    svg += "<text class=\"grupo\" x=\"6\" y=\"" + Fixed(y - 8, 1) +
           "\" font-weight=\"bold\">Contingencias que aislan parte de la red</text>\n";
    for (const PageRow& r : isolating) bar(r);
  }
  // SVG paints in document order, so adding the target last draws its line over the bars. Its
  // label sits at top - 22, clear of the tick labels at top - 8.
  std::snprintf(buffer, sizeof buffer,
                "<line class=\"objetivo\" x1=\"%.2f\" y1=\"%d\" x2=\"%.2f\" y2=\"%d\" "
                "stroke=\"#333\" stroke-dasharray=\"4 3\"/>\n"
                "<text x=\"%.2f\" y=\"%d\" text-anchor=\"start\" font-weight=\"bold\">"
                "objetivo %s s</text>\n",
                x_of(s.target), top - 4, x_of(s.target), bottom, x_of(s.target) + 3, top - 22,
                ShowNumber(s.target).c_str());
  svg += buffer;
  svg += "</svg>\n";
  return svg;
}

// The notes of the table as footnotes: each distinct note once, numbered
// in the order the rows first show it.
struct Footnotes {
  std::vector<std::string> texts;

  // Returns the 1-based number of a note and adds the note when it is new. Asking for a, b, a
  // gives 1, 2, 1. Zero is not returned, which lets ContingencyTable use it for "no note".
  std::size_t NumberOf(const std::string& note) {
    auto found = std::find(texts.begin(), texts.end(), note);
    if (found != texts.end()) return static_cast<std::size_t>(found - texts.begin()) + 1;
    texts.push_back(note);
    return texts.size();
  }
};

// The command that writes the swing curves of the contingency of that rank.
std::string PlotContingencyCommand(const ScreenSummary& s, const std::string& rank) {
  // The rank is text so that the page can also show the command with a literal N. The options are
  // appended directly, so a non-empty plot_options has to bring its own leading space.
  return "kirvo plot " + s.case_name + " --contingency " + rank + s.plot_options;
}

// The outcomes whose swing curves are written beside the page: the first
// curves_written rows of the main group that have a result.
std::vector<PageRow> WrittenCurves(const ScreenSummary& s, const std::vector<PageRow>& main) {
  std::vector<PageRow> written;
  for (const PageRow& r : main) {
    // Checked before a row is added, so a count of zero selects nothing. Rows without a result do
    // not use up the count, and a short group simply yields fewer rows.
    if (written.size() == s.curves_written) break;
    if (s.outcomes[r.index].result) written.push_back(r);
  }
  return written;
}

// A row's swing curves: the page of the critical duration and that of the
// first unstable one, which the screening writes for the most critical
// contingency and `kirvo plot NAME --contingency N` for any other.
std::string CurveLinks(const ScreenSummary& s, const PageRow& r, bool written) {
  const ScreenOutcome& o = s.outcomes[r.index];
  if (!o.result) return "";
  // The link is the same whether or not the page exists yet; the written flag changes the class
  // and adds a title with the command that creates it. Running that command therefore makes the
  // link work without rewriting this page.
  const std::string stem = ContingencyPlotStem(s.case_name, r.rank);
  const std::string how = written ? std::string(" class=\"curvas\"")
                                  : " class=\"curvas por-escribir\" title=\"se escriben con: " +
                                        XmlEscape(PlotContingencyCommand(s, std::to_string(r.rank))) + "\"";
  std::string out;
  // A side of the bracket without a trial gets no link, so a contingency stable throughout its
  // range with no unstable trial links just to the critical page.
  if (o.result->stable) out += "<a" + how + " href=\"" + XmlEscape(stem + "_critica.html") + "\">critica</a> ";
  if (o.result->unstable) {
    out += "<a" + how + " href=\"" + XmlEscape(stem + "_inestable.html") + "\">inestable</a>";
  }
  return out;
}

// The table of the page: the main group, then the isolating one; every
// column sorts on a click on its heading (by the number in data-valor when
// it has one), and the filter above hides the rows without its text.
std::string ContingencyTable(const ScreenSummary& s, const std::vector<PageRow>& main,
                             const std::vector<PageRow>& isolating, Footnotes& notes) {
  // Builds the filter box, the rows of both groups and then the footnote list. The list has to
  // come last because the footnotes are collected while the rows are written, main group first.
  std::string out;
  out += "<p class=\"filtro\"><label>Filtrar: <input type=\"search\" id=\"filtro\" "
         "placeholder=\"barra, enlace, maquina...\"></label> <span id=\"cuenta\"></span> "
         "<span class=\"ayuda\">Un clic en el titulo de una columna ordena por ella (otro "
         "clic invierte el orden).</span></p>\n";
  out += "<table id=\"contingencias\">\n<thead><tr><th data-tipo=\"numero\">N</th>"
         "<th data-tipo=\"texto\">Barra</th><th data-tipo=\"texto\">Enlaces abiertos</th>"
         "<th data-tipo=\"numero\">Duracion critica (s)</th><th data-tipo=\"numero\">Intervalo (s)"
         "</th><th data-tipo=\"numero\">Estimacion por energia (s)</th>"
         "<th data-tipo=\"numero\">Separacion (grados)</th><th data-tipo=\"texto\">Entre</th>"
         "<th data-tipo=\"numero\">Notas</th><th>Curvas</th></tr></thead>\n";
  const std::vector<PageRow> written = WrittenCurves(s, main);
  auto rows = [&](const std::vector<PageRow>& group, const char* id) {
    out += std::string("<tbody id=\"") + id + "\">\n";
    for (const PageRow& r : group) {
      const ScreenOutcome& o = s.outcomes[r.index];
      const bool shorter = o.result && RankValue(o) < s.target;
      std::string separation, between;
      UnstableSeparation(o, " - ", separation, between);
      // Sort keys: an answer unstable at once sorts first (-1), an error last.
      const double key = !o.result ? 1e300
                         : o.result->verdict == ClearingVerdict::kUnstableAtOnce ? -1.0
                                                                                 : RankValue(o);
      std::string marks;
      // The notes column sorts by the row's first footnote number, with 0 meaning that the row has
      // none.
      std::size_t first_note = 0;
      for (const std::string& note : OutcomeNotes(o)) {
        const std::size_t n = notes.NumberOf(note);
        if (first_note == 0) first_note = n;
        marks += "<a class=\"nota\" href=\"#nota-" + std::to_string(n) + "\">" +
                 std::to_string(n) + "</a>";
      }
      // This text is both the cell's content and its sort key, so it has to stay a bare number,
      // without a unit, whenever an estimate exists. The separation below is used the same way.
      const std::string energy = EnergyText(o);
      // The script reads a numeric cell without data-valor as infinity, so missing estimates,
      // separations and notes sort last in ascending order. The interval sorts by its stable end
      // and takes -1 without one, which puts it first.
      out += std::string("<tr") + (shorter ? " class=\"corto\"" : "") + " data-n=\"" +
             std::to_string(r.rank) + "\"><td class=\"num\" data-valor=\"" +
             std::to_string(r.rank) + "\">" + std::to_string(r.rank) + "</td><td>" +
             XmlEscape(std::string(o.contingency.fault_bus.trimmed())) + "</td><td>" +
             XmlEscape(OpenedLabel(o.contingency)) + "</td><td class=\"num critica\" data-valor=\"" +
             JsonNumber(key) + "\">" + XmlEscape(CriticalText(o)) + "</td><td class=\"num\"" +
             (o.result && o.result->stable ? " data-valor=\"" + JsonNumber(RankValue(o)) + "\""
                                           : std::string(" data-valor=\"-1\"")) +
             ">" + XmlEscape(BracketText(o)) + "</td><td class=\"num energia\"" +
             (energy == "no hay" ? std::string() : " data-valor=\"" + energy + "\"") + ">" +
             XmlEscape(energy) + "</td><td class=\"num\"" +
             (separation.empty() || separation == "no finito" ? std::string()
                                                              : " data-valor=\"" + separation + "\"") +
             ">" + separation + "</td><td class=\"entre\">" + XmlEscape(between) + "</td><td class=\"notas\"" +
             (first_note == 0 ? std::string() : " data-valor=\"" + std::to_string(first_note) + "\"") +
             ">" + marks + "</td><td>" + CurveLinks(s, r, std::any_of(written.begin(), written.end(), [&](const PageRow& w) {
               // Compares the index in the summary, which identifies an outcome uniquely across
               // both groups.
               return w.index == r.index;
             })) + "</td></tr>\n";
    }
    out += "</tbody>\n";
  };
  rows(main, "principales");
  if (!isolating.empty()) {
    // This body has no id, and the script sorts and filters just the bodies that have one, so the
    // heading stays in place. Its colspan has to match the ten columns of the table head.
    out += "<tbody class=\"titulo-grupo\"><tr><th colspan=\"10\">Contingencias que aislan parte "
           "de la red (la apertura separa una barra o una maquina del resto)</th></tr></tbody>\n";
    rows(isolating, "aislantes");
  }
  out += "</table>\n";
  if (!notes.texts.empty()) {
    out += "<ol class=\"notas-tabla\" id=\"notas-tabla\">\n";
    for (std::size_t i = 0; i < notes.texts.size(); ++i) {
      // The id has to match the "#nota-" links written in the rows: texts[0] is footnote 1.
      out += "<li id=\"nota-" + std::to_string(i + 1) + "\">" + XmlEscape(notes.texts[i]) + "</li>\n";
    }
    out += "</ol>\n";
  }
  return out;
}

// Sorting and filtering of the table, each group on its own.
constexpr const char* kTableScript = R"js(
(function () {
  "use strict";
  var table = document.getElementById("contingencias");
  var groups = Array.prototype.filter.call(table.tBodies, function (b) { return b.id; });
  var heads = table.tHead.rows[0].cells;
  var order = {column: -1, up: true};
  function key(row, column, numeric) {
    var cell = row.cells[column];
    if (!numeric) return cell.textContent.toLowerCase();
    var v = cell.getAttribute("data-valor");
    return v === null ? Infinity : Number(v);
  }
  function sortBy(column) {
    var numeric = heads[column].getAttribute("data-tipo") === "numero";
    order.up = order.column === column ? !order.up : true;
    order.column = column;
    groups.forEach(function (body) {
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = key(a, column, numeric), y = key(b, column, numeric);
        var c = x < y ? -1 : x > y ? 1 : Number(a.getAttribute("data-n")) - Number(b.getAttribute("data-n"));
        return order.up ? c : -c;
      });
      rows.forEach(function (r) { body.appendChild(r); });
    });
    Array.prototype.forEach.call(heads, function (h, i) {
      h.setAttribute("aria-sort", i === column ? (order.up ? "ascending" : "descending") : "none");
    });
  }
  Array.prototype.forEach.call(heads, function (h, i) {
    if (!h.hasAttribute("data-tipo")) return;
    h.classList.add("ordenable");
    h.addEventListener("click", function () { sortBy(i); });
  });
  var filter = document.getElementById("filtro"), count = document.getElementById("cuenta");
  function applyFilter() {
    var words = filter.value.toLowerCase().split(/\s+/).filter(function (w) { return w; });
    var shown = 0, total = 0;
    groups.forEach(function (body) {
      Array.prototype.forEach.call(body.rows, function (r) {
        var text = r.textContent.toLowerCase();
        var keep = words.every(function (w) { return text.indexOf(w) >= 0; });
        r.hidden = !keep;
        total++;
        if (keep) shown++;
      });
    });
    count.textContent = shown + " de " + total + " contingencias";
  }
  filter.addEventListener("input", applyFilter);
  applyFilter();
  document.documentElement.classList.add("interactivo");
  window.kirvoSortBy = sortBy;
  window.kirvoFilter = function (text) { filter.value = text; applyFilter(); };
})();
)js";

}  // namespace

// Common start of the curve page names: case "red" at rank 3 gives "red_c3", to which CurveLinks
// adds "_critica.html" or "_inestable.html". Whatever writes those pages must use the same stem,
// or the links lead nowhere.
std::string ContingencyPlotStem(const std::string& case_name, std::size_t rank) {
  return case_name + "_c" + std::to_string(rank);
}

// Assembles the page from top to bottom as one string and touches no file. Text that comes from
// the case, such as its name, titles and notes, goes through XmlEscape, while the style, the chart
// and the script are inserted as ready markup.
std::string ScreenHtml(const ScreenSummary& s) {
  const std::vector<PageRow> main = PageOrder(s, false);
  const std::vector<PageRow> isolating = PageOrder(s, true);
  const std::string svg = DurationBars(s, main, isolating);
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
  // Appears when the ranking is longer than the page limit. With a limit of 100 and 130 outcomes
  // it would announce 100 shown and 30 left, numbered 101 to 130.
  if (s.outcomes.size() > kPageContingencies) {
    // Must be the name WriteScreenFiles gives the CSV, as the link is relative to the page.
    const std::string csv = s.case_name + "_screen.csv";
    out += "<p class=\"resto\" id=\"resto\">Se muestran las " +
           std::to_string(kPageContingencies) + " contingencias mas criticas de " +
           std::to_string(s.outcomes.size()) + "; las " +
           std::to_string(s.outcomes.size() - kPageContingencies) + " restantes (N " +
           std::to_string(kPageContingencies + 1) + " a " + std::to_string(s.outcomes.size()) +
           ") estan, con todas, en <a href=\"" + XmlEscape(csv) + "\">" + XmlEscape(csv) +
           "</a>.</p>\n";
  }
  out += "<figure id=\"figura-duraciones\">\n" + svg +
         "<figcaption>Duracion critica de la falla por contingencia (en rojo, menor que el "
         "objetivo); abajo, las que aislan parte de la red</figcaption>\n</figure>\n";
  // The same selection the table makes for its link styles, so this paragraph and the grey links
  // agree. When no curves were written, neither paragraph appears.
  const std::vector<PageRow> written = WrittenCurves(s, main);
  if (written.size() == 1) {
    // Failed searches rank last, so if just one row was written it is the first of the main group.
    // Its rank is printed because it need not be 1: isolating contingencies may rank ahead of it.
    out += "<p class=\"curvas\">Columna Curvas: las curvas de oscilacion de la contingencia a su "
           "duracion critica y a la primera inestable. Las de la mas critica (N " +
           std::to_string(main.front().rank) + ") estan escritas junto a esta pagina; las de la "
           "contingencia N las escribe <code>" +
           XmlEscape(PlotContingencyCommand(s, "N")) +
           "</code> (en gris hasta entonces).</p>\n";
  } else if (written.size() > 1) {
    std::string ranks;
    for (std::size_t k = 0; k < written.size(); ++k) {
      ranks += (k > 0 ? ", " : "") + std::to_string(written[k].rank);
    }
    out += "<p class=\"curvas\">Columna Curvas: las curvas de oscilacion de la contingencia a su "
           "duracion critica y a la primera inestable. Las de las " +
           std::to_string(written.size()) + " mas criticas que dejan la red entera (N " + ranks +
           ") estan escritas junto a esta pagina; las de la contingencia N las escribe <code>" +
           XmlEscape(PlotContingencyCommand(s, "N")) + "</code> (en gris hasta entonces).</p>\n";
  }
  // Starts empty for each page, so footnote numbers begin at 1.
  Footnotes notes;
  out += ContingencyTable(s, main, isolating, notes);
  // The script looks up the table and the filter box as soon as it runs, so it has to come after
  // them in the page.
  out += "<script>" + std::string(kTableScript) + "</script>\n";
  out += "</body>\n</html>\n";
  return out;
}

// Writes the CSV and the HTML page under names taken from the case and returns true when both
// succeeded. The JSON text is not written here.
bool WriteScreenFiles(const ScreenSummary& summary, std::span<const FileIdentity> read) {
  // Both texts are complete before the first file is replaced, so a failure while building one of
  // them leaves both files untouched.
  const std::pair<std::string, std::string> files[] = {
      {summary.case_name + "_screen.csv", ScreenCsv(summary)},
      {summary.case_name + "_screen.html", ScreenHtml(summary)},
  };
  bool written = true;
  for (const auto& [file_name, text] : files) {
    // Each file gets its own status, so a failure on the CSV does not keep the page from being
    // written.
    const ExitStatus status = RunToExitStatus("screen", [&] {
      ReplaceWholeFile(file_name, text, read);
      return kExitNormal;
    });
    // Once one file has failed the answer stays false, even if the next one succeeds.
    written = written && status == kExitNormal;
  }
  return written;
}

}  // namespace kirvo
