// Runs the built kirvo in a fresh temporary folder with a given standard
// input, and collects its exit status, standard output, standard error and
// the files it left.  Used by the end-to-end tests.
#ifndef KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_
#define KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kirvo::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A temporary working folder, removed at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("kirvo-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(".kirvo-", 0) != 0) names.insert(name);
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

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

// Lines of a text whose records end with CR LF.
inline std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_DRIVER_PROGRAM_RUN_H_
