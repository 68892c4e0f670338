#include "driver/front_end.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "casedata/case_data.h"
#include "driver/dialogue.h"
#include "driver/file_units.h"
#include "driver/run_study.h"
#include "recordio/io_failure.h"

namespace kirvo {
namespace {

void PrintDiagnostic(const IoFailure& failure) {
  std::string text = failure.Diagnostic();
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// The eight files of a run, opened in their fixed order: case file, debug
// file, report, the five result files.  The case file is opened for reading
// only, so a missing case stops the run before any other file is created.
struct FileSet {
  std::unique_ptr<InputFileUnit> case_file;
  std::unique_ptr<OutputFileUnit> debug;
  std::unique_ptr<OutputFileUnit> report;
  std::unique_ptr<OutputFileUnit> results[5];

  void Open(const FileNames& names) {
    case_file = std::make_unique<InputFileUnit>("case file", OpenedName(names.case_file));
    debug = std::make_unique<OutputFileUnit>("debug file", std::string(kDebugFileName));
    report = std::make_unique<OutputFileUnit>("report file", OpenedName(names.report));
    for (int i = 0; i < 5; ++i) {
      results[i] = std::make_unique<OutputFileUnit>("result file", OpenedName(names.results[i]));
    }
  }

  // Flushes every open output; reports the first failure and keeps going so
  // that every other file keeps what was written.
  bool FlushAll() {
    bool ok = true;
    auto flush = [&](RecordUnit* unit) {
      if (unit == nullptr) return;
      try {
        unit->Flush();
      } catch (const IoFailure& failure) {
        if (ok) PrintDiagnostic(failure);
        ok = false;
      }
    };
    flush(debug.get());
    flush(report.get());
    for (auto& r : results) flush(r.get());
    return ok;
  }
};

// One run from the case name to the exit status.
ExitStatus RunOnUnits(ConsoleUnit& console, const CaseName& name, bool interactive) {
  static CaseData data;  // one per run, never copied
  ResetCaseData(data);
  FileSet files;
  ExitStatus status = kExitNormal;
  try {
    data.file_names = FormFileNames(name);
    files.Open(data.file_names);
    StudyUnits units;
    units.console = &console;
    units.case_file = files.case_file.get();
    units.debug = files.debug.get();
    units.report = files.report.get();
    for (int i = 0; i < 5; ++i) units.results[i] = files.results[i].get();
    units.interactive = interactive;
    WriteReportPreamble(units, data.file_names);
    PauseForKey(units);
    RunStudy(data, units);
  } catch (const IoFailure& failure) {
    files.FlushAll();
    PrintDiagnostic(failure);
    return kExitIoFailure;
  } catch (const StudyStopped&) {
    status = kExitRefused;
  }
  if (!files.FlushAll()) return kExitIoFailure;
  try {
    console.Flush();
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  }
  return status;
}

}  // namespace

ExitStatus RunInteractive() {
  ConsoleUnit console;
  CaseName name;
  try {
    if (!AskCaseName(console, name)) return kExitRefused;
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  }
  return RunOnUnits(console, name, /*interactive=*/true);
}

ExitStatus RunBatch(std::string_view case_name) {
  ConsoleUnit console;
  CaseName name;
  if (!CheckCaseName(console, case_name, name)) return kExitRefused;
  return RunOnUnits(console, name, /*interactive=*/false);
}

}  // namespace kirvo
