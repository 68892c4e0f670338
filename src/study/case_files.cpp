/*
 * Forms a study's file names by appending each suffix to the case name cut of its trailing blanks,
 * so that padding never falls between name and suffix.
 */
#include "study/case_files.h"

#include "units/result_layout.h"

namespace kirvo {

FileNames FormFileNames(const CaseName& name) {
  std::string_view stem = name.trimmed();
  auto with = [&](std::string_view suffix) {
    std::string s(stem);
    s.append(suffix);
    return s;
  };
  FileNames names;
  names.case_file.Assign(with(kCaseFileSuffix));
  names.report.Assign(with(kReportSuffix));
  for (ResultFile file : kResultFiles) {
    names.results[static_cast<std::size_t>(file)].Assign(with(ResultSuffix(file)));
  }
  return names;
}

}  // namespace kirvo
