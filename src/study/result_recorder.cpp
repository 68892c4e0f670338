/*
 * Turns the steps of a run into a RunResult. The first step sizes the storage; each step then
 * feeds the separation watch and notes its period's clock, and those that write result rows also
 * add a sample. TakeResult pairs the noted clocks with the event records to place the periods, so
 * it must come last.
 */
#include "study/result_recorder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "casedata/event_word_table.h"
#include "units/result_layout.h"

namespace kirvo {

void ResultRecorder::Start(const RunView& run) {
  started_ = true;
  result_.case_file = std::string(run.file_names->case_file.trimmed());
  const std::size_t machines = static_cast<std::size_t>(run.machines);
  result_.machine_names.clear();
  for (std::size_t i = 0; i < machines; ++i) {
    result_.machine_names.emplace_back(run.machine_names[i].trimmed());
  }
  // One record is kept back for the closing event, which TakeResult reads at periods + 1.
  const int periods = std::clamp<int>(run.periods, 0, kCaseFileLimits.event_records - 1);
  result_.Reserve(machines, static_cast<std::size_t>(run.result_rows));
  SetClockOf(run, clock_);
  // Indexed from 1, with a slot for the closing record: 5 periods give 7 entries, entry 0 standing
  // for no period.
  period_end_.assign(static_cast<std::size_t>(periods) + 2, 0.0);
  period_stepped_.assign(static_cast<std::size_t>(periods) + 2, false);
}

void ResultRecorder::AfterStep(const RunView& run, int period, int step) {
  watch_.AfterStep(run, period, step);
  if (!started_) Start(run);
  const std::size_t k = static_cast<std::size_t>(period);
  const double t = k >= 1 && k <= clock_.periods() ? clock_.Time(k - 1, step) : run.time();
  // Noted before the return below, since a period's last step counts for TakeResult even when it
  // writes no row.
  if (k < period_end_.size()) {
    period_end_[k] = t;
    period_stepped_[k] = true;
  }
  if (!run.WroteResultRows(period)) return;
  result_.times.push_back(t);
  // One loop per quantity, as the rows are written (WriteResultSamples).
  auto& values = result_.values;
  const std::size_t machines = result_.machine_count();
  for (std::size_t m = 0; m < machines; ++m) {
    values[static_cast<int>(ResultFile::kAngle)][m].push_back(DeltaInDegrees(run.angle[m]));
    values[static_cast<int>(ResultFile::kSpeed)][m].push_back(run.speed[m]);
    values[static_cast<int>(ResultFile::kAcceleration)][m].push_back(run.acceleration[m]);
    values[static_cast<int>(ResultFile::kElectricalPower)][m].push_back(
        static_cast<double>(run.electrical_power[m]));
    values[static_cast<int>(ResultFile::kAcceleratingPower)][m].push_back(
        run.accelerating_power[m]);
  }
}

RunResult ResultRecorder::TakeResult(const RunView& run) {
  // A run that stopped before its first step still gets its names and periods.
  if (!started_) Start(run);
  // The clock starts at -PASO(1); each period that takes steps leaves it
  // where its last step did.  The closing record is the entry after the
  // last period.
  const int records = static_cast<int>(period_end_.size()) - 1;
  double clock = -run.step_length[1];
  result_.periods.clear();
  for (int k = 1; k <= records; ++k) {
    const std::string_view code = EventCodeOf(run.event[k].view());
    if (code.empty()) break;  // the run stopped at this record
    // With a first step of 0.01 s the clock begins at -0.01, so the first period is placed at 0.
    result_.periods.push_back({.event = std::string(code),
                               .start = std::max(clock, 0.0),
                               .bus1 = std::string(run.bus1[k].trimmed()),
                               .bus2 = std::string(run.bus2[k].trimmed())});
    // A period without steps leaves the clock alone, and the next one gets the same start.
    if (period_stepped_[static_cast<std::size_t>(k)]) clock = period_end_[static_cast<std::size_t>(k)];
  }
  result_.verdict = watch_.verdict();
  return std::move(result_);
}

}  // namespace kirvo
