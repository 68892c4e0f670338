// Headless Chromium for the tests that load a page as a browser shows it:
// found on PATH, or the tests skip.
#ifndef KIRVO_TESTS_TESTING_CHROMIUM_H_
#define KIRVO_TESTS_TESTING_CHROMIUM_H_

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace kirvo::testing {

// The first executable `chromium` on PATH; empty when there is none.
inline std::string ChromiumOnPath() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view dirs = path;
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = dir + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_TESTING_CHROMIUM_H_
