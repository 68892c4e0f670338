/*
 * Opens the run's files from the given folder, writes the preamble ahead of the study's own
 * output, and runs the study.
 */
#include "python/file_run.h"

#include <vector>

#include "frontend/dialogue.h"
#include "frontend/run_files.h"
#include "recordio/io_failure.h"

namespace kirvo::python {

void RunWithFiles(Study& study, const std::string& folder, StepObserver& observer) {
  const FileNames& names = study.file_names();
  RunFiles files;
  NullUnit console;
  try {
    files.Open(names, folder);
    const StudyUnits units = files.Units(console, false, &observer);
    WriteReportPreamble(units, names);
    RunStudy(study, units);
  } catch (...) {
    // Failures of this flush are dropped, so the caller sees the exception that ended the run.
    files.FlushAll();
    throw;
  }
  if (std::vector<IoFailure> failed = files.FlushAll(); !failed.empty()) throw failed.front();
}

}  // namespace kirvo::python
