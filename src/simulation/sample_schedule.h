// The sample schedule of a period: after which integration steps a row goes
// to the report table and a row to each of the five result files.
//
// Each output has its interval N (NIMPRE for the report, NVUELCO for the
// result files, from the period's event record) and a step counter:
//   start    counter := N - 1            (when the period begins)
//   advance  counter := counter + 1      (at the start of every step)
//   test     counter = N ?  counter := 0, write the row   (end of the step)
// so step 1 of every period is written, then steps 1 + N, 1 + 2N, ...; a
// negative interval is met once, at step 1, and never again.  The report
// test comes before the result-file test.
//
// Every interval writes step 1, and a due counter is set back to 0; one
// that is not due has been advanced at least once since, so it is at least
// 1.  After the test the file counter is therefore 0 exactly when the step
// wrote its result-file rows: that is how a step observer tells the steps
// that did (RunView::WroteResultRows).
#ifndef KIRVO_SIMULATION_SAMPLE_SCHEDULE_H_
#define KIRVO_SIMULATION_SAMPLE_SCHEDULE_H_

#include "casedata/case_data.h"
#include "simulation/result_files.h"
#include "units/study_units.h"

namespace kirvo {

void StartSampleSchedule(PeriodSchedule& schedule, int k);
void AdvanceSampleSchedule(PeriodSchedule& schedule, int k);

// Writes the report row and/or the result-file rows of the step just
// completed (time data.t, the machine state) when their counters are due;
// with writers, hands them the sample instead.
void TestSampleSchedule(CaseData& data, const StudyUnits& units, int k,
                        const ResultRowFormats& formats, SampleWriters* writers = nullptr);

// The result-file rows period k writes: 1 + (MAXIT(k) - 1) / NVUELCO(k)
// rows (one with a negative NVUELCO), none when the period takes no step
// (AXIT(k) below 1, or MAXIT(k) below 1).
long ResultRowCount(const PeriodSchedule& schedule, int k);

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_SAMPLE_SCHEDULE_H_
