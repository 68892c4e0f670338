// The files of one study, named after its case: the case name and its
// limit, and the seven names formed from it.
//
// A case name holds at most 30 characters (leading blanks count); a longer
// one is refused with the two lines of kNameTooLong by every front end.
// The seven file names are the first n characters of the name followed by
// ".EST", ".SAL", "_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF", "_P.ADF", padded
// to 34 or 36 characters for printing; the file opened is the name without
// its trailing blanks.  The debug file is always "KIRVOPAX.DBG".
#ifndef KIRVO_STUDY_CASE_FILES_H_
#define KIRVO_STUDY_CASE_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "casedata/case_fields.h"
#include "recordio/fixed_text.h"

namespace kirvo {

inline constexpr std::string_view kDebugFileName = "KIRVOPAX.DBG";
inline constexpr std::size_t kMaxCaseNameLength = 30;

using CaseName = FixedText<30>;

// The two lines of the refusal of a name longer than 30 characters.
inline constexpr std::string_view kNameTooLong[2] = {"ERROR: EL NOMBRE DEL ARCHIVO FUENTE",
                                                      "SUPERA LOS  30 CARACTERES ADMITIDOS"};

// The suffix of the case file and of the report.
inline constexpr std::string_view kCaseFileSuffix = ".EST";
inline constexpr std::string_view kReportSuffix = ".SAL";

// The seven names formed from the case name.
FileNames FormFileNames(const CaseName& name);

// The name of a file as opened: the padded name without its trailing blanks.
template <std::size_t N>
std::string OpenedName(const FixedText<N>& padded) {
  return std::string(padded.trimmed());
}

// The case file and the report of the case named name, as opened
// ("NUEVEBAR.EST", "NUEVEBAR.SAL"), for the front ends that hold the name
// as a string.
inline std::string CaseFileOf(std::string_view name) {
  return OpenedName(FormFileNames(CaseName(name)).case_file);
}
inline std::string ReportOf(std::string_view name) {
  return OpenedName(FormFileNames(CaseName(name)).report);
}

}  // namespace kirvo

#endif  // KIRVO_STUDY_CASE_FILES_H_
