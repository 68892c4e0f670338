/*
 * Decides from two counters per period whether a step's rows are due, then writes them or queues
 * them for the writer threads. A counter is compared with its interval by equality, so each
 * advance needs its own test: a counter that passes its interval is not due again.
 */
#include "simulation/sample_schedule.h"

#include "simulation/sample_writers.h"

namespace kirvo {

void StartSampleSchedule(PeriodSchedule& schedule, int k) {
  schedule.report_counter[k] = schedule.nimpre[k] - 1;
  schedule.file_counter[k] = schedule.nvuelco[k] - 1;
}

void AdvanceSampleSchedule(PeriodSchedule& schedule, int k) {
  schedule.report_counter[k] = schedule.report_counter[k] + 1;
  schedule.file_counter[k] = schedule.file_counter[k] + 1;
}

long ResultRowCount(const PeriodSchedule& schedule, int k) {
  // The negated comparison also makes a NaN quotient count as no step.
  if (!(schedule.axit[k] >= 1.0) || schedule.maxit[k] < 1) return 0;
  const long steps = schedule.maxit[k];
  const long interval = schedule.nvuelco[k];
  // With 10 steps and interval 4 this is 1 + 9 / 4 = 3 rows, at steps 1, 5 and 9.
  return interval > 0 ? 1 + (steps - 1) / interval : 1;
}

void TestSampleSchedule(CaseData& data, const StudyUnits& units, int k,
                        const ResultRowFormats& formats, SampleWriters* writers) {
  PeriodSchedule& schedule = data.schedule;
  if (writers != nullptr) {
    // Both flags are taken first so that one Push carries the sample for both outputs; the
    // counters are reset here, without waiting for the rows to be written.
    const bool report = schedule.report_counter[k] == schedule.nimpre[k];
    const bool files = schedule.file_counter[k] == schedule.nvuelco[k];
    if (report) schedule.report_counter[k] = 0;
    if (files) schedule.file_counter[k] = 0;
    if (report || files) writers->Push(data, report, files);
    return;
  }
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
