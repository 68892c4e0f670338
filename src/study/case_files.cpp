#include "study/case_files.h"

namespace kirvo {
namespace {

constexpr std::string_view kResultSuffixes[5] = {"_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF",
                                                 "_P.ADF"};

}  // namespace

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
  for (int i = 0; i < 5; ++i) names.results[i].Assign(with(kResultSuffixes[i]));
  return names;
}

}  // namespace kirvo
