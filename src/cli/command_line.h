// The command line of the front ends that run without a dialogue (batch,
// cct, plot): one reader, one set of rules for every command.
//
//   --opt=value and --opt value are the same option with the same value;
//   an option listed as a flag takes no value (--opt=value is refused);
//   --help or -h anywhere asks for the command's help;
//   a word starting with "-" is an option; every other word is an operand:
//   the case name, exactly one;
//   an unknown option, a missing value, a value given to a flag, a missing
//   or second case name are usage errors (status 3); the error names the
//   option or the word.
//
// A command describes its options in a table of OptionSpec, one line each.
// The error texts are in Spanish, like the program's.
#ifndef KIRVO_CLI_COMMAND_LINE_H_
#define KIRVO_CLI_COMMAND_LINE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kirvo {

struct OptionSpec {
  std::string_view name;  // "--bus"
  bool takes_value;       // false: a flag
};

struct CommandLine {
  std::string case_name;
  bool help = false;
  // The options given, in their order, with their values ("" for a flag).
  std::vector<std::pair<std::string_view, std::string>> given;

  bool Has(std::string_view option) const;
  // The value of the last occurrence of the option; null when not given.
  const std::string* Value(std::string_view option) const;
};

// Reads the words after the command's name.  Returns "" on success, else
// the usage error.
std::string ReadCommandLine(std::span<char* const> words, std::span<const OptionSpec> options,
                            CommandLine& line);

// Values of options: a positive number (tolerances, thresholds) and a count
// from 1 up (a machine number).  False when the text is not one.
bool ReadPositiveNumber(std::string_view text, double& value);
bool ReadCountFromOne(std::string_view text, std::size_t& value);

}  // namespace kirvo

#endif  // KIRVO_CLI_COMMAND_LINE_H_
