#include "python/file_run.h"

#include <memory>
#include <optional>

#include "cli/case_path.h"
#include "frontend/dialogue.h"
#include "frontend/file_units.h"
#include "frontend/run_lock.h"
#include "recordio/io_failure.h"

namespace kirvo::python {

namespace {

struct FolderFiles {
  std::unique_ptr<InputFileUnit> case_file;
  std::unique_ptr<OutputFileUnit> debug;
  std::unique_ptr<OutputFileUnit> report;
  std::unique_ptr<OutputFileUnit> results[5];

  // Flushes every open output, each even when another fails; returns the
  // first failure.
  std::optional<IoFailure> FlushAll() {
    std::optional<IoFailure> first;
    auto flush = [&](OutputFileUnit* unit) {
      if (unit == nullptr) return;
      try {
        unit->Flush();
      } catch (const IoFailure& failure) {
        if (!first) first = failure;
      }
    };
    flush(debug.get());
    flush(report.get());
    for (auto& r : results) flush(r.get());
    return first;
  }
};

}  // namespace

void RunWithFiles(Study& study, const std::string& folder, StepObserver& observer) {
  const FileNames& names = study.data->file_names;
  auto in_folder = [&](std::string_view file) { return InCaseFolder(folder, file); };
  FolderFiles files;
  NullUnit console;
  try {
    files.case_file = std::make_unique<InputFileUnit>(
        "case file", in_folder(OpenedName(names.case_file)));
    const FileIdentity* read = &files.case_file->identity();
    files.debug = std::make_unique<OutputFileUnit>("debug file", in_folder(kDebugFileName), read);
    LockRunFiles(files.debug->descriptor(), files.debug->Describe());
    files.report = std::make_unique<OutputFileUnit>(
        "report file", in_folder(OpenedName(names.report)), read, Replacement::kNewFileWhenLarge);
    for (int i = 0; i < 5; ++i) {
      files.results[i] = std::make_unique<OutputFileUnit>(
          "result file", in_folder(OpenedName(names.results[i])), read,
          Replacement::kNewFileWhenLarge);
    }
    StudyUnits units;
    units.console = &console;
    units.case_file = files.case_file.get();
    units.debug = files.debug.get();
    units.report = files.report.get();
    for (int i = 0; i < 5; ++i) units.results[i] = files.results[i].get();
    units.interactive = false;
    units.observer = &observer;
    WriteReportPreamble(units, names);
    RunStudy(study, units);
  } catch (...) {
    files.FlushAll();
    throw;
  }
  if (std::optional<IoFailure> failed = files.FlushAll()) throw *failed;
}

}  // namespace kirvo::python
