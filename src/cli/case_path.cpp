#include "cli/case_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recordio/fixed_text.h"
#include "study/case_files.h"
#include "study/case_name_check.h"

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

std::string InCaseFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path += name;
}

std::string MissingCaseName(std::string_view typed, const CaseLocation& location) {
  if (TrimmedLength(location.name) > 0) return {};
  if (location.folder.empty()) return "falta el nombre del caso";
  return "falta el nombre del caso en '" + std::string(typed) + "'";
}

std::string EnterCaseFolder(const CaseLocation& location) {
  if (location.folder.empty()) return {};
  if (::chdir(location.folder.c_str()) == 0) return {};
  return "no se puede entrar en la carpeta '" + location.folder + "': " + std::strerror(errno);
}

ExitStatus EnterCase(std::string_view command, std::string_view typed, CaseLocation& location) {
  location = LocateCase(typed);
  const std::string_view name = location.name;
  const int shown = static_cast<int>(command.size());
  if (std::string missing = MissingCaseName(typed, location); !missing.empty()) {
    std::fprintf(stderr, "kirvo %.*s: %s\n", shown, command.data(), missing.c_str());
    return kExitUsage;
  }
  if (TrimmedLength(name) > kMaxCaseNameLength) {
    std::fprintf(stderr, "kirvo %.*s: %s %s\n", shown, command.data(), kNameTooLong[0].data(),
                 kNameTooLong[1].data());
    return kExitRefused;
  }
  if (const std::size_t at = ControlBytePosition(name.substr(0, TrimmedLength(name))); at != 0) {
    std::fprintf(stderr, "kirvo %.*s: %s\n", shown, command.data(),
                 ControlByteRefusal(name, at).c_str());
    return kExitRefused;
  }
  if (std::string failed = EnterCaseFolder(location); !failed.empty()) {
    std::fprintf(stderr, "kirvo %.*s: %s\n", shown, command.data(), failed.c_str());
    return kExitIoFailure;
  }
  return kExitNormal;
}

}  // namespace kirvo
