#include "study/result_recorder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "casedata/event_word_table.h"
#include "simulation/result_files.h"
#include "simulation/sample_schedule.h"

namespace kirvo {

void ResultRecorder::Start(const CaseData& data) {
  started_ = true;
  result_.case_file = std::string(data.file_names.case_file.trimmed());
  const std::size_t machines = static_cast<std::size_t>(std::max(data.ng, 0));
  result_.machine_names.clear();
  for (std::size_t i = 1; i <= machines; ++i) {
    result_.machine_names.emplace_back(data.node_name[i].trimmed());
  }
  const PeriodSchedule& schedule = data.schedule;
  const int periods = std::clamp<int>(schedule.nestados, 0, kCaseFileLimits.event_records - 1);
  std::size_t rows = 0;
  for (int k = 1; k <= periods; ++k) rows += static_cast<std::size_t>(ResultRowCount(schedule, k));
  result_.Reserve(machines, rows);
  SetClockOf(schedule, clock_);
  period_end_.assign(static_cast<std::size_t>(periods) + 2, 0.0);
  period_stepped_.assign(static_cast<std::size_t>(periods) + 2, false);
}

void ResultRecorder::AfterStep(const CaseData& data, int period, int step) {
  watch_.AfterStep(data, period, step);
  if (!started_) Start(data);
  const std::size_t k = static_cast<std::size_t>(period);
  const double t = k >= 1 && k <= clock_.periods() ? clock_.Time(k - 1, step) : data.t;
  if (k < period_end_.size()) {
    period_end_[k] = t;
    period_stepped_[k] = true;
  }
  if (!WroteResultRows(data.schedule, period)) return;
  result_.times.push_back(t);
  // One loop per quantity, as the rows are written (WriteResultSamples).
  auto& values = result_.values;
  const std::size_t machines = result_.machine_count();
  for (std::size_t m = 0; m < machines; ++m) {
    const MachineState& state = data.machine[m + 1];
    values[static_cast<int>(ResultFile::kAngle)][m].push_back(DeltaInDegrees(state.delta));
    values[static_cast<int>(ResultFile::kSpeed)][m].push_back(state.omega);
    values[static_cast<int>(ResultFile::kAcceleration)][m].push_back(state.alfa);
    values[static_cast<int>(ResultFile::kElectricalPower)][m].push_back(
        static_cast<double>(state.pelec));
    values[static_cast<int>(ResultFile::kAcceleratingPower)][m].push_back(state.pacel);
  }
}

RunResult ResultRecorder::TakeResult(const CaseData& data) {
  if (!started_) Start(data);
  const PeriodSchedule& schedule = data.schedule;
  // The clock starts at -PASO(1); each period that takes steps leaves it
  // where its last step did.  The closing record is the entry after the
  // last period.
  const int records = static_cast<int>(period_end_.size()) - 1;
  double clock = -schedule.paso[1];
  result_.periods.clear();
  for (int k = 1; k <= records; ++k) {
    const std::string_view code = EventCodeOf(schedule.evento[k].view());
    if (code.empty()) break;  // the run stopped at this record
    result_.periods.push_back({.event = std::string(code),
                               .start = std::max(clock, 0.0),
                               .bus1 = std::string(schedule.barra1[k].trimmed()),
                               .bus2 = std::string(schedule.barra2[k].trimmed())});
    if (period_stepped_[static_cast<std::size_t>(k)]) clock = period_end_[static_cast<std::size_t>(k)];
  }
  result_.verdict = watch_.verdict();
  return std::move(result_);
}

}  // namespace kirvo
