// The simulation's results on their way out: the five result files (one time
// series per quantity, one column per machine, for plotting) and the result
// table of every period in the report.
//
// The row layouts are format texts built at run time from the machine count
// NG by writing the count into a 50-character text (for NG = 3):
//   file header   (2X,'tiempo',3(4X,A8))       names of machines 1 .. NG
//   report names  ('  tiempo  ',15(A8))        each name five times
//   report labels (7X, 3A40)                   the label text once per machine
//   report data   (2X,F6.3,15(F8.3))           t, then DELTA in degrees, OMEGA,
//                                              ALFA, PACEL, PELEC per machine
//   file data     (2X,F6.3,3(2X,F9.3))         t, then one quantity per machine
// The file data text replaces the file header text once the headers are
// written.  A one-digit count of 10 is written as "*", which makes the group
// an unlimited one, so ten machines still give ten columns.
//
// The five files, in the order they are headed and written: _d DELTA in
// degrees (DELTA 180 / pi, single-precision pi), _w OMEGA, _a ALFA,
// _E PELEC (single precision), _P PACEL.
#ifndef KIRVO_SIMULATION_RESULT_FILES_H_
#define KIRVO_SIMULATION_RESULT_FILES_H_

#include "casedata/case_data.h"
#include "casedata/run_view.h"  // DeltaInDegrees
#include "recordio/record_format.h"
#include "units/study_units.h"

namespace kirvo {

// The run-time built texts of the result rows.
struct ResultFormats {
  FixedText<50> file;  // the file header, later replaced by the file data text
  FixedText<50> report_names;
  FixedText<50> report_labels;
  FixedText<50> report_data;
};

class SampleWriters;

// The two row formats of the integration, compiled once per run from the
// texts that BuildResultFormats left in a ResultFormats, the threads that
// may write the rows of a long period (simulation/sample_writers.h), and
// the view of the run that the step observer reads (made once per run; a
// period run without one makes its own).
struct ResultRowFormats {
  const Format* report_data = nullptr;
  const Format* file_data = nullptr;
  SampleWriters* writers = nullptr;
  const RunView* view = nullptr;
};

// Writes lines 1 and 2 of each result file.
void WriteResultHeaders(const CaseData& data, const StudyUnits& units);

// Builds the file-header text (step 1).
void BuildResultFileHeaderFormat(ResultFormats& formats, int ng);
// Builds the report names, labels and data texts and replaces the file
// header text by the file data text (steps 2 to 5).
void BuildResultFormats(ResultFormats& formats, int ng);

ResultRowFormats CompileResultRowFormats(const ResultFormats& formats);

// The period's table heading in the report: the dump line, the names line,
// the labels line, with the texts BuildResultFormats built.
void WriteDumpHeading(RecordUnit& report, const CaseData& data, const ResultFormats& formats);

// One row of the report table at time data.t.
void WriteReportSample(RecordUnit& report, const Format& report_data, const CaseData& data);

// One row in each of the five result files at time data.t.
void WriteResultSamples(const StudyUnits& units, const Format& file_data, const CaseData& data);


}  // namespace kirvo

#endif  // KIRVO_SIMULATION_RESULT_FILES_H_
