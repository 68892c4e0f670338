#include "study/clearing_time.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "casedata/case_layout.h"
#include "events/event_words.h"
#include "network/admittance_matrix.h"
#include "recordio/record_format.h"
#include "study/run_study.h"
#include "study/study_units.h"
#include "study/swing_watch.h"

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

[[noreturn]] void Refuse(std::string reason) {
  throw StudyStopped{StudyStopped::Kind::kRefused, std::move(reason)};
}

// Runs a study of its own on text; returns it with its watch.
Study RunText(const FileNames& names, const std::string& text, StepObserver& watch) {
  Study study(names);
  TrialUnits trial("case file '" + std::string(names.case_file.trimmed()) + "'", text, &watch);
  RunStudy(study, trial.units);
  return study;
}

// Runs the case as written; a refusal names the case.
Study RunWritten(const FileNames& names, const std::string& text, SeparationWatch& watch) {
  try {
    return RunText(names, text, watch);
  } catch (const StudyStopped& stopped) {
    Refuse("el caso no puede simularse: " + stopped.reason);
  }
}

}  // namespace

CaseOutline OutlineCase(std::string case_text, const std::string& case_file_name) {
  FileNames names;
  names.case_file.Assign(case_file_name);
  SeparationWatch watch;
  const Study study = RunWritten(names, case_text, watch);
  const CaseData& data = *study.data;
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
  o.event_heading_line = LineOf(CaseSection::kEventHeading, 1, CountsOf(data)) - 1;
  o.text = std::move(case_text);
  return o;
}

ClearingTimeCase::ClearingTimeCase(std::string case_text, std::string case_file_name,
                                   const std::string& bus)
    : text_(std::move(case_text)), line_starts_(LineStarts(text_)) {
  names_.case_file.Assign(case_file_name);
  case_file_name_ = case_file_name;
  // The case as written: its schedule locates the events, and it is the
  // trial of its own clearing time.
  written_data_ = std::move(RunWritten(names_, text_, written_watch_).data);
  const CaseData& data = *written_data_;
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
    Refuse(bus.empty() ? "el caso no tiene ninguna falla trifasica (F3)"
                       : "el caso no tiene una falla trifasica en la barra " + bus);
  }
  if (fault + 1 > s.nestados) {
    Refuse("la falla del periodo " + std::to_string(fault) +
           " no tiene eventos de despeje despues de ella");
  }
  fault_bus_ = std::string(s.barra1[fault].trimmed());
  event_lines_.assign(1, 0);
  for (int k = 1; k <= s.nestados; ++k) {
    event_lines_.push_back(LineOf(CaseSection::kEvents, k, CountsOf(data)));
  }
  range_ = TrialDurations(s, fault);
  if (range_.durations.empty()) {
    Refuse("ningun tiempo de despeje deja un caso que pueda simularse" +
           (range_.narrowing.empty() ? std::string() : " (" + range_.narrowing + ")"));
  }
}

std::string ClearingTimeCase::TrialText(const TrialDuration& duration) const {
  std::string text = text_;
  FixedText<kEventTimeColumns> field;
  // From the last line back, so that the offsets of the earlier ones hold.
  for (int k = written_.nestados; k > range_.fault_period; --k) {
    WriteInternal(field.span(), kEventTimeFormat, {MovedEventTime(written_, k, duration.shift)});
    const std::size_t start = line_starts_[static_cast<std::size_t>(event_lines_[k] - 1)];
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    std::string record = text.substr(start, end - start);
    if (record.size() < kEventTimeColumns) record.resize(kEventTimeColumns, ' ');
    record.replace(0, kEventTimeColumns, field.view());
    text.replace(start, end - start, record);
  }
  return text;
}

ClearingTrial ClearingTimeCase::Run(const TrialDuration& duration, double threshold_degrees,
                                    StepObserver* also) {
  const std::string text = TrialText(duration);
  if (text == text_ && also == nullptr) {
    return Judge(*written_data_, written_watch_, duration, threshold_degrees);
  }
  SeparationWatch watch;
  std::unique_ptr<CaseData> trial;
  try {
    if (also != nullptr) {
      BothObservers both(watch, *also);
      trial = std::move(RunText(names_, text, both).data);
    } else {
      trial = std::move(RunText(names_, text, watch).data);
    }
  } catch (const StudyStopped& stopped) {
    Refuse("la corrida de prueba con la falla de " + std::to_string(duration.steps) +
           " pasos fue rechazada: " + stopped.reason);
  }
  return Judge(*trial, watch, duration, threshold_degrees);
}

ClearingTrial ClearingTimeCase::Judge(const CaseData& data, const SeparationWatch& watch,
                                      const TrialDuration& duration, double threshold_degrees) {
  const int f = range_.fault_period;
  const std::int32_t steps = data.schedule.axit[f] >= 1.0 ? data.schedule.maxit[f] : 0;
  if (steps != duration.steps) {
    Refuse("la corrida de prueba simulo " + std::to_string(steps) +
           " pasos de falla en lugar de " + std::to_string(duration.steps));
  }
  ClearingTrial t;
  t.duration = duration;
  t.largest_separation = watch.largest_separation();
  t.time_of_largest = watch.time_of_largest();
  t.leading_machine = std::string(data.node_name[watch.leading_machine()].trimmed());
  t.lagging_machine = std::string(data.node_name[watch.lagging_machine()].trimmed());
  if (watch.non_finite()) {
    t.non_finite = true;
    t.non_finite_machine = std::string(data.node_name[watch.non_finite_machine()].trimmed());
    t.non_finite_time = watch.non_finite_time();
  }
  t.stable = !t.non_finite && std::isfinite(t.largest_separation) &&
             t.largest_separation < threshold_degrees;
  return t;
}

ClearingSearchResult ClearingTimeCase::Search(const SearchSettings& settings,
                                              StepObserver* longest_watch) {
  const std::int32_t longest = range_.durations.back().steps;
  try {
    ClearingSearchResult r = SearchFaultDuration(range_, settings, [&](const TrialDuration& d) {
      StepObserver* also = nullptr;
      if (d.steps == longest && longest_watch != nullptr) {
        also = longest_watch;
        longest_watch = nullptr;  // one run only
      }
      return Run(d, settings.threshold_degrees, also);
    });
    r.fault_bus = fault_bus_;
    return r;
  } catch (const std::logic_error& failed) {
    Refuse(failed.what());
  }
}

}  // namespace kirvo
