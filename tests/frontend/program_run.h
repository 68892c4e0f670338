// Runs the built kirvo in a fresh temporary folder with a given standard
// input, and collects its exit status, standard output, standard error and
// the files it left.  Used by the end-to-end tests.
#ifndef KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_
#define KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/files.h"
#include "testing/records.h"

namespace kirvo::testing {

// The bundled example cases.
inline std::filesystem::path ExamplesFolder() {
  return std::filesystem::path(KIRVO_SOURCE_DIR) / "examples";
}

// Copies examples/NAME.EST into folder.
inline void CopyExample(const ScratchFolder& folder, const std::string& name) {
  std::filesystem::copy_file(ExamplesFolder() / (name + ".EST"), folder / (name + ".EST"));
}

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kirvo with args in folder; stdin_bytes (NUL bytes allowed) are piped
// in, or standard input is closed when has_stdin is false.  prefix goes
// before the program (e.g. a command that changes the user).
inline ProgramResult RunKirvoOn(const ScratchFolder& folder, bool has_stdin,
                                const std::string& stdin_bytes, const std::string& args = "",
                                const std::string& prefix = "") {
  WriteFile(folder / ".kirvo-in", stdin_bytes);
  std::string command = "cd '" + folder.path().string() + "' && " + prefix + "'" KIRVO_BINARY
                        "' " + args +
                        (has_stdin ? " < .kirvo-in" : " <&-") +
                        " > .kirvo-out 2> .kirvo-err";
  int raw = std::system(command.c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(folder / ".kirvo-out");
  result.err = ReadFile(folder / ".kirvo-err");
  return result;
}

// The same with stdin_text piped in, or standard input closed when
// stdin_text is nullptr.
inline ProgramResult RunKirvo(const ScratchFolder& folder, const char* stdin_text,
                              const std::string& args = "", const std::string& prefix = "") {
  return RunKirvoOn(folder, stdin_text != nullptr, stdin_text ? stdin_text : "", args, prefix);
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_
