// The screening page as a browser shows it: headless Chromium loads
// NAME_screen.html from file:// with no network; the test reads back the
// document it built and takes a screenshot.  Skipped when chromium is not
// on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"
#include "testing/chromium.h"

namespace kirvo::testing {
namespace {

// Every piece of text between before and after.
std::vector<std::string> AllBetween(const std::string& text, const std::string& before,
                                    const std::string& after) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while ((at = text.find(before, at)) != std::string::npos) {
    at += before.size();
    std::size_t end = text.find(after, at);
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

class ScreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = ChromiumOnPath();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not on PATH";
    CopyExample(folder_, "NUEVEBAR");
    ProgramResult run = RunKirvo(folder_, nullptr, "screen NUEVEBAR --jobs 1 --target 0.3");
    ASSERT_EQ(run.status, 0) << run.err;
  }

  std::string Chromium(const std::string& flags) {
    std::string profile = (folder_ / ("profile-" + std::to_string(++runs_))).string();
    std::string out = (folder_ / ("chromium-" + std::to_string(runs_) + ".out")).string();
    std::string command = "timeout 120 '" + chromium_ +
                          "' --headless --disable-gpu --disable-quic --no-first-run "
                          "--disable-background-networking --disable-component-update "
                          "--disable-sync --user-data-dir='" + profile + "' " +
                          (::geteuid() == 0 ? "--no-sandbox " : "") + flags + " 'file://" +
                          (folder_ / "NUEVEBAR_screen.html").string() + "' >'" + out +
                          "' 2>'" + out + ".log'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadFile(out + ".log");
    return ReadFile(out);
  }

  std::string chromium_;
  ScratchFolder folder_;
  int runs_ = 0;
};

TEST_F(ScreenRender, OneBarPerContingencySortedAndColouredAgainstTheTarget) {
  std::string dom = Chromium("--dump-dom");
  ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_EQ(AllBetween(dom, "<h1>", "</h1>"),
            std::vector<std::string>{"Cribado de contingencias del caso NUEVEBAR"});
  std::vector<std::string> bars = AllBetween(dom, "<rect class=\"barra\"", "</rect>");
  ASSERT_EQ(bars.size(), 27u);
  double previous = -1.0;
  int short_bars = 0;
  for (const std::string& bar : bars) {
    std::vector<std::string> critical = AllBetween(bar, "data-critica=\"", "\"");
    ASSERT_EQ(critical.size(), 1u) << bar;
    const double value = std::stod(critical[0]);
    EXPECT_GE(value, previous) << bar;
    previous = value;
    const bool red = bar.find("fill=\"#d0342c\"") != std::string::npos;
    const bool green = bar.find("fill=\"#2e8b57\"") != std::string::npos;
    EXPECT_NE(red, green) << bar;
    EXPECT_EQ(red, value < 0.3) << bar;
    short_bars += red;
  }
  // Six split networks at 0 s and BARRA_7 to BARRA_2 up to 0.26 s.
  EXPECT_EQ(short_bars, 12);
  EXPECT_EQ(AllBetween(dom, "<line class=\"objetivo\"", "</line>").size(), 1u);
  // The table: a row per contingency, the short ones marked.
  EXPECT_EQ(AllBetween(dom, "<tr", "</tr>").size(), 28u);
  EXPECT_EQ(AllBetween(dom, "<tr class=\"corto\">", "</tr>").size(), 12u);
}

TEST_F(ScreenRender, TheScreenshotIsAPictureOfThePage) {
  const std::string png_path = (folder_ / "screen.png").string();
  Chromium("--window-size=1000,1400 --screenshot='" + png_path + "'");
  std::string png = ReadFile(png_path);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Bars, labels and a table compress to far more than a blank page.
  EXPECT_GT(png.size(), 30000u);
  if (const char* keep = std::getenv("KIRVO_SCREEN_SCREENSHOT")) {
    WriteFile(keep, png);
  }
}

}  // namespace
}  // namespace kirvo::testing
