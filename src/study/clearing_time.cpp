#include "study/clearing_time.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "casedata/case_data.h"
#include "casedata/case_layout.h"
#include "events/event_words.h"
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

// Event times are written with four decimals, as the case file holds them.
double ToCaseTime(double time) { return std::round(time * 10000.0) / 10000.0; }

class TrialRunner {
 public:
  TrialRunner(const std::string& text, const std::string& case_file_name)
      : text_(text), lines_(LineStarts(text)) {
    names_.case_file.Assign(case_file_name);
  }

  // Runs the study on text as it stands; returns the watch of the run.
  SeparationWatch Run(const std::string& text) {
    Study study(names_);
    SeparationWatch watch;
    TrialUnits trial("case file '" + std::string(names_.case_file.trimmed()) + "'", text, &watch);
    try {
      RunStudy(study, trial.units);
    } catch (const StudyStopped& stopped) {
      throw StudyStopped{StudyStopped::Kind::kRefused,
                         "el caso no puede simularse: " + stopped.reason};
    }
    last_ = std::move(study.data);
    return watch;
  }

  const CaseData& last() const { return *last_; }

  // The text with the start times of the given event records replaced:
  // (line, new time) pairs, lines numbered from 1; each time is written in
  // the columns of the event record's start time, with its edit.
  std::string WithEventTimes(const std::vector<std::pair<long, double>>& times) const {
    std::string text = text_;
    FixedText<kEventTimeColumns> field;
    for (auto [line, time] : times) {
      WriteInternal(field.span(), kEventTimeFormat, {time});
      std::size_t start = lines_[static_cast<std::size_t>(line - 1)];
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

 private:
  const std::string& text_;
  std::vector<std::size_t> lines_;
  FileNames names_;
  std::unique_ptr<CaseData> last_;  // the case of the last trial that ran to its end
};

}  // namespace

ClearingSearchResult SearchCriticalClearingTime(const std::string& case_text,
                                                const std::string& case_file_name,
                                                const ClearingSearchOptions& options) {
  TrialRunner runner(case_text, case_file_name);
  runner.Run(case_text);  // the case as it stands: its schedule locates the events
  const CaseData& data = runner.last();
  const PeriodSchedule& s = data.schedule;

  int fault = 0;
  // The run checked every period's word: each is a recognised event.
  for (int k = 1; k <= s.nestados && fault == 0; ++k) {
    if (KindOfEvent(s.evento[k]) == PeriodKind::kFault &&
        (options.bus.empty() || s.barra1[k] == options.bus)) {
      fault = k;
    }
  }
  if (fault == 0) {
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       options.bus.empty()
                           ? "el caso no tiene ninguna falla trifasica (F3)"
                           : "el caso no tiene una falla trifasica en la barra " + options.bus};
  }
  if (fault + 1 > s.nestados) {
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       "la falla del periodo " + std::to_string(fault) +
                           " no tiene eventos de despeje despues de ella"};
  }
  // Every event after the fault moves with the clearing, so that a later
  // opening or reclosing keeps its delay from it; the end time stays.
  const double case_clearing = s.tinicio[fault + 1];
  std::vector<std::pair<long, double>> moved;
  for (int k = fault + 1; k <= s.nestados; ++k) {
    moved.emplace_back(LineOf(CaseSection::kEvents, k, CountsOf(data)), s.tinicio[k]);
  }
  const double end_time = s.tinicio[s.nestados + 1];

  ClearingSearchResult result;
  result.fault_bus = std::string(s.barra1[fault].trimmed());
  result.fault_time = s.tinicio[fault];
  // From clearing as the fault starts to the latest clearing that keeps
  // every moved event before the end of the simulation.
  double low = s.tinicio[fault];
  double high = case_clearing + (end_time - s.tinicio[s.nestados]);
  high = std::floor(high * 10000.0 - 1.0) / 10000.0;

  auto trial = [&](double time) {
    time = ToCaseTime(time);
    std::vector<std::pair<long, double>> times = moved;
    for (auto& entry : times) entry.second += time - case_clearing;
    SeparationWatch watch = runner.Run(runner.WithEventTimes(times));
    ClearingTrial t;
    t.clearing_time = time;
    const PeriodSchedule& ps = runner.last().schedule;
    // The simulated fault lasts the fault period's steps (none when the
    // period is shorter than one step).
    t.fault_duration = ps.axit[fault] >= 1.0 ? ps.maxit[fault] * ps.paso[fault] : 0.0;
    t.largest_separation = watch.largest_separation();
    t.time_of_largest = watch.time_of_largest();
    t.stable = std::isfinite(t.largest_separation) &&
               t.largest_separation < options.threshold_degrees;
    result.trials.push_back(t);
    return t;
  };

  ClearingTrial at_low = trial(low);
  ClearingTrial at_high = trial(high);
  if (!at_low.stable) {
    result.unstable = at_low;
    result.verdict = ClearingSearchResult::Verdict::kUnstableAtOnce;
    return result;
  }
  result.stable = at_low;
  if (at_high.stable) {
    result.stable = at_high;
    result.verdict = ClearingSearchResult::Verdict::kStableThroughout;
    return result;
  }
  result.unstable = at_high;
  while (result.unstable.clearing_time - result.stable.clearing_time > options.tolerance) {
    double mid = ToCaseTime(0.5 * (result.stable.clearing_time + result.unstable.clearing_time));
    if (mid <= result.stable.clearing_time || mid >= result.unstable.clearing_time) break;
    ClearingTrial t = trial(mid);
    (t.stable ? result.stable : result.unstable) = t;
  }
  return result;
}

}  // namespace kirvo
