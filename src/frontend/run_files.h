// The eight files of a run, opened in their fixed order: case file, debug
// file, report, the five result files, all named from the case's folder
// ("" for the working folder).  The case file is opened for reading only,
// so a missing case stops the run before any other file is created; two
// outputs that are one regular file (a symbolic or a hard link between
// them) are refused before any output is opened, naming both, for the rows
// of both would go into it in turn; the debug file is locked against
// another run in the folder.  Used by the batch run and the dialogue
// (frontend/front_end.h) and by the Python package's runs with files.
#ifndef KIRVO_FRONTEND_RUN_FILES_H_
#define KIRVO_FRONTEND_RUN_FILES_H_

#include <memory>
#include <string>
#include <vector>

#include "casedata/case_fields.h"
#include "frontend/file_units.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo {

struct RunFiles {
  std::unique_ptr<InputFileUnit> case_file;
  std::unique_ptr<OutputFileUnit> debug;
  std::unique_ptr<OutputFileUnit> report;
  std::unique_ptr<OutputFileUnit> results[5];

  void Open(const FileNames& names, const std::string& folder = {});

  // The study's units: these files and the console.
  StudyUnits Units(RecordUnit& console, bool interactive, StepObserver* observer) const;

  // Flushes every open output, each even when another fails (so that every
  // other file keeps what was written); returns the failures in file order.
  std::vector<IoFailure> FlushAll();
};

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_RUN_FILES_H_
