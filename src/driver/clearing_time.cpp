#include "driver/clearing_time.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "casedata/study_units.h"
#include "driver/run_study.h"
#include "driver/swing_watch.h"
#include "events/event_words.h"
#include "network/admittance_matrix.h"
#include "recordio/record_format.h"

namespace kirvo {
namespace {

// Offsets of the lines of a case text (0-based line number -> first byte).
std::vector<std::size_t> LineStarts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
  }
  return starts;
}

// Runs the study on text; returns the watch of the run and leaves the case
// record of the run in data.
SeparationWatch RunText(CaseData& data, const FileNames& names, const std::string& text) {
  ResetCaseData(data);
  data.file_names = names;
  SeparationWatch watch;
  TrialUnits trial("case file '" + std::string(names.case_file.trimmed()) + "'", text, &watch);
  RunStudy(data, trial.units);
  return watch;
}

CaseData& TrialCase() {
  static CaseData data;
  return data;
}

// The line of the event section's heading: after the two titles, the free
// line, the sizes, and each section with the free line before it.
int EventHeadingLine(const CaseData& data) {
  return 5 + data.nb + 1 + data.nl + 1 + data.ntr + 1 + data.ng;
}

}  // namespace

CaseOutline OutlineCase(std::string case_text, const std::string& case_file_name) {
  FileNames names;
  names.case_file.Assign(case_file_name);
  CaseData& data = TrialCase();
  try {
    RunText(data, names, case_text);
  } catch (const StudyStopped& stopped) {
    throw std::invalid_argument("el caso no puede simularse: " + stopped.reason);
  }
  CaseOutline o;
  o.nodes = data.nt();
  for (int b = 1; b <= data.nb; ++b) o.buses.push_back(data.node_name[data.ng + b]);
  for (int l = 1; l <= data.nl + data.ntr; ++l) {
    CaseOutline::Link link;
    link.from = data.links[l].from_name;
    link.to = data.links[l].to_name;
    link.from_node = FindBusNode(data, link.from.view());
    link.to_node = FindBusNode(data, link.to.view());
    o.links.push_back(link);
  }
  // A machine is tied to the bus its reactance is stamped to.
  for (int g = 1; g <= data.ng; ++g) {
    for (int n = data.ng + 1; n <= data.nt(); ++n) {
      const ComplexD& y = data.ybus(g, n);
      if (y.re != 0.0 || y.im != 0.0) o.machine_ties.emplace_back(g, n);
    }
  }
  o.schedule = data.schedule;
  o.event_heading_line = EventHeadingLine(data);
  o.text = std::move(case_text);
  return o;
}

ClearingTimeCase::ClearingTimeCase(std::string case_text, std::string case_file_name,
                                   const std::string& bus)
    : text_(std::move(case_text)), line_starts_(LineStarts(text_)) {
  names_.case_file.Assign(case_file_name);
  CaseData& data = TrialCase();
  try {
    RunText(data, names_, text_);  // the case as written: its schedule locates the events
  } catch (const StudyStopped& stopped) {
    throw std::invalid_argument("el caso no puede simularse: " + stopped.reason);
  }
  written_ = data.schedule;
  const PeriodSchedule& s = written_;
  int fault = 0;
  // The run checked every period's word: each is a recognised event.
  for (int k = 1; k <= s.nestados && fault == 0; ++k) {
    if (KindOfEvent(s.evento[k]) == PeriodKind::kFault && (bus.empty() || s.barra1[k] == bus)) {
      fault = k;
    }
  }
  if (fault == 0) {
    throw std::invalid_argument(bus.empty() ? "el caso no tiene ninguna falla trifasica (F3)"
                                            : "el caso no tiene una falla trifasica en la barra " +
                                                  bus);
  }
  if (fault + 1 > s.nestados) {
    throw std::invalid_argument("la falla del periodo " + std::to_string(fault) +
                                " no tiene eventos de despeje despues de ella");
  }
  fault_bus_ = std::string(s.barra1[fault].trimmed());
  // The event records start after the heading line that follows the last
  // generator record.
  const int first_event_line = EventHeadingLine(data) + 1;
  event_lines_.assign(1, 0);
  for (int k = 1; k <= s.nestados; ++k) event_lines_.push_back(first_event_line + k - 1);
  range_ = TrialDurations(s, fault);
  if (range_.durations.empty()) {
    throw std::invalid_argument(
        "ningun tiempo de despeje deja un caso que pueda simularse" +
        (range_.narrowing.empty() ? std::string() : " (" + range_.narrowing + ")"));
  }
}

ClearingTrial ClearingTimeCase::Run(const TrialDuration& duration, double threshold_degrees) {
  std::string text = text_;
  FixedText<8> field;
  // From the last line back, so that the offsets of the earlier ones hold.
  for (int k = written_.nestados; k > range_.fault_period; --k) {
    WriteInternal(field.span(), "(F8.4)", {MovedEventTime(written_, k, duration.shift)});
    const std::size_t start = line_starts_[event_lines_[k]];
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    std::string record = text.substr(start, end - start);
    if (record.size() < 8) record.resize(8, ' ');
    record.replace(0, 8, field.view());
    text.replace(start, end - start, record);
  }
  CaseData& data = TrialCase();
  SeparationWatch watch;
  try {
    watch = RunText(data, names_, text);
  } catch (const StudyStopped& stopped) {
    throw std::runtime_error("la corrida de prueba con la falla de " +
                             std::to_string(duration.duration) + " s fue rechazada: " +
                             stopped.reason);
  }
  const int f = range_.fault_period;
  const std::int32_t steps = data.schedule.axit[f] >= 1.0 ? data.schedule.maxit[f] : 0;
  if (steps != duration.steps) {
    throw std::runtime_error("la corrida de prueba simulo " + std::to_string(steps) +
                             " pasos de falla en lugar de " + std::to_string(duration.steps));
  }
  ClearingTrial t;
  t.duration = duration;
  t.largest_separation = watch.largest_separation();
  t.time_of_largest = watch.time_of_largest();
  t.leading_machine = std::string(data.node_name[watch.leading_machine()].trimmed());
  t.lagging_machine = std::string(data.node_name[watch.lagging_machine()].trimmed());
  t.stable = std::isfinite(t.largest_separation) && t.largest_separation < threshold_degrees;
  return t;
}

ClearingSearchResult ClearingTimeCase::Search(const SearchSettings& settings) {
  ClearingSearchResult r = SearchFaultDuration(
      range_, settings,
      [&](const TrialDuration& d) { return Run(d, settings.threshold_degrees); });
  r.fault_bus = fault_bus_;
  return r;
}

}  // namespace kirvo
