#include "simulation/sample_schedule.h"

namespace kirvo {

void StartSampleSchedule(PeriodSchedule& schedule, int k) {
  schedule.report_counter[k] = schedule.nimpre[k] - 1;
  schedule.file_counter[k] = schedule.nvuelco[k] - 1;
}

void AdvanceSampleSchedule(PeriodSchedule& schedule, int k) {
  schedule.report_counter[k] = schedule.report_counter[k] + 1;
  schedule.file_counter[k] = schedule.file_counter[k] + 1;
}

void TestSampleSchedule(CaseData& data, const StudyUnits& units, int k,
                        const ResultRowFormats& formats) {
  PeriodSchedule& schedule = data.schedule;
  if (schedule.report_counter[k] == schedule.nimpre[k]) {
    schedule.report_counter[k] = 0;
    WriteReportSample(*units.report, *formats.report_data, data);
  }
  if (schedule.file_counter[k] == schedule.nvuelco[k]) {
    schedule.file_counter[k] = 0;
    WriteResultSamples(units, *formats.file_data, data);
  }
}

}  // namespace kirvo
