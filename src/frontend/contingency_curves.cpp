/*
 * Simulates a screened contingency again at its last stable and first unstable fault durations and
 * writes the plot pages of those runs. WriteContingencyCurves does the work from a
 * ContingencyPlot: it runs the durations in parallel through RunOne, which checks each against the
 * screening, and starts writing once they have all passed. The plot description comes either from
 * a summary in memory, through WriteMostCriticalCurves, or from a CSV row, through
 * ReadScreeningRow and ContingencyOfScreening. In the CSV case the caller still has to set the
 * case names, the times and, if it is not the default, the threshold before asking for the curves.
 */
#include "frontend/contingency_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string_view>

#include "casedata/refusal_text.h"
#include "cli/command_line.h"
#include "frontend/screen_outputs.h"
#include "frontend/screen_search.h"
#include "plot/case_events.h"
#include "plot/plot_page.h"
#include "plot/verdict.h"
#include "recordio/io_failure.h"
#include "study/case_run.h"
#include "study/clearing_time.h"
#include "study/result_recorder.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The trial of the contingency's case whose fault lasts `duration`.
TrialDuration TrialOf(const ClearingTimeCase& search, double duration, std::size_t rank) {
  // Durations are matched within 1e-9 s because the one asked for may have been through decimal
  // text, while the range holds computed values: 0.3 and 3 * 0.1 differ in their last bits. The
  // range's own entry is returned, so the run uses its exact figures.
  for (const TrialDuration& d : search.range().durations) {
    if (std::fabs(d.duration - duration) <= 1e-9) return d;
  }
  throw UsageError("la contingencia " + std::to_string(rank) + " no puede durar " +
                   ShowNumber(duration) + " s con los tiempos del caso: el cribado se hizo con "
                   "otros (--fault-time, --step, --end)");
}

// The run in memory as the five series the plot draws, named for the notes.
ResultSet SeriesOfRun(const RunResult& run, const std::string& stem) {
  ResultSet set;
  for (ResultQuantity q : kResultQuantities) {
    // The enumerator's integer value indexes both set.series and run.values, so the two must keep
    // the same order. Names and times are copied into each series, and file_name is a label for
    // the notes, not a file on disk.
    ResultSeries& s = set.series[static_cast<int>(q)];
    s.file_name = stem + " (corrida en memoria)";
    s.case_file = run.case_file;
    s.machine_names = run.machine_names;
    s.times = run.times;
    s.values = run.values[static_cast<int>(q)];
  }
  return set;
}

// The run of the contingency with its fault lasting `duration`, ready to
// draw; throws UsageError when its verdict is not the one the screening
// found (stable at the critical duration, unstable at the next).
void RunOne(const ContingencyPlot& plot, const ClearingTimeCase& search, double duration,
            bool stable, PlotInput& input) {
  const TrialDuration trial = TrialOf(search, duration, plot.rank);
  // The screening's case writes no samples it does not need; the curves
  // take one at every step (what is written changes nothing of the run).
  CaseDescription c = search.TrialCase(trial);
  for (CaseEvent& e : c.events) e.file_interval = 1;
  Study study = StudyOfCase(plot.case_file_name);
  ResultRecorder recorder(plot.threshold_degrees);
  try {
    RunCaseInMemory(study, c, &recorder);
  } catch (const StudyStopped& stopped) {
    // A run that loses synchronism so badly that the study aborts keeps
    // what it recorded up to there: that is the curve to see.
    if (stopped.kind != StudyStopped::Kind::kAborted) throw;
  }
  input.case_name = plot.case_name;
  // The suffix keeps the two runs of one contingency apart; their pages are written at the same
  // time and would collide under a shared stem.
  input.stem = ContingencyPlotStem(plot.case_name, plot.rank) + (stable ? "_critica" : "_inestable");
  input.run = recorder.TakeResult(study.view());
  // The separation is compared for an unstable run when the screening recorded one. The tolerance
  // is relative with a floor: 250 degrees allows 2.5e-7, while anything up to 1 degree allows
  // 1e-9. A separation that is not a number fails the comparison, so the run is refused.
  const bool same_separation =
      stable || !plot.unstable_separation ||
      std::fabs(input.run.verdict.largest - *plot.unstable_separation) <=
          1e-9 * std::max(1.0, std::fabs(*plot.unstable_separation));
  if (input.run.verdict.stable != stable || !same_separation) {
    char largest[32];
    // snprintf cuts a huge separation to the buffer's size, which shortens the message and nothing
    // else.
    std::snprintf(largest, sizeof largest, "%.3f", input.run.verdict.largest);
    throw UsageError("la contingencia " + std::to_string(plot.rank) + " con la falla de " +
                     ShowNumber(duration) + " s no da lo que dio en el cribado (" +
                     (input.run.verdict.stable ? "estable" : "inestable") + ", separacion maxima " +
                     largest + " grados): el cribado se hizo con "
                     "otros tiempos (--fault-time, --end, --step) u otro caso");
  }
  input.results = SeriesOfRun(input.run, input.stem);
  // The events come from the trial's case, with its clearing already moved, so they agree with the
  // curves and not with the screening's base case.
  input.events = EventsOfCase(c);
  input.have_events = true;
  input.lead_notes.push_back(
      "Contingencia " + std::to_string(plot.rank) + " del cribado: falla trifasica franca en " +
      std::string(plot.contingency.fault_bus.trimmed()) + " a los " +
      ShowNumber(plot.times.fault_time) + " s, despejada " +
      (plot.contingency.opened.empty() ? std::string("sin abrir nada")
                                       : "abriendo " + OpenedLabel(plot.contingency)) +
      ", con la falla de " + ShowNumber(duration) + " s (" +
      (stable ? "la duracion critica: la mas larga estable" : "la primera duracion inestable") +
      "). Corrida en memoria con el paso del cribado; no cambia los archivos de resultados del "
      "caso.");
}

// The list starts with one empty field and each comma outside quotes opens another, so empty cells
// keep their place: "N1, N2",0.2, gives three fields, N1, N2 as one, then 0.2, then an empty one.
// Carriage returns outside quotes are dropped, which lets CRLF files read the same.
std::vector<std::string> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote character; the extra increment
      // skips its second half, which would otherwise end the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::vector<std::string> WriteContingencyCurves(const CaseOutline& outline,
                                                const ContingencyPlot& plot,
                                                std::span<const FileIdentity> read) {
  const ClearingTimeCase search(ContingencyCase(outline, plot.contingency, plot.times),
                                plot.case_file_name, std::string(plot.contingency.fault_bus.view()));
  // Both runs first: a screening they do not reproduce writes nothing.
  // The two durations run side by side, and their pages are written side
  // by side; a failure of either is the first one's in duration order.
  std::vector<double> durations;
  // The critical duration goes first. Later code relies on this order to tell which run is which
  // and which failure is reported.
  if (plot.critical) durations.push_back(*plot.critical);
  if (plot.unstable) durations.push_back(*plot.unstable);
  // Both vectors get their full size before the tasks start, so each task writes its own slot and
  // no lock is needed.
  std::vector<PlotInput> runs(durations.size());
  std::vector<std::exception_ptr> failed(durations.size());
  const auto side_by_side = [&](const std::function<void(std::size_t)>& task) {
    // An exception is kept in the task's slot instead of leaving the worker, and the task returns
    // true even then. The loop that follows reads the slots, so it needs the pool to have
    // finished.
    RunOnThreadPool(runs.size(), static_cast<int>(runs.size()), [&](std::size_t k) {
      try {
        task(k);
      } catch (...) {
        failed[k] = std::current_exception();
      }
      return true;
    });
    for (const std::exception_ptr& f : failed) {
      if (f) std::rethrow_exception(f);
    }
  };
  side_by_side([&](std::size_t k) {
    // Index 0 is the critical run only if there is a critical duration; when the unstable one
    // stands alone it takes index 0 and must be checked as unstable.
    RunOne(plot, search, durations[k], plot.critical && k == 0, runs[k]);
  });
  // Reached when no run has thrown, since side_by_side rethrows the first stored failure before
  // returning.
  side_by_side([&](std::size_t k) {
    runs[k].read.assign(read.begin(), read.end());
    WritePlotFiles(runs[k]);
  });
  std::vector<std::string> written;
  for (const PlotInput& input : runs) {
    for (std::string& f : PlotFileNames(input.stem)) written.push_back(std::move(f));
  }
  return written;
}

std::vector<std::string> WriteMostCriticalCurves(const CaseOutline& outline,
                                                 const ScreenSummary& summary,
                                                 const std::string& case_file_name,
                                                 std::span<const FileIdentity> read) {
  const std::vector<std::size_t> order = RankOutcomes(summary.outcomes);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const ScreenOutcome& o = summary.outcomes[order[rank]];
    // Isolating contingencies are passed over but still count towards the rank. If the first in
    // order isolates part of the network, the next is plotted as rank 2, matching its row in the
    // table.
    if (o.contingency.isolates) continue;
    // The first contingency that does not isolate decides the outcome: without a search result the
    // list is empty, and later ranks are not tried.
    if (!o.result) return {};
    ContingencyPlot plot;
    plot.case_name = summary.case_name;
    plot.case_file_name = case_file_name;
    plot.contingency = o.contingency;
    plot.rank = rank + 1;
    plot.times = summary.times;
    if (o.result->stable) plot.critical = o.result->stable->duration.duration;
    if (o.result->unstable) {
      plot.unstable = o.result->unstable->duration.duration;
      // A trial whose state stopped being finite leaves unstable_separation unset, and RunOne then
      // checks the verdict alone.
      if (!o.result->unstable->non_finite) {
        plot.unstable_separation = o.result->unstable->largest_separation;
      }
    }
    plot.threshold_degrees = summary.threshold_degrees;
    return WriteContingencyCurves(outline, plot, read);
  }
  return {};
}

ScreeningRow ReadScreeningRow(const std::string& csv_text, const std::string& file_name,
                              std::size_t rank) {
  std::vector<std::string_view> lines;
  // A newline at the very end adds no extra line, while blank lines in between are kept so that
  // indices still match the file's line numbers. The views point into csv_text and are used within
  // this call.
  for (std::size_t at = 0; at < csv_text.size();) {
    std::size_t end = csv_text.find('\n', at);
    if (end == std::string::npos) end = csv_text.size();
    lines.push_back(std::string_view(csv_text).substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty()) throw IoFailure::AtLine(FileLabel(file_name), 1, "el archivo esta vacio");
  const std::vector<std::string> header = SplitCsvLine(lines[0]);
  // A column by its name, with or without the unit of seconds.
  auto column = [&](std::string_view name) -> std::size_t {
    for (std::size_t i = 0; i < header.size(); ++i) {
      // The name alone or followed by its unit ("stable_duration_s").
      if (header[i] == name || header[i].rfind(std::string(name) + "_", 0) == 0) return i;
    }
    throw IoFailure::AtLine(FileLabel(file_name), 1, "falta la columna " + std::string(name));
  };
  const std::size_t rank_at = column("rank"), bus_at = column("fault_bus"),
                    opened_at = column("opened"), stable_at = column("stable_duration"),
                    unstable_at = column("unstable_duration"),
                    separation_at = column("unstable_separation");
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string> f = SplitCsvLine(lines[n]);
    // Rows with a different number of fields than the header, blank lines included, are skipped
    // without an error. The rank is compared as text, so a cell holding 01 does not match rank 1.
    if (f.size() != header.size() || f[rank_at] != std::to_string(rank)) continue;
    ScreeningRow row;
    row.line = static_cast<long>(n + 1);
    row.fault_bus = f[bus_at];
    row.opened = f[opened_at];
    auto duration = [&](std::size_t at) -> std::optional<double> {
      // An empty cell means the screening had no such value and is not an error. Anything else
      // must be read by strtod to its last character and be finite and not negative: 0.2x, inf and
      // -1 are all refused.
      if (f[at].empty()) return std::nullopt;
      char* end = nullptr;
      const double value = std::strtod(f[at].c_str(), &end);
      if (end != f[at].c_str() + f[at].size() || !std::isfinite(value) || value < 0.0) {
        throw IoFailure::AtLine(FileLabel(file_name), row.line, "una duracion que no se lee",
                                f[at]);
      }
      return value;
    };
    row.critical = duration(stable_at);
    row.unstable = duration(unstable_at);
    row.unstable_separation = duration(separation_at);
    if (!row.critical && !row.unstable) {
      throw UsageError("la contingencia " + std::to_string(rank) + " de " + file_name +
                       " no tiene duraciones que dibujar (su busqueda no corrio)");
    }
    return row;
  }
  throw UsageError(file_name + " no tiene la contingencia " + std::to_string(rank) + " (tiene " +
                   std::to_string(lines.size() > 1 ? lines.size() - 1 : 0) + ")");
}

ContingencyPlot ContingencyOfScreening(const CaseOutline& outline, const std::string& csv_text,
                                       const std::string& file_name, std::size_t rank) {
  const ScreeningRow row = ReadScreeningRow(csv_text, file_name, rank);
  ContingencyPlot plot;
  plot.rank = rank;
  bool bus_found = false;
  // Names are compared without their padding, and the case's own Name is stored, so later steps
  // get it in the form the outline uses.
  for (const Name& bus : outline.buses) {
    if (bus.trimmed() == row.fault_bus) {
      plot.contingency.fault_bus = bus;
      bus_found = true;
    }
  }
  if (!bus_found) {
    throw IoFailure::AtLine(FileLabel(file_name), row.line, "el caso no tiene la barra",
                            row.fault_bus);
  }
  std::string_view opened = row.opened;
  // The text is cut at each "; ": "A-B; C-D" gives A-B and then C-D. Without a separator the rest
  // is the last label and the view becomes empty, which ends the loop; an empty cell opens
  // nothing.
  while (!opened.empty()) {
    const std::size_t end = opened.find("; ");
    const std::string_view label = opened.substr(0, end);
    bool link_found = false;
    // The label is compared with the one built for each link instead of being split at its hyphen,
    // so a bus name that contains a hyphen still matches.
    for (const CaseOutline::Link& link : outline.links) {
      if (LinkLabel({link.from, link.to}) == label) {
        plot.contingency.opened.push_back({link.from, link.to});
        link_found = true;
        break;
      }
    }
    if (!link_found) {
      throw IoFailure::AtLine(FileLabel(file_name), row.line, "el caso no tiene el enlace",
                              std::string(label));
    }
    opened = end == std::string_view::npos ? std::string_view() : opened.substr(end + 2);
  }
  // Worked out again from the network and the openings, since ScreeningRow does not carry it.
  plot.contingency.isolates = SplitsNetwork(outline, plot.contingency.opened);
  plot.critical = row.critical;
  plot.unstable = row.unstable;
  plot.unstable_separation = row.unstable_separation;
  return plot;
}

}  // namespace kirvo
