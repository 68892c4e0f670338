#include "cli/command_line.h"

#include <charconv>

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

bool ReadPositiveNumber(std::string_view text, double& value) {
  double read = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc() || end != text.data() + text.size() || !(read > 0.0)) return false;
  value = read;
  return true;
}

bool ReadCountFromOne(std::string_view text, std::size_t& value) {
  unsigned long read = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc() || end != text.data() + text.size() || read == 0) return false;
  value = read;
  return true;
}

}  // namespace kirvo
