// The command line of the clearing-time front ends (cct and screen), read
// by the front ends' one reader (cli/command_line.h), and the values of
// their options.  Every fault is a UsageError (study/exit_status.h) whose
// message, in Spanish, names the option or the word.
#ifndef KIRVO_FRONTEND_SEARCH_OPTIONS_H_
#define KIRVO_FRONTEND_SEARCH_OPTIONS_H_

#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"

namespace kirvo {

// argv[2 ..] read with the options; an empty value is refused too.
CommandLine ReadSearchCommand(int argc, char** argv, std::span<const OptionSpec> options);

// The numbers of their options (cli/command_line.h).
inline constexpr NumberRule kPositiveSeconds = PositiveNumber("un numero positivo de segundos");
inline constexpr NumberRule kPositiveDegrees = PositiveNumber("un numero positivo de grados");

// A comma-separated list without empty items.
std::vector<std::string> NameList(const std::string& option, const std::string& text);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SEARCH_OPTIONS_H_
