/*
 * Finds how long a fault of one case may last before its machines lose step. The constructor runs
 * the case as written, picks the fault by event word and bus, and derives the durations worth
 * trying; Search then hands those to the search routine, which calls Run for each duration it
 * wants. Run rewrites only the event times, simulates in memory with its own watch, and Judge
 * turns the watch's largest angle separation into a verdict. The constructor's run and watch are
 * kept, so a trial that moves nothing costs no simulation. Refusals leave as StudyStopped with a
 * Spanish message.
 */
#include "study/clearing_time.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "casedata/bus_word.h"
#include "casedata/case_layout.h"
#include "casedata/case_reader.h"
#include "casedata/case_writer.h"
#include "casedata/event_word_table.h"
#include "study/case_run.h"
#include "study/run_study.h"
#include "study/swing_watch.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// Being noreturn lets callers end a catch block with it and still have no return statement after.
[[noreturn]] void Refuse(std::string reason) {
  throw StudyStopped{StudyStopped::Kind::kRefused, std::move(reason)};
}

// Runs the case as written; a refusal names the case.
Study RunWritten(const FileNames& names, std::string text, SeparationWatch& watch,
                 StepObserver* also = nullptr) {
  Study study(names);
  try {
    if (also != nullptr) {
      BothObservers both(watch, *also);
      RunCaseInMemory(study, std::move(text), &both);
    } else {
      RunCaseInMemory(study, std::move(text), &watch);
    }
  } catch (const StudyStopped& stopped) {
    Refuse("el caso no puede simularse: " + stopped.reason);
  }
  return study;
}

}  // namespace

CaseDescription ReadStudiedCase(std::string case_text, const std::string& case_file_name) {
  // The study is built only to learn the unit name that the reader gives to this text.
  const Study named = StudyOfCase(case_file_name);
  try {
    return ReadCaseFromText(std::move(case_text), MemoryCaseUnitName(named));
  } catch (const StudyStopped& stopped) {
    Refuse("el caso no puede simularse: " + stopped.reason);
  }
}

CaseOutline OutlineCase(CaseDescription c, const std::string& case_file_name) {
  FileNames names;
  names.case_file.Assign(case_file_name);
  SeparationWatch watch;
  // The text is written from c here, so c can be moved into the outline only after this run.
  const Study study = RunWritten(names, WriteCaseText(c), watch);
  CaseOutline o;
  // Assigns the base part alone; description is filled by the next statement.
  static_cast<NetworkOutline&>(o) = study.outline();
  o.description = std::move(c);
  return o;
}

// network_text_ is initialised from description_, not from the moved-from parameter, which relies
// on description_ being declared first. every_run_ and names_ are set before the first run because
// that run uses both.
ClearingTimeCase::ClearingTimeCase(CaseDescription c, std::string case_file_name,
                                   const std::string& bus, StepObserver* every_run)
    : description_(std::move(c)), network_text_(WriteNetworkText(description_)) {
  every_run_ = every_run;
  names_.case_file.Assign(case_file_name);
  case_file_name_ = case_file_name;
  // The case as written is the trial of its own clearing time.
  written_.emplace(
      RunWritten(names_, network_text_ + WriteEventText(description_, description_.events),
                 written_watch_, every_run_));
  const std::vector<CaseEvent>& events = description_.events;
  const int periods = static_cast<int>(events.size()) - 1;
  int fault = 0;
  // The bus by its name or by its number among the bus records.
  const std::string named = bus.empty() ? std::string() : BusNamedBy(description_, bus);
  // When the lookup finds nothing, the text as given is compared instead, so an unknown bus
  // matches no fault and is refused by its own words.
  const std::string& wanted = named.empty() ? bus : named;
  // The run checked every period's word: each is a recognised event.
  for (int k = 1; k <= periods && fault == 0; ++k) {
    // Periods count from 1 and events from 0: period k starts at event k - 1. A fault of 0 means
    // none found, and the loop stops at the first match.
    const CaseEvent& e = events[static_cast<std::size_t>(k - 1)];
    if (EventCodeOf(e.word) == "F3" && (bus.empty() || TextEquals(e.bus1, wanted))) fault = k;
  }
  if (fault == 0) {
    Refuse(bus.empty() ? "el caso no tiene ninguna falla trifasica (F3)"
                       : "el caso no tiene una falla trifasica en la barra " + bus);
  }
  // The last event opens no period. With CN, F3, EF, FS there are 3 periods and the fault is
  // period 2, so period 3 can clear it; with CN, F3, FS the fault is period 2 of 2 and is refused.
  if (fault + 1 > periods) {
    Refuse("la falla del periodo " + std::to_string(fault) +
           " no tiene eventos de despeje despues de ella");
  }
  fault_bus_ = events[static_cast<std::size_t>(fault - 1)].bus1;
  range_ = TrialDurations(EventTimes(description_.events), fault);
  if (range_.durations.empty()) {
    Refuse("ningun tiempo de despeje deja un caso que pueda simularse" +
           (range_.narrowing.empty() ? std::string() : " (" + range_.narrowing + ")"));
  }
}

std::vector<CaseEvent> ClearingTimeCase::TrialEvents(const TrialDuration& duration) const {
  std::vector<CaseEvent> events = description_.events;
  const EventTimes written(description_.events);
  // The fault and everything before it keep their times. Each new time is computed from the
  // written times, not from the copy being changed, so shifts do not add up along the loop.
  for (int k = range_.fault_period + 1; k <= written.periods(); ++k) {
    events[static_cast<std::size_t>(k - 1)].start =
        AsWrittenWith(MovedEventTime(written, k, duration.shift), kEventTimeFormat, 4);
  }
  return events;
}

CaseDescription ClearingTimeCase::TrialCase(const TrialDuration& duration) const {
  CaseDescription trial = description_;
  trial.events = TrialEvents(duration);
  return trial;
}

bool ClearingTimeCase::MovesNothing(const std::vector<CaseEvent>& trial) const {
  for (std::size_t k = 0; k < trial.size(); ++k) {
    // An exact comparison: any difference in a start time makes the trial run anew.
    if (trial[k].start != description_.events[k].start) return false;
  }
  return true;
}

ClearingTrial ClearingTimeCase::Run(const TrialDuration& duration, double threshold_degrees,
                                    StepObserver* also) {
  const std::vector<CaseEvent> events = TrialEvents(duration);
  // A finished run cannot replay its steps, so an extra observer forces a new simulation even when
  // no event moves.
  if (MovesNothing(events) && also == nullptr) {
    return Judge(written_->view(), written_watch_, duration, threshold_degrees);
  }
  SeparationWatch watch;
  Study trial(names_);
  std::string text = network_text_ + WriteEventText(description_, events);
  try {
    // The trial's own watch takes part in all three branches, since Judge reads it afterwards; the
    // branches differ only in which optional observers are chained behind it.
    if (also != nullptr && every_run_ != nullptr) {
      BothObservers extra(*also, *every_run_);
      BothObservers both(watch, extra);
      RunCaseInMemory(trial, std::move(text), &both);
    } else if (also != nullptr || every_run_ != nullptr) {
      BothObservers both(watch, also != nullptr ? *also : *every_run_);
      RunCaseInMemory(trial, std::move(text), &both);
    } else {
      RunCaseInMemory(trial, std::move(text), &watch);
    }
  } catch (const StudyStopped& stopped) {
    Refuse("la corrida de prueba con la falla de " + std::to_string(duration.steps) +
           " pasos fue rechazada: " + stopped.reason);
  }
  return Judge(trial.view(), watch, duration, threshold_degrees);
}

ClearingTrial ClearingTimeCase::Judge(const RunView& run, const SeparationWatch& watch,
                                      const TrialDuration& duration, double threshold_degrees) {
  // Checks the simulated fault against the plan before judging: if 12 steps were asked and 11 ran,
  // the verdict would be filed under the wrong duration.
  const std::int32_t steps = run.StepsTaken(range_.fault_period);
  if (steps != duration.steps) {
    Refuse("la corrida de prueba simulo " + std::to_string(steps) +
           " pasos de falla en lugar de " + std::to_string(duration.steps));
  }
  ClearingTrial t;
  t.duration = duration;
  t.largest_separation = watch.largest_separation();
  t.time_of_largest = watch.time_of_largest();
  // The watch numbers machines from 1, the view from 0.
  auto name = [&run](int machine) { return std::string(run.machine_names[machine - 1].trimmed()); };
  t.leading_machine = name(watch.leading_machine());
  t.lagging_machine = name(watch.lagging_machine());
  if (watch.non_finite()) {
    t.non_finite = true;
    t.non_finite_machine = name(watch.non_finite_machine());
    t.non_finite_time = watch.non_finite_time();
  }
  // The comparison is strict: with a threshold of 180, a separation of 179.9 is stable and 180.0
  // is not. A non-finite state or separation is unstable whatever the threshold.
  t.stable = !t.non_finite && std::isfinite(t.largest_separation) &&
             t.largest_separation < threshold_degrees;
  return t;
}

ClearingSearchResult ClearingTimeCase::Search(const SearchSettings& settings,
                                              StepObserver* longest_watch) {
  // The constructor refuses an empty range, so back() has an element here.
  const std::int32_t longest = range_.durations.back().steps;
  try {
    ClearingSearchResult r = SearchFaultDuration(range_, settings, [&](const TrialDuration& d) {
      StepObserver* also = nullptr;
      // longest_watch is captured by reference, so clearing it here also stops a later trial of
      // the same duration from being observed twice.
      if (d.steps == longest && longest_watch != nullptr) {
        also = longest_watch;
        longest_watch = nullptr;  // one run only
      }
      return Run(d, settings.threshold_degrees, also);
    });
    r.fault_bus = fault_bus_;
    return r;
  } catch (const std::logic_error& failed) {
    // A logic_error from the search becomes a refusal carrying the same text, so callers handle
    // one kind of failure.
    Refuse(failed.what());
  }
}

}  // namespace kirvo
