// The console dialogue of a run and the file set named after the case.
//
// AskCaseName shows the banner, prompts, reads the answer with (A80) and
// refuses a name longer than 30 characters (leading blanks count); the
// names formed from it are in study/case_files.h.
#ifndef KIRVO_FRONTEND_DIALOGUE_H_
#define KIRVO_FRONTEND_DIALOGUE_H_

#include <string_view>

#include "casedata/case_fields.h"
#include "recordio/unit.h"
#include "study/case_files.h"
#include "units/study_units.h"

namespace kirvo {

// The banner: console at start, report in the preamble.
void WriteBanner(RecordUnit& unit);

// Checks the length of an answer (without its trailing blanks).  When it is
// longer than 30 characters writes the two error lines to the console and
// returns false; so too, with one line, when it holds a control byte
// (study/case_name_check.h).
bool CheckCaseName(RecordUnit& console, std::string_view answer, CaseName& name);

// Banner, prompt, answer (A80), length check.  Returns false when refused.
bool AskCaseName(RecordUnit& console, CaseName& name);

// Report: banner and case-file line; report, and the console of an
// interactive run: the file list.
void WriteReportPreamble(const StudyUnits& units, const FileNames& names);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_DIALOGUE_H_
