/*
 * Reads a command line and turns option texts into checked values. ReadSearchCommand parses the
 * words against the option table; the other functions each convert one text. No state is kept
 * between calls, and a fault ends the call with a UsageError.
 */
#include "driver/search_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kirvo {

CommandLine ReadSearchCommand(int argc, char** argv, std::span<const OptionSpec> options) {
  CommandLine line;
  // Parsing starts at the third word: argc 5 leaves three words, and argc 2 or less gives an empty
  // span instead of a wrapped size.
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

double FiniteNumber(const std::string& option, const std::string& text, bool positive,
                    const std::string& unit) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end check refuses "0.5x".
  const bool number = ec == std::errc() && end == text.data() + text.size();
  // The negated comparison also refuses NaN; a positive infinity passes it and is caught by the
  // finite check below.
  if (!number || (positive && !(value > 0.0))) {
    throw UsageError(option + " necesita un numero " + (positive ? "positivo " : "") + "de " +
                     unit + ", no '" + text + "'");
  }
  if (!std::isfinite(value)) {
    throw UsageError(option + " necesita un numero finito de " + unit + ", no '" + text + "'");
  }
  return value;
}

int WholeNumber(const std::string& option, const std::string& text, int minimum) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < minimum) {
    throw UsageError(option + " necesita un entero de al menos " +
                     std::to_string(minimum) + ", no '" + text + "'");
  }
  return value;
}

std::vector<std::string> NameList(const std::string& option, const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                     : comma - start);
    // For "A," the second pass starts at the end of the text and finds an empty name, so a
    // trailing comma is refused, as is an empty text.
    if (name.empty()) throw UsageError("la lista de " + option + " tiene un nombre vacio");
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace kirvo
