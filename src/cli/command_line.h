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
#include <optional>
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

// The number of one-byte insertions, deletions and substitutions that turn
// a into b (Levenshtein's distance), ASCII letters compared without case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The command of commands nearest to word when it is at most
// kMisspeltDistance edits away from it, else "".
inline constexpr std::size_t kMisspeltDistance = 2;
std::string_view NearestCommand(std::string_view word, std::span<const std::string_view> commands);

// The usage error of a first word that names no command:
//   "orden desconocida 'scren' (quiso decir 'screen'?)"
// or, with no command near it, "orden desconocida 'xyz'".
std::string UnknownCommand(std::string_view word, std::span<const std::string_view> commands);

// The words after the first that are operands by the options' table: not
// options, nor the values of options that take one.
std::size_t OperandCount(std::span<char* const> words, std::span<const OptionSpec> options);

// The numbers of options, read by one parser for every command: decimal
// as std::from_chars reads it (no blanks, no '+', no hexadecimal), finite,
// within the rule's bounds, and whole when the rule asks (then without a
// decimal point or an exponent).  A bad number is one message form,
//   "--threshold necesita un numero positivo de grados, no '-5'".
struct NumberRule {
  std::string_view what;  // what the option needs, as the message names it
  double lowest;          // the bound below
  bool lowest_taken;      // false: the bound itself is refused (positive)
  bool whole = false;
  double highest = 1e300;
};
constexpr NumberRule PositiveNumber(std::string_view what) { return {what, 0.0, false}; }
constexpr NumberRule NotNegativeNumber(std::string_view what) { return {what, 0.0, true}; }
constexpr NumberRule AnyNumber(std::string_view what) { return {what, -1e300, true}; }
constexpr NumberRule WholeNumber(std::string_view what, double lowest, double highest) {
  return {what, lowest, true, true, highest};
}

// The value of text when it is a number of the rule, else nothing.
std::optional<double> ReadOptionNumber(std::string_view text, const NumberRule& rule);

// A bus of a network by its number, or by the name a case file gives it
// (B and the number, as kirvo import writes it: "B16" is bus 16).
std::optional<double> ReadBusNumber(std::string_view text, const NumberRule& rule);

// The message of a bad number.
std::string BadNumber(std::string_view option, std::string_view text, const NumberRule& rule);

// The value, or a UsageError with the message of a bad number.
double OptionNumber(std::string_view option, std::string_view text, const NumberRule& rule);

}  // namespace kirvo

#endif  // KIRVO_CLI_COMMAND_LINE_H_
