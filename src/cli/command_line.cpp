/*
 * Turns the words of a command into a CommandLine, and the text of option values into checked
 * numbers. ReadCommandLine matches each option against the command's table and stores its value as
 * plain text; the command later fetches it with Value and converts it with OptionNumber or
 * ReadOptionNumber. The other functions serve the choice of a command: they count operands and
 * suggest the nearest command for a misspelt one.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "cli/exit_status.h"

namespace kirvo {
namespace {

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name) {
  for (const OptionSpec& option : options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

bool CommandLine::Has(std::string_view option) const { return Value(option) != nullptr; }

// Scans to the end instead of stopping at the first match, so a repeated option takes its last
// value. The pointer leads into given and is lost when that vector grows or the CommandLine goes.
const std::string* CommandLine::Value(std::string_view option) const {
  const std::string* value = nullptr;
  for (const auto& [name, text] : given) {
    if (name == option) value = &text;
  }
  return value;
}

// The stored option names are views of the table's text, which must outlive line. On an error,
// line keeps what was read before the bad word.
std::string ReadCommandLine(std::span<char* const> words, std::span<const OptionSpec> options,
                            CommandLine& line) {
  bool have_case = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--help" || word == "-h") {
      line.help = true;
      continue;
    }
    if (word.starts_with("-")) {
      // With no '=' the position is npos and the name is the whole word. "--bus=" counts as an
      // empty value, not a missing one.
      const std::size_t equals = word.find('=');
      const std::string_view name = word.substr(0, equals);
      const OptionSpec* option = FindOption(options, name);
      if (option == nullptr) return "opcion desconocida '" + std::string(name) + "'";
      if (!option->takes_value) {
        if (equals != std::string_view::npos) {
          return std::string(name) + " no lleva valor";
        }
        line.given.emplace_back(option->name, std::string());
        continue;
      }
      if (equals != std::string_view::npos) {
        line.given.emplace_back(option->name, std::string(word.substr(equals + 1)));
      } else if (i + 1 < words.size()) {
        // The next word is taken whatever it looks like, so "--threshold -5" reaches the number
        // check with "-5" instead of failing as an unknown option.
        line.given.emplace_back(option->name, std::string(words[++i]));
      } else {
        return "falta el valor de " + std::string(name);
      }
      continue;
    }
    if (have_case) return "un solo caso, no tambien '" + std::string(word) + "'";
    line.case_name = std::string(word);
    have_case = true;
  }
  if (!have_case && !line.help) return "falta el nombre del caso";
  return {};
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  // One row of the table at a time: row[j] is the distance from the first
  // i bytes of a to the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  // Turning an empty prefix of a into the first j bytes of b takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal keeps the previous row's entry at j - 1, which row[j - 1] no longer holds once
    // overwritten. From "ab" to "b" the rows are 0 1, then 1 1, then 2 1: distance 1.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string_view NearestCommand(std::string_view word, std::span<const std::string_view> commands) {
  std::string_view nearest;
  // Starting one above the limit makes the strict comparison accept distances up to 2 and keep the
  // first command of a tie.
  std::size_t best = kMisspeltDistance + 1;
  for (const std::string_view command : commands) {
    const std::size_t distance = EditDistance(word, command);
    if (distance < best) {
      best = distance;
      nearest = command;
    }
  }
  return nearest;
}

std::string UnknownCommand(std::string_view word, std::span<const std::string_view> commands) {
  std::string message = "orden desconocida '" + std::string(word) + "'";
  const std::string_view nearest = NearestCommand(word, commands);
  if (!nearest.empty()) message += " (quiso decir '" + std::string(nearest) + "'?)";
  return message;
}

// Reports no errors: an unknown option is passed over as if it were a flag, so the word after it
// counts as an operand. With --bus taking a value, "--bus 16 NUEVEBAR" counts 1.
std::size_t OperandCount(std::span<char* const> words, std::span<const OptionSpec> options) {
  std::size_t operands = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (!word.starts_with("-")) {
      ++operands;
      continue;
    }
    const OptionSpec* option = FindOption(options, word.substr(0, word.find('=')));
    if (option != nullptr && option->takes_value && word.find('=') == std::string_view::npos) ++i;
  }
  return operands;
}

std::optional<double> ReadBusNumber(std::string_view text, const NumberRule& rule) {
  // The B is dropped only before a digit: "B16" is read as 16, while "BARRA1" stays whole and
  // fails as a number.
  if (text.size() > 1 && (text[0] == 'B' || text[0] == 'b') && text[1] >= '0' && text[1] <= '9') {
    text.remove_prefix(1);
  }
  return ReadOptionNumber(text, rule);
}

std::optional<double> ReadOptionNumber(std::string_view text, const NumberRule& rule) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  double value = 0.0;
  if (rule.whole) {
    long long whole = 0;
    const auto [end, error] = std::from_chars(first, last, whole);
    // The parse must use up the text, so "12.5" and "1e3", which stop at the '.' and the 'e', are
    // no whole numbers; empty text and overflow come back as errors.
    if (error != std::errc() || end != last) return std::nullopt;
    value = static_cast<double>(whole);
  } else {
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
  }
  const bool above = rule.lowest_taken ? value >= rule.lowest : value > rule.lowest;
  // from_chars also reads "inf" and "nan", hence the test for a finite value besides the bounds.
  if (!std::isfinite(value) || !above || !(value <= rule.highest)) return std::nullopt;
  return value;
}

std::string BadNumber(std::string_view option, std::string_view text, const NumberRule& rule) {
  return std::string(option) + " necesita " + std::string(rule.what) + ", no '" +
         std::string(text) + "'";
}

double OptionNumber(std::string_view option, std::string_view text, const NumberRule& rule) {
  if (const std::optional<double> value = ReadOptionNumber(text, rule)) return *value;
  throw UsageError(BadNumber(option, text, rule));
}

}  // namespace kirvo
