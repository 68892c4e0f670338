// A case as a person types it on the command line: "NUEVEBAR",
// "NUEVEBAR.EST", "casos/NUEVEBAR" or "/home/ana/casos/NUEVEBAR.EST".
//
// The folder part (up to the last '/') is where the case runs: the command
// works in that folder, so every file it reads and writes, the trace
// included, is the case's neighbour.  What is left is the case name; a
// trailing ".EST", the suffix the program adds itself, is dropped, in
// any case (".est", ".Est").  The
// 30-character limit applies to that name alone.
#ifndef KIRVO_CLI_CASE_PATH_H_
#define KIRVO_CLI_CASE_PATH_H_

#include <string>
#include <string_view>

#include "cli/exit_status.h"

namespace kirvo {

struct CaseLocation {
  std::string folder;  // "" for the working folder
  std::string name;    // the case name, as the dialogue would take it
};

CaseLocation LocateCase(std::string_view typed);

// A file of the case's folder as seen from where the command was given
// ("casos/NUEVEBAR.html"), for the messages and lists that name it.
std::string InCaseFolder(std::string_view folder, std::string_view name);

// Makes location.folder the working folder (nothing to do when it is "").
// An IoFailure in one line, the reason in Spanish, when it cannot.
void EnterCaseFolder(const CaseLocation& location);

// The usage error of a typed case without a name ("" or "casos/"), else "".
std::string MissingCaseName(std::string_view typed, const CaseLocation& location);

// The checks of a typed case's name, without entering its folder: a missing
// name a UsageError, a name longer than 30 bytes or holding a control byte
// refused (StudyStopped).
void CheckCaseName(std::string_view typed, const CaseLocation& location);

// The case operand of a command (cct, screen, modes, plot, export): located
// as above, a missing name a UsageError, the name refused (StudyStopped)
// when longer than 30 characters (as the dialogue refuses it) or when it
// holds a control byte, its folder entered (EnterCaseFolder).  Returns the
// location once the command can go on in the case's folder.
CaseLocation EnteredCase(std::string_view typed);

// The same for a command that goes on only when it returns kExitNormal:
// any other status is the command's, its message shown (study/exit_status.h).
ExitStatus EnterCase(std::string_view command, std::string_view typed, CaseLocation& location);

}  // namespace kirvo

#endif  // KIRVO_CLI_CASE_PATH_H_
