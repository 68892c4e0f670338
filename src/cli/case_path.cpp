#include "cli/case_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kirvo {

CaseLocation LocateCase(std::string_view typed) {
  CaseLocation location;
  const std::size_t slash = typed.rfind('/');
  if (slash != std::string_view::npos) {
    location.folder = std::string(typed.substr(0, slash == 0 ? 1 : slash));
    typed.remove_prefix(slash + 1);
  }
  std::string_view trimmed = typed.substr(0, typed.find_last_not_of(" \t") + 1);
  if (trimmed.size() > 4 && trimmed.ends_with(".EST")) typed = trimmed.substr(0, trimmed.size() - 4);
  location.name = std::string(typed);
  return location;
}

std::string EnterCaseFolder(const CaseLocation& location) {
  if (location.folder.empty()) return {};
  if (::chdir(location.folder.c_str()) == 0) return {};
  return "no se puede entrar en la carpeta '" + location.folder + "': " + std::strerror(errno);
}

}  // namespace kirvo
