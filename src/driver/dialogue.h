// The console dialogue of a run and the file set named after the case.
//
// AskCaseName shows the banner, prompts, reads the answer with (A80) and
// refuses a name longer than 30 characters (leading blanks count).  The
// seven file names are the first n characters of the name followed by
// ".EST", ".SAL", "_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF", "_P.ADF", padded
// to 34 or 36 characters for printing; the file opened is the name without
// its trailing blanks.  The debug file is always "KIRVOPAX.DBG".
#ifndef KIRVO_DRIVER_DIALOGUE_H_
#define KIRVO_DRIVER_DIALOGUE_H_

#include <string>
#include <string_view>

#include "casedata/case_data.h"
#include "casedata/study_units.h"
#include "recordio/unit.h"

namespace kirvo {

inline constexpr std::string_view kDebugFileName = "KIRVOPAX.DBG";
inline constexpr std::size_t kMaxCaseNameLength = 30;

using CaseName = FixedText<30>;

// The two lines of the refusal of a name longer than 30 characters.
inline constexpr std::string_view kNameTooLong[2] = {"ERROR: EL NOMBRE DEL ARCHIVO FUENTE",
                                                      "SUPERA LOS  30 CARACTERES ADMITIDOS"};

// The banner: console at start, report in the preamble.
void WriteBanner(RecordUnit& unit);

// Checks the length of an answer (without its trailing blanks).  When it is
// longer than 30 characters writes the two error lines to the console and
// returns false; so too, with one line, when it holds a control byte
// (driver/case_name_check.h).
bool CheckCaseName(RecordUnit& console, std::string_view answer, CaseName& name);

// Banner, prompt, answer (A80), length check.  Returns false when refused.
bool AskCaseName(RecordUnit& console, CaseName& name);

// The seven names formed from the case name.
FileNames FormFileNames(const CaseName& name);

// The name of a file as opened: the padded name without its trailing blanks.
template <std::size_t N>
std::string OpenedName(const FixedText<N>& padded) {
  return std::string(padded.trimmed());
}

// Report: banner and case-file line; console and report: the file list.
void WriteReportPreamble(const StudyUnits& units, const FileNames& names);

// The end message in the report.
void WriteEndMessage(const StudyUnits& units, const FileNames& names);

}  // namespace kirvo

#endif  // KIRVO_DRIVER_DIALOGUE_H_
