#include "cli/command_line.h"

#include <charconv>
#include <cmath>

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

const std::string* CommandLine::Value(std::string_view option) const {
  const std::string* value = nullptr;
  for (const auto& [name, text] : given) {
    if (name == option) value = &text;
  }
  return value;
}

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

std::optional<double> ReadOptionNumber(std::string_view text, const NumberRule& rule) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  double value = 0.0;
  if (rule.whole) {
    long long whole = 0;
    const auto [end, error] = std::from_chars(first, last, whole);
    if (error != std::errc() || end != last) return std::nullopt;
    value = static_cast<double>(whole);
  } else {
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
  }
  const bool above = rule.lowest_taken ? value >= rule.lowest : value > rule.lowest;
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
