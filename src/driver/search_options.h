// The command line of the clearing-time front ends (cct and screen): the
// case name, options written "--name value" or "--name=value", and flags.
// Every fault in it is a UsageError whose message (in Spanish) names the
// option or the argument; the front ends exit with status 3.
#ifndef KIRVO_DRIVER_SEARCH_OPTIONS_H_
#define KIRVO_DRIVER_SEARCH_OPTIONS_H_

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kirvo {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ParsedCommand {
  std::string case_name;
  std::map<std::string, std::string> values;  // by option name, "--" included
  std::set<std::string> flags;

  bool Has(const std::string& option) const { return values.count(option) > 0; }
};

// argv[first ..]: exactly one case name; value options take a value, flag
// options none ("--flag=x" is an error).  A repeated option keeps its last
// value.
ParsedCommand ReadSearchCommand(int argc, char** argv, int first,
                                const std::vector<std::string>& value_options,
                                const std::vector<std::string>& flag_options);

// The value of a numeric option: finite, and positive when asked.
double FiniteNumber(const std::string& option, const std::string& text, bool positive);

// A whole number of at least minimum.
int WholeNumber(const std::string& option, const std::string& text, int minimum);

// A comma-separated list without empty items.
std::vector<std::string> NameList(const std::string& option, const std::string& text);

}  // namespace kirvo

#endif  // KIRVO_DRIVER_SEARCH_OPTIONS_H_
