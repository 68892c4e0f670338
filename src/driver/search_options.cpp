#include "driver/search_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kirvo {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

ParsedCommand ReadSearchCommand(int argc, char** argv, int first,
                                const std::vector<std::string>& value_options,
                                const std::vector<std::string>& flag_options) {
  ParsedCommand command;
  bool has_name = false;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() > 2 && arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      if (Contains(value_options, name)) {
        if (equals != std::string::npos) {
          command.values[name] = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
          command.values[name] = argv[++i];
        } else {
          throw UsageError("a la opcion " + name + " le falta su valor");
        }
        if (command.values[name].empty()) throw UsageError("la opcion " + name + " tiene un valor vacio");
      } else if (Contains(flag_options, name)) {
        if (equals != std::string::npos) throw UsageError("la opcion " + name + " no lleva valor");
        command.flags.insert(name);
      } else {
        throw UsageError("opcion desconocida '" + name + "'");
      }
    } else if (arg.starts_with("-") && arg.size() > 1) {
      throw UsageError("opcion desconocida '" + arg + "'");
    } else if (!has_name) {
      command.case_name = arg;
      has_name = true;
    } else {
      throw UsageError("argumento de mas '" + arg + "'");
    }
  }
  if (!has_name) throw UsageError("falta el nombre del caso");
  return command;
}

double FiniteNumber(const std::string& option, const std::string& text, bool positive) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError("la opcion " + option + " necesita un numero finito, no '" + text + "'");
  }
  if (positive && !(value > 0.0)) {
    throw UsageError("la opcion " + option + " necesita un numero positivo, no '" + text + "'");
  }
  return value;
}

int WholeNumber(const std::string& option, const std::string& text, int minimum) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < minimum) {
    throw UsageError("la opcion " + option + " necesita un entero de al menos " +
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
    if (name.empty()) throw UsageError("la lista de " + option + " tiene un nombre vacio");
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace kirvo
