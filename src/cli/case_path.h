// A case as a person types it on the command line: "NUEVEBAR",
// "NUEVEBAR.EST", "casos/NUEVEBAR" or "/home/ana/casos/NUEVEBAR.EST".
//
// The folder part (up to the last '/') is where the case runs: the command
// works in that folder, so every file it reads and writes, the trace
// included, is the case's neighbour.  What is left is the case name; a
// trailing ".EST", the suffix the program adds itself, is dropped.  The
// 30-character limit applies to that name alone.
#ifndef KIRVO_CLI_CASE_PATH_H_
#define KIRVO_CLI_CASE_PATH_H_

#include <string>
#include <string_view>

#include "study/exit_status.h"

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
// Returns "" on success, else the reason, in Spanish.
std::string EnterCaseFolder(const CaseLocation& location);

// The usage error of a typed case without a name ("" or "casos/"), else "".
std::string MissingCaseName(std::string_view typed, const CaseLocation& location);

// The case operand of a command (cct, screen, modes, plot, export): located
// as above, a missing name a usage error (kExitUsage), the name refused
// when longer than 30 characters (as the
// dialogue refuses it) or when it holds a control byte (kExitRefused), its
// folder entered (kExitIoFailure when it cannot be).  Each refusal or
// failure is one line "kirvo COMMAND: ..." on standard error.  Returns
// kExitNormal when the command can go on in the case's folder.
ExitStatus EnterCase(std::string_view command, std::string_view typed, CaseLocation& location);

}  // namespace kirvo

#endif  // KIRVO_CLI_CASE_PATH_H_
