// Helpers shared by the plot tests: the TRES fixture run, a temporary
// folder that cleans up after itself, and small probes into SVG text.
#ifndef KIRVO_TESTS_PLOT_PLOT_FIXTURE_H_
#define KIRVO_TESTS_PLOT_PLOT_FIXTURE_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/files.h"

namespace kirvo::plot_test {

inline std::filesystem::path FixtureDir() {
  return std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "plot" / "data" / "TRES";
}

using testing::ReadFile;
using testing::WriteFile;
// A fresh scratch folder, removed with everything in it at the end.
using TempDir = testing::ScratchFolder;

// Copies the fixture's files into dir.
inline void CopyFixture(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Works in dir for the life of the guard.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Whether a sample's instant taken from its step count is the time a result
// file printed (three decimals) for the study's summed clock: the same
// figure, or, where the instant lies on a printed midpoint (0.0035,
// 15.0005), either neighbour, since the summed clock may fall on either side.
inline bool PrintedTimeOf(double instant, double printed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", instant);
  if (std::strtod(text, nullptr) == printed) return true;
  const double thousandths = instant * 1000.0;
  return std::fabs(thousandths - std::floor(thousandths) - 0.5) < 1e-6 &&
         std::fabs(instant - printed) <= 0.0005 + 1e-9;
}

inline int CountOf(std::string_view text, std::string_view needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The pieces of text between `open` and the next `close`, in order.
inline std::vector<std::string> Between(std::string_view text, std::string_view open,
                                        std::string_view close) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = text.find(open, at)) != std::string_view::npos) {
    at += open.size();
    std::size_t end = text.find(close, at);
    if (end == std::string_view::npos) break;
    found.emplace_back(text.substr(at, end - at));
    at = end + close.size();
  }
  return found;
}

// The value of attribute `name` in an element's text, or empty.
inline std::string Attribute(std::string_view element, std::string_view name) {
  std::string key = " " + std::string(name) + "=\"";
  std::size_t at = element.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  return std::string(element.substr(at, element.find('"', at) - at));
}

struct Point {
  double x, y;
};

// The points of a path's d attribute (M and L commands, "l0 0" dots).
inline std::vector<Point> PathPoints(std::string_view d) {
  std::vector<Point> points;
  std::string text(d);
  for (char& c : text) {
    if (c == 'M' || c == 'L') c = ' ';
  }
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "l0") {
      in >> token;  // the "0" of "l0 0"
      continue;
    }
    double x = std::strtod(token.c_str(), nullptr);
    in >> token;
    points.push_back({x, std::strtod(token.c_str(), nullptr)});
  }
  return points;
}

// Runs the built program in batch on the case file `source`, copied into
// dir; returns its exit status.
inline int RunStudy(const std::filesystem::path& dir, const std::filesystem::path& source) {
  std::filesystem::copy_file(source, dir / source.filename(),
                             std::filesystem::copy_options::overwrite_existing);
  std::string command = "cd '" + dir.string() + "' && '" KIRVO_BINARY "' " +
                        source.stem().string() + " >study.out 2>study.err";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One chart of the page's data block: its key and its curves, NaN for null.
struct PageChart {
  std::string key;
  std::vector<double> t;
  std::vector<std::vector<double>> y;
};

// Numbers of a JSON array of numbers and nulls starting at text[at] == '['.
inline std::vector<double> NumberArray(std::string_view text, std::size_t& at) {
  std::vector<double> values;
  ++at;  // '['
  while (at < text.size() && text[at] != ']') {
    if (text[at] == ',') {
      ++at;
      continue;
    }
    if (text.substr(at, 4) == "null") {
      values.push_back(NAN);
      at += 4;
      continue;
    }
    std::string number;
    while (at < text.size() && text[at] != ',' && text[at] != ']') number += text[at++];
    values.push_back(std::strtod(number.c_str(), nullptr));
  }
  ++at;  // ']'
  return values;
}

// The charts of the data block of a page written by the plot command.
inline std::vector<PageChart> PageCharts(std::string_view html) {
  std::vector<PageChart> charts;
  std::size_t at = html.find("id=\"datos-curvas\">");
  while (at != std::string_view::npos) {
    at = html.find("{\"key\":\"", at);
    if (at == std::string_view::npos) break;
    PageChart chart;
    at += 8;
    chart.key = std::string(html.substr(at, html.find('"', at) - at));
    at = html.find("\"t\":[", at) + 4;
    chart.t = NumberArray(html, at);
    at = html.find("\"y\":[", at) + 4;
    ++at;  // the outer '['
    while (html[at] == '[' || html[at] == ',') {
      if (html[at] == ',') {
        ++at;
        continue;
      }
      chart.y.push_back(NumberArray(html, at));
    }
    charts.push_back(std::move(chart));
  }
  return charts;
}

// What a front end printed and returned.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// `kirvo COMMAND ARGS...` run in this process through the command's entry
// point, with standard output and standard error captured.
template <class Command>
Outcome RunCaptured(Command run, const char* command, std::vector<std::string> args) {
  std::string program = "kirvo", name = command;
  std::vector<char*> argv = {program.data(), name.data()};
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = run(static_cast<int>(argv.size()), argv.data());
  std::string out = ::testing::internal::GetCapturedStdout();
  return Outcome{status, out, ::testing::internal::GetCapturedStderr()};
}

// Each test works in a fresh folder holding a copy of the fixture run.
class FixtureFolderTest : public ::testing::Test {
 protected:
  FixtureFolderTest() : cwd_(dir_.path()) { CopyFixture(dir_.path()); }
  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

  TempDir dir_;
  WorkingDirectory cwd_;
};

}  // namespace kirvo::plot_test

#endif  // KIRVO_TESTS_PLOT_PLOT_FIXTURE_H_
