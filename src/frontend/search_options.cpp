/*
 * Reads the argument words after the second against a table of options and splits comma-separated
 * values, throwing UsageError at the first fault it finds.
 */
#include "frontend/search_options.h"

#include <string_view>

namespace kirvo {

CommandLine ReadSearchCommand(int argc, char** argv, std::span<const OptionSpec> options) {
  CommandLine line;
  // The length is tested before the cast, since a negative argc - 2 would become a huge size_t.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  const std::string error = ReadCommandLine(words, options, line);
  if (!error.empty()) throw UsageError(error);
  for (const auto& [name, value] : line.given) {
    for (const OptionSpec& option : options) {
      if (option.name == name && option.takes_value && value.empty()) {
        throw UsageError("la opcion " + std::string(name) + " tiene un valor vacio");
      }
    }
  }
  return line;
}

std::vector<std::string> NameList(const std::string& option, const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // A trailing comma, as in "a,", leaves start at the end of the text, where substr gives an
    // empty name that is refused.
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                     : comma - start);
    if (name.empty()) throw UsageError("la lista de " + option + " tiene un nombre vacio");
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace kirvo
