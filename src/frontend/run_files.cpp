/*
 * Opens the files of a run in an order that lets a failed check stop it before later files are
 * touched, then lends them to the study and flushes the outputs. RefuseSharedOutputs runs once the
 * case file is open and before any output is. Units expects a completed Open, while FlushAll also
 * copes with a set that is only partly open.
 */
#include "frontend/run_files.h"

#include <sys/stat.h>

#include "cli/case_path.h"
#include "frontend/run_lock.h"
#include "study/case_files.h"

namespace kirvo {
namespace {

// Compares outputs by device and inode after stat has followed links, so two names of one file are
// found. An output that does not exist yet matches nothing.
void RefuseSharedOutputs(const FileNames& names, const std::string& folder) {
  std::vector<std::string> outputs{std::string(kDebugFileName), OpenedName(names.report)};
  for (const FileName36& result : names.results) outputs.push_back(OpenedName(result));
  auto role = [](std::size_t i) {
    return i == 0 ? "debug file" : i == 1 ? "report file" : "result file";
  };
  std::vector<struct stat> seen(outputs.size());
  std::vector<bool> exists(outputs.size(), false);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Only regular files: several outputs may go to one device (/dev/null).
    const std::string path = InCaseFolder(folder, outputs[i]);
    exists[i] = ::stat(path.c_str(), &seen[i]) == 0 && S_ISREG(seen[i].st_mode);
    // Looking only at earlier outputs visits each pair once. If the third result is a hard link to
    // the report, i = 4 meets j = 1 and the message names both.
    for (std::size_t j = 0; j < i && exists[i]; ++j) {
      if (exists[j] && seen[j].st_dev == seen[i].st_dev && seen[j].st_ino == seen[i].st_ino) {
        throw IoFailure(std::string(role(i)) + " '" + outputs[i] + "'", 0, "Cannot open file",
                        std::string("it is the same file as the ") + role(j) + " '" +
                            outputs[j] + "'");
      }
    }
  }
}

}  // namespace

void RunFiles::Open(const FileNames& names, const std::string& folder) {
  auto in_folder = [&](std::string_view file) { return InCaseFolder(folder, file); };
  case_file = std::make_unique<InputFileUnit>("case file", in_folder(OpenedName(names.case_file)));
  RefuseSharedOutputs(names, folder);
  const FileIdentity* read = &case_file->identity();
  debug = std::make_unique<OutputFileUnit>("debug file", in_folder(kDebugFileName), read);
  // The lock comes before the report and the results are opened, so a run that is refused leaves
  // those files alone.
  LockRunFiles(debug->descriptor(), debug->Describe());
  report = std::make_unique<OutputFileUnit>("report file", in_folder(OpenedName(names.report)),
                                            read, Replacement::kNewFileWhenLarge);
  for (int i = 0; i < 5; ++i) {
    results[i] = std::make_unique<OutputFileUnit>("result file",
                                                  in_folder(OpenedName(names.results[i])), read,
                                                  Replacement::kNewFileWhenLarge);
  }
}

// The units are borrowed pointers: this RunFiles and the console must outlive their use.
StudyUnits RunFiles::Units(RecordUnit& console, bool interactive, StepObserver* observer) const {
  StudyUnits units;
  units.console = &console;
  units.case_file = case_file.get();
  units.debug = debug.get();
  units.report = report.get();
  for (int i = 0; i < 5; ++i) units.results[i] = results[i].get();
  units.interactive = interactive;
  units.observer = observer;
  return units;
}

std::vector<IoFailure> RunFiles::FlushAll() {
  std::vector<IoFailure> failures;
  auto flush = [&](RecordUnit* unit) {
    // A unit is null when Open threw before reaching it.
    if (unit == nullptr) return;
    try {
      unit->Flush();
    } catch (const IoFailure& failure) {
      failures.push_back(failure);
    }
  };
  flush(debug.get());
  flush(report.get());
  for (auto& r : results) flush(r.get());
  return failures;
}

}  // namespace kirvo
