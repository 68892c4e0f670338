/*
 * Splits a typed case path into folder and name, checks the name, then moves the process into the
 * folder. EnteredCase runs these steps in that order, so a refused name leaves the working folder
 * unchanged; EnterCase wraps it to turn a thrown failure into an exit status.
 */
#include "cli/case_path.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli/case_name_check.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "study/case_files.h"

namespace kirvo {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Splits at the last '/': "casos/NUEVEBAR.est" gives folder "casos" and name "NUEVEBAR", while
// "casos/" leaves an empty name for MissingCaseName to report.
CaseLocation LocateCase(std::string_view typed) {
  CaseLocation location;
  const std::size_t slash = typed.rfind('/');
  if (slash != std::string_view::npos) {
    // For "/NUEVEBAR" the slash itself is kept, since an empty folder would mean the working
    // folder and not the root.
    location.folder = std::string(typed.substr(0, slash == 0 ? 1 : slash));
    typed.remove_prefix(slash + 1);
  }
  // Without the suffix the name keeps its trailing blanks. On an all-blank name the search gives
  // npos, and npos + 1 wraps to 0, an empty view.
  std::string_view trimmed = typed.substr(0, typed.find_last_not_of(" \t") + 1);
  if (trimmed.size() > 4 && EqualsIgnoringCase(trimmed.substr(trimmed.size() - 4), ".EST")) {
    typed = trimmed.substr(0, trimmed.size() - 4);
  }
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

void EnterCaseFolder(const CaseLocation& location) {
  // A relative folder counts from the current working folder, so a second call with "casos" would
  // look for casos/casos.
  if (location.folder.empty() || ::chdir(location.folder.c_str()) == 0) return;
  throw IoFailure::AtPosition({}, 0, 0,
                              "no se puede entrar en la carpeta '" + location.folder +
                                  "': " + std::strerror(errno));
}

void CheckCaseName(std::string_view typed, const CaseLocation& location) {
  const std::string_view name = location.name;
  if (std::string missing = MissingCaseName(typed, location); !missing.empty()) {
    throw UsageError(missing);
  }
  if (TrimmedLength(name) > kMaxCaseNameLength) {
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       std::string(kNameTooLong[0]) + " " + std::string(kNameTooLong[1])};
  }
  if (const std::size_t at = ControlBytePosition(name.substr(0, TrimmedLength(name))); at != 0) {
    throw StudyStopped{StudyStopped::Kind::kRefused, ControlByteRefusal(name, at)};
  }
}

CaseLocation EnteredCase(std::string_view typed) {
  CaseLocation location = LocateCase(typed);
  CheckCaseName(typed, location);
  EnterCaseFolder(location);
  return location;
}

ExitStatus EnterCase(std::string_view command, std::string_view typed, CaseLocation& location) {
  return RunToExitStatus(command, [&] {
    // Assigned only once EnteredCase returns; after a failure the caller's location is as it was.
    location = EnteredCase(typed);
    return kExitNormal;
  });
}

}  // namespace kirvo
