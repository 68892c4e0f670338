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

#include "frontend/plot_command.h"
#include "plot/plot_fixture.h"
#include "testing/chromium.h"

namespace kirvo {
namespace {

using ::kirvo::testing::ChromiumOnPath;
using plot_test::Between;
using plot_test::CountOf;

// Drives the first chart of a page with mouse events once it has loaded.
constexpr const char* kInteractionProbe = R"js(
window.addEventListener("load", function () {
  setTimeout(function () {
    var out = {};
    var u = window.kirvoCharts[0];
    var over = u.over, r = over.getBoundingClientRect();
    function mouse(type, fx, target) {
      var init = {clientX: r.left + fx * r.width, clientY: r.top + r.height / 2, bubbles: true,
                  cancelable: true, button: 0, buttons: type === "mouseup" ? 0 : 1,
                  movementX: 1, movementY: 1, view: window};
      (target || over).dispatchEvent(new MouseEvent(type, init));
    }
    mouse("mouseenter", 0.5);
    mouse("mousemove", 0.5);
    out.hover = u.cursor.idx;
    out.legend = Array.prototype.map.call(
        document.querySelectorAll("#u-d .u-value"), function (e) { return e.textContent; });
    var before = [u.scales.x.min, u.scales.x.max];
    mouse("mousedown", 0.25);
    mouse("mousemove", 0.4);
    mouse("mousemove", 0.5);
    mouse("mouseup", 0.5, document);
    setTimeout(function () {  // the chart applies the new scale on its next turn
      out.zoomed = u.scales.x.min > before[0] + 0.1 * (before[1] - before[0]) &&
                   u.scales.x.max < before[1] - 0.4 * (before[1] - before[0]);
      out.range = [u.scales.x.min, u.scales.x.max];
      var other = window.kirvoCharts[5];
      out.others = other.scales.x.min === u.scales.x.min && other.scales.x.max === u.scales.x.max;
      var entry = document.querySelectorAll("#u-d .u-legend .u-series")[2].querySelector("th");
      entry.dispatchEvent(new MouseEvent("click", {bubbles: true, button: 0}));
      out.shown = u.series.map(function (s) { return s.show; });
      out.otherHidden = window.kirvoCharts[5].series.map(function (s) { return s.show; });
      entry.dispatchEvent(new MouseEvent("click", {bubbles: true, button: 0}));
      out.again = u.series.map(function (s) { return s.show; });
      out.charts = window.kirvoCharts.map(function (c) { return c.data[0].length; });
      var pre = document.createElement("pre");
      pre.id = "resultado";
      pre.textContent = JSON.stringify(out);
      document.body.appendChild(pre);
    }, 50);
  }, 100);
});
)js";

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = ChromiumOnPath();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not on PATH";
    plot_test::CopyFixture(dir_.path());
    plot_test::WorkingDirectory cwd(dir_.path());
    ASSERT_EQ(plot_test::RunCaptured(RunPlot, "plot", {"TRES"}).status, kExitNormal);
  }

  // Runs headless chromium on a file of the folder with the extra flags;
  // returns what it wrote on standard output.
  std::string Chromium(const std::string& file, const std::string& flags) {
    std::filesystem::path profile = dir_.path() / ("profile-" + std::to_string(++runs_));
    std::filesystem::create_directory(profile);
    std::filesystem::path out = dir_.path() / ("chromium-" + std::to_string(runs_) + ".out");
    std::string command = "timeout 120 '" + chromium_ +
                          "' --headless --disable-gpu --disable-quic --no-first-run "
                          "--disable-background-networking --disable-component-update "
                          "--disable-sync --user-data-dir='" + profile.string() + "' " +
                          (::geteuid() == 0 ? "--no-sandbox " : "") + flags + " 'file://" +
                          (dir_.path() / file).string() + "' >'" + out.string() + "' 2>'" +
                          out.string() + ".log'";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command << "\n" << plot_test::ReadFile(out.string() + ".log");
    return plot_test::ReadFile(out);
  }

  std::string chromium_;
  plot_test::TempDir dir_;
  int runs_ = 0;
};

// The script builds one uPlot chart per quantity, with its title, a legend
// of the time and the machines, and its axis labels.
TEST_F(Render, ThePageShowsSixInteractiveChartsWithTheirLegendsAndAxes) {
  std::string dom = Chromium("TRES.html", "--dump-dom --virtual-time-budget=3000");
  ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_NE(dom.find("<html lang=\"es\" class=\"interactivo\">"), std::string::npos);
  EXPECT_EQ(Between(dom, "<h1>", "</h1>"),
            std::vector<std::string>{"Curvas de oscilacion del caso TRES"});
  EXPECT_EQ(Between(dom, "class=\"u-title\">", "<"),
            (std::vector<std::string>{"Angulos de rotor", "Angulos relativos a GEN_1",
                                      "Desviacion de velocidad", "Aceleracion",
                                      "Potencia electrica", "Potencia acelerante"}));
  EXPECT_EQ(CountOf(dom, "<canvas"), 6);
  std::vector<std::string> labels = Between(dom, "class=\"u-label\">", "<");
  ASSERT_EQ(labels.size(), 24u);
  for (std::size_t c = 0; c < 6; ++c) {
    EXPECT_EQ(std::vector<std::string>(labels.begin() + 4 * c, labels.begin() + 4 * c + 4),
              (std::vector<std::string>{"tiempo [s]", "GEN_1", "G2 NORTE", "MAQ3"}));
  }
  EXPECT_EQ(CountOf(dom, ">tiempo [s]</div>"), 6);  // the legends' time entry; axes are drawn
  EXPECT_NE(dom.find("class=\"veredicto estable\" id=\"veredicto\">ESTABLE"), std::string::npos);
  EXPECT_EQ(Between(dom, "<li>", "</li>").size(), 4u);
  EXPECT_NE(dom.find("TRES_a.ADF: 1 valor en asteriscos"), std::string::npos);
}

// Hovering, dragging and a click on the legend, as a person would do them,
// dispatched as mouse events by a script added to a copy of the page; the
// script writes what the charts did into the page for --dump-dom.
TEST_F(Render, TheChartsAnswerHoverDragAndLegendClicks) {
  std::string page = plot_test::ReadFile(dir_.path() / "TRES.html");
  page.replace(page.rfind("</body>"), 7, std::string("<script>") + kInteractionProbe +
                                             "</script>\n</body>");
  plot_test::WriteFile(dir_.path() / "probe.html", page);
  std::string dom = Chromium("probe.html", "--dump-dom --virtual-time-budget=5000");
  std::vector<std::string> result = Between(dom, "<pre id=\"resultado\">", "</pre>");
  ASSERT_EQ(result.size(), 1u) << dom.substr(0, 2000);
  const std::string& r = result[0];
  SCOPED_TRACE(r);
  // Hover: the cursor sits on a sample and the legend shows its values.
  EXPECT_NE(r.find("\"hover\":5,"), std::string::npos);  // the middle sample, 0.250 s
  EXPECT_NE(r.find("\"legend\":[\"0.2500\""), std::string::npos);
  EXPECT_EQ(r.find("\"legend\":[\"-\""), std::string::npos);
  // Drag from a quarter to a half of the width: the time axis shows that part only.
  EXPECT_NE(r.find("\"zoomed\":true"), std::string::npos);
  // A click on the second machine's legend entry hides it, a second shows it.
  EXPECT_NE(r.find("\"shown\":[true,true,false,true],"), std::string::npos);
  EXPECT_NE(r.find("\"again\":[true,true,true,true]"), std::string::npos);
  // The six charts share one cursor: the zoom and the hidden machine follow.
  EXPECT_NE(r.find("\"others\":true"), std::string::npos);
  EXPECT_NE(r.find("\"otherHidden\":[true,true,false,true]"), std::string::npos);
}

// MAXIMO's 270 009 samples per curve, thinned: the page opens, its six
// charts are drawn and answer the mouse like the small one.
TEST_F(Render, TheThinnedPageOfALongRunOpensAndAnswersTheMouse) {
  const std::filesystem::path source =
      std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / "maximo" / "MAXIMO.EST";
  ASSERT_EQ(plot_test::RunStudy(dir_.path(), source), 0);
  {
    plot_test::WorkingDirectory cwd(dir_.path());
    ASSERT_EQ(plot_test::RunCaptured(RunPlot, "plot", {"MAXIMO"}).status, kExitNormal);
  }
  std::string page = plot_test::ReadFile(dir_.path() / "MAXIMO.html");
  page.replace(page.rfind("</body>"), 7, std::string("<script>") + kInteractionProbe +
                                             "</script>\n</body>");
  plot_test::WriteFile(dir_.path() / "probe.html", page);
  std::string dom = Chromium("probe.html", "--dump-dom --virtual-time-budget=10000");
  std::vector<std::string> result = Between(dom, "<pre id=\"resultado\">", "</pre>");
  ASSERT_EQ(result.size(), 1u) << dom.substr(0, 2000);
  const std::string& r = result[0];
  SCOPED_TRACE(r);
  EXPECT_EQ(r.find("\"hover\":null"), std::string::npos);
  EXPECT_NE(r.find("\"zoomed\":true"), std::string::npos);
  EXPECT_NE(r.find("\"shown\":[true,true,false,true,true,true,true,true,true,true,true],"),
            std::string::npos);
  EXPECT_NE(r.find("\"again\":[true,true,true,true,true,true,true,true,true,true,true]"),
            std::string::npos);
  std::vector<std::string> sizes = Between(r, "\"charts\":[", "]");
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(CountOf(sizes[0], ","), 5);  // six charts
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
    EXPECT_EQ(Between(dom, "class=\"evento\">", "<"),
              (std::vector<std::string>{"CN 0.000 s", "F3 BARRA2 0.100 s",
                                        "EF BARRA2 0.250 s (escrito 0.200 s)",
                                        "FS 0.500 s (escrito 0.400 s)"}));
  }
}

TEST_F(Render, TheScreenshotIsAPictureOfThePage) {
  Chromium("TRES.html", "--window-size=1000,3300 --screenshot='" +
                            (dir_.path() / "TRES.png").string() + "'");
  std::string png = plot_test::ReadFile(dir_.path() / "TRES.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto big_endian = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(big_endian(16), 1000u);  // IHDR width
  EXPECT_EQ(big_endian(20), 3300u);  // IHDR height
  // Six charts of lines and text compress to far more than a blank page.
  EXPECT_GT(png.size(), 50000u);
  if (const char* keep = std::getenv("KIRVO_PLOT_SCREENSHOT")) {
    std::filesystem::copy_file(dir_.path() / "TRES.png", keep,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace kirvo
