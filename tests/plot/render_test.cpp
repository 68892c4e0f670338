// The plot page as a browser shows it: headless Chromium loads the page
// and the SVG files from file:// with no network, and the test reads back
// the document it built and takes a screenshot.  Skipped when chromium is
// not on PATH.  Set KIRVO_PLOT_SCREENSHOT to a file name to keep the
// screenshot for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plot/plot_command.h"
#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Between;
using plot_test::CountOf;

// Tries each PATH entry in order and returns the first one holding an executable chromium. The
// result is empty when PATH is unset or no entry matches, and SetUp turns that into a skip.
std::string ChromiumOnPath() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view dirs = path;
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // Without this test for npos, colon + 1 would wrap to 0 after the last entry, dirs would stay
    // as it was and the loop would never end.
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = dir + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Gives each test its own folder with the fixture run already plotted in it, so the tests only
// open the finished page and SVG files.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = ChromiumOnPath();
    // GTEST_SKIP returns from SetUp, and gtest then leaves out the test body, so the bodies can
    // rely on chromium_ being set.
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not on PATH";
    plot_test::CopyFixture(dir_.path());
    // The plot command gets the bare name TRES with no folder, so it has to run inside dir_ to
    // find the result files and leave its output there.
    plot_test::WorkingDirectory cwd(dir_.path());
    // argv needs writable characters, so the words live in local strings that outlast the call to
    // RunPlot.
    std::string program = "kirvo", command = "plot", name = "TRES";
    char* argv[] = {program.data(), command.data(), name.data()};
    ::testing::internal::CaptureStdout();
    int status = RunPlot(3, argv);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, kExitNormal);
  }

  // Runs headless chromium on a file of the folder with the extra flags;
  // returns what it wrote on standard output.
  std::string Chromium(const std::string& file, const std::string& flags) {
    // The count goes up here once per call and is used again for the output name below: the first
    // call gets profile-1 and chromium-1.out, the second profile-2 and chromium-2.out.
    std::filesystem::path profile = dir_.path() / ("profile-" + std::to_string(++runs_));
    std::filesystem::create_directory(profile);
    std::filesystem::path out = dir_.path() / ("chromium-" + std::to_string(runs_) + ".out");
    // The shell splits flags into words, so a caller quotes any path inside them, while the paths
    // added here stand in single quotes and must not contain one. A hung browser is ended after
    // 120 seconds and gives a nonzero status. Chromium does not start as root with its sandbox on,
    // hence the extra flag for user 0.
    std::string command = "timeout 120 '" + chromium_ +
                          "' --headless --disable-gpu --disable-quic --no-first-run "
                          "--disable-background-networking --disable-component-update "
                          "--disable-sync --user-data-dir='" + profile.string() + "' " +
                          (::geteuid() == 0 ? "--no-sandbox " : "") + flags + " 'file://" +
                          (dir_.path() / file).string() + "' >'" + out.string() + "' 2>'" +
                          out.string() + ".log'";
    int status = std::system(command.c_str());
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
    // here and the caller goes on with whatever output there is.
    EXPECT_EQ(status, 0) << command << "\n" << plot_test::ReadFile(out.string() + ".log");
    return plot_test::ReadFile(out);
  }

  std::string chromium_;
  plot_test::TempDir dir_;
  int runs_ = 0;
};

TEST_F(Render, ThePageShowsSixChartsWithTheirCurvesLegendsAxesAndEvents) {
  std::string dom = Chromium("TRES.html", "--dump-dom");
  ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_EQ(Between(dom, "<h1>", "</h1>"),
            std::vector<std::string>{"Curvas de oscilacion del caso TRES"});
  EXPECT_EQ(Between(dom, "class=\"titulo\">", "<"),
            (std::vector<std::string>{"Angulos de rotor", "Angulos relativos a GEN_1",
                                      "Desviacion de velocidad", "Aceleracion",
                                      "Potencia electrica", "Potencia acelerante"}));
  // In the order of the chart titles above: entry i is the y axis label of chart i.
  const char* units[] = {"grados", "grados", "rad/s electricos", "rad/s^2", "p.u.", "p.u."};
  std::vector<std::string> charts = Between(dom, "<svg ", "</svg>");
  // This has to stop the test, because the loop indexes units, which has six entries, by chart
  // number.
  ASSERT_EQ(charts.size(), 6u);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const std::string& svg = charts[i];
    SCOPED_TRACE(units[i]);
    EXPECT_EQ(CountOf(svg, "<path class=\"curva\""), 3);
    EXPECT_EQ(Between(svg, "class=\"maquina\">", "<"),
              (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
    EXPECT_EQ(Between(svg, "class=\"eje-x\">", "<"), std::vector<std::string>{"tiempo [s]"});
    EXPECT_EQ(Between(svg, "class=\"eje-y\">", "<"), std::vector<std::string>{units[i]});
    EXPECT_EQ(Between(svg, "class=\"evento\">", "<"),
              (std::vector<std::string>{"CN 0.000 s", "F3 0.100 s", "EF 0.200 s", "FS 0.500 s"}));
  }
  // The single list item is the notice about the one value that TRES_a.ADF holds as asterisks.
  EXPECT_EQ(Between(dom, "<li>", "</li>").size(), 1u);
  EXPECT_NE(dom.find("TRES_a.ADF: 1 valor en asteriscos"), std::string::npos);
}

TEST_F(Render, EachSvgFileOpensOnItsOwn) {
  for (const char* file : {"TRES_d.svg", "TRES_rel.svg", "TRES_w.svg", "TRES_a.svg", "TRES_E.svg",
                           "TRES_P.svg"}) {
    SCOPED_TRACE(file);
    std::string dom = Chromium(file, "--dump-dom");
    // A file that is not well-formed XML shows Chromium's parser error instead.
    EXPECT_EQ(dom.find("parsererror"), std::string::npos) << dom.substr(0, 600);
    EXPECT_EQ(CountOf(dom, "<path class=\"curva\""), 3);
    EXPECT_EQ(Between(dom, "class=\"maquina\">", "<"),
              (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
  }
}

TEST_F(Render, TheScreenshotIsAPictureOfThePage) {
  // The picture goes to the named file, so the returned output is not used. The window size is the
  // picture size that the header check below expects.
  Chromium("TRES.html", "--window-size=1000,3300 --screenshot='" +
                            (dir_.path() / "TRES.png").string() + "'");
  std::string png = plot_test::ReadFile(dir_.path() / "TRES.png");
  // The last byte read below is at 20 + 3 = 23, so the header checks need at least 24 bytes.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Joins four bytes, highest first: 0, 0, 3, 232 give 3 * 256 + 232 = 1000. The casts matter
  // where char is signed, since 232 would otherwise count as -24.
  auto big_endian = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(big_endian(16), 1000u);  // IHDR width
  EXPECT_EQ(big_endian(20), 3300u);  // IHDR height
  // Six charts of lines and text compress to far more than a blank page.
  EXPECT_GT(png.size(), 50000u);
  if (const char* keep = std::getenv("KIRVO_PLOT_SCREENSHOT")) {
    // Without overwrite_existing, copy_file would fail on the second run with the same target
    // name.
    std::filesystem::copy_file(dir_.path() / "TRES.png", keep,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace kirvo
