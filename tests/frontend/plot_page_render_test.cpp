// The swing-curve pages of the example cases as headless Chromium lays them
// out: a probe script added to a copy of the page measures the event labels
// and the legend, works the reference and unit switches, and writes what it
// saw into the page for --dump-dom.  Skipped when chromium is not on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "json_value.h"
#include "frontend/plot_command.h"
#include "plot/plot_fixture.h"
#include "testing/chromium.h"

namespace kirvo {
namespace {

using ::kirvo::testing::ChromiumOnPath;
using ::kirvo::testing::JsonValue;
using ::kirvo::testing::ParseJson;
using plot_test::Between;

// For every chart: the label boxes of its band, every pair that overlaps,
// and labels that leave the chart.  For the first chart: the legend's
// boxes before and while the cursor is over the plot.  Then the reference
// and Hz switches, checked against the angle and speed data they start from;
// last, the first chart saved as SVG and as PNG.
constexpr const char* kLayoutProbe = R"js(
window.addEventListener("load", function () {
  setTimeout(function () {
    var out = {charts: []};
    function box(e) { var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }
    function overlap(a, b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }
    window.kirvoCharts.forEach(function (u) {
      var labels = Array.prototype.slice.call(u.root.querySelectorAll(".banda .evento"));
      var boxes = labels.map(box), chart = box(u.root), wrap = box(u.root.querySelector(".u-wrap"));
      var c = {labels: labels.map(function (e) { return e.textContent; }), overlaps: [],
               outside: [], belowBand: 0};
      for (var i = 0; i < boxes.length; i++) {
        if (boxes[i][0] < chart[0] - 0.5 || boxes[i][2] > chart[2] + 0.5) c.outside.push(c.labels[i]);
        if (boxes[i][3] > wrap[1] + 0.5) c.belowBand++;
        for (var j = i + 1; j < boxes.length; j++) {
          if (overlap(boxes[i], boxes[j])) c.overlaps.push(c.labels[i] + " / " + c.labels[j]);
        }
      }
      out.charts.push(c);
    });
    var u = window.kirvoCharts[0], over = u.over, r = over.getBoundingClientRect();
    function legendBoxes() {
      return [box(u.root.querySelector(".u-legend"))].concat(Array.prototype.map.call(
          u.root.querySelectorAll(".u-legend .u-series"), box));
    }
    var before = legendBoxes();
    ["mouseenter", "mousemove"].forEach(function (type) {
      over.dispatchEvent(new MouseEvent(type, {clientX: r.left + 0.6 * r.width,
          clientY: r.top + r.height / 2, bubbles: true, view: window}));
    });
    var during = legendBoxes();
    out.hovered = u.cursor.idx != null;
    out.legendValues = Array.prototype.map.call(u.root.querySelectorAll(".u-legend .u-value"),
                                                function (e) { return e.textContent; });
    out.legendMoved = JSON.stringify(before) !== JSON.stringify(during);
    out.swatchDashes = Array.prototype.map.call(u.root.querySelectorAll(".u-legend .u-marker line"),
        function (l) { return l.getAttribute("stroke-dasharray") || ""; });
    out.swatchColours = Array.prototype.map.call(u.root.querySelectorAll(".u-legend .u-marker line"),
        function (l) { return l.getAttribute("stroke"); });
    out.axisTicks = [u.axes[0]._values, u.axes[1]._values];
    // The reference switch: every machine, then the centre of inertia.
    var page = JSON.parse(document.getElementById("datos-curvas").textContent);
    var d = window.kirvoCharts[0].data, rel = window.kirvoCharts[1];
    var select = document.getElementById("referencia");
    var worst = 0, zero = 0, changed = false, first = rel.data[1].slice();
    for (var ref = 0; ref < d.length - 1; ref++) {
      select.value = String(ref);
      select.dispatchEvent(new Event("change"));
      if (String(ref) === String(page.reference)) continue;
      if (rel.data[1].some(function (v, i) { return v !== first[i]; })) changed = true;
      for (var i = 0; i < d[0].length; i++) {
        if (d[1 + ref][i] == null) continue;
        zero = Math.max(zero, Math.abs(rel.data[1 + ref][i]));
        for (var m = 0; m < d.length - 1; m++) {
          worst = Math.max(worst, Math.abs(rel.data[1 + m][i] - (d[1 + m][i] - d[1 + ref][i])));
        }
      }
    }
    out.referenceChanged = changed;
    out.referenceWorst = worst;
    out.referenceOwnCurve = zero;
    out.relTitle = rel.root.querySelector(".u-title").textContent;
    out.relHeading = document.getElementById("referencia-actual").textContent;
    var coi = Array.prototype.some.call(select.options, function (o) { return o.value === "coi"; });
    out.coiOffered = coi;
    if (coi) {
      select.value = "coi";
      select.dispatchEvent(new Event("change"));
      var weighted = 0;
      for (var i = 0; i < rel.data[0].length; i++) {
        var sum = 0;
        for (var m = 0; m < page.inertia.length; m++) sum += page.inertia[m] * rel.data[1 + m][i];
        if (!isNaN(sum)) weighted = Math.max(weighted, Math.abs(sum));
      }
      out.coiWeightedSum = weighted;
      out.coiTitle = rel.root.querySelector(".u-title").textContent;
      out.coiHeading = document.getElementById("referencia-actual").textContent;
    }
    // Speed as frequency deviation: each value over 2 pi, and back.
    var w = window.kirvoCharts[2], speeds = w.data.map(function (s) { return s.slice(); });
    var hertz = document.getElementById("hercios");
    hertz.checked = true;
    hertz.dispatchEvent(new Event("change"));
    var hzWorst = 0, largest = 0;
    for (var m = 1; m < speeds.length; m++) {
      for (var i = 0; i < speeds[m].length; i++) {
        if (speeds[m][i] == null) continue;
        largest = Math.max(largest, Math.abs(speeds[m][i]));
        hzWorst = Math.max(hzWorst, Math.abs(w.data[m][i] * 2 * Math.PI - speeds[m][i]));
      }
    }
    out.hzWorst = hzWorst;
    out.speedLargest = largest;
    out.hzTitle = w.root.querySelector(".u-title").textContent;
    out.hzUnit = w.axes[1].label();
    hertz.checked = false;
    hertz.dispatchEvent(new Event("change"));
    out.backToRadians = JSON.stringify(w.data) === JSON.stringify(speeds);
    // The chart saved as SVG is a well-formed image with one curve per machine shown.
    var svg = new DOMParser().parseFromString(window.kirvoChartSvg(0), "image/svg+xml");
    out.svgError = svg.getElementsByTagName("parsererror").length;
    out.svgCurves = svg.querySelectorAll("path.curva").length;
    out.svgLabels = Array.prototype.map.call(svg.querySelectorAll("text.evento"),
                                             function (t) { return t.textContent; });
    // The same chart as PNG: drawn from that image at twice its size.
    window.kirvoChartPng(0, function (png) {
      out.pngType = png ? png.type : "";
      out.pngSize = png ? png.size : 0;
      var pre = document.createElement("pre");
      pre.id = "resultado";
      pre.textContent = JSON.stringify(out);
      document.body.appendChild(pre);
    });
  }, 100);
});
)js";

class PageLayout : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    chromium_ = ChromiumOnPath();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not on PATH";
  }

  // Runs the example case, plots it and loads the page with the probe.
  JsonValue Probe(const std::string& name) {
    const std::filesystem::path source =
        std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / (name + ".EST");
    EXPECT_EQ(plot_test::RunStudy(dir_.path(), source), 0);
    {
      plot_test::WorkingDirectory cwd(dir_.path());
      EXPECT_EQ(plot_test::RunCaptured(RunPlot, "plot", {name}).status, kExitNormal);
    }
    std::string page = plot_test::ReadFile(dir_.path() / (name + ".html"));
    page.replace(page.rfind("</body>"), 7,
                 std::string("<script>") + kLayoutProbe + "</script>\n</body>");
    plot_test::WriteFile(dir_.path() / "probe.html", page);
    const std::filesystem::path out = dir_.path() / "chromium.out";
    const std::string command =
        "timeout 120 '" + chromium_ +
        "' --headless --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--window-size=1000,900 --user-data-dir='" + (dir_.path() / "profile").string() + "' " +
        (::geteuid() == 0 ? "--no-sandbox " : "") +
        "--dump-dom --virtual-time-budget=10000 'file://" + (dir_.path() / "probe.html").string() +
        "' >'" + out.string() + "' 2>'" + out.string() + ".log'";
    EXPECT_EQ(std::system(command.c_str()), 0) << plot_test::ReadFile(out.string() + ".log");
    const std::string dom = plot_test::ReadFile(out);
    std::vector<std::string> result = Between(dom, "<pre id=\"resultado\">", "</pre>");
    if (result.size() != 1u) {
      ADD_FAILURE() << dom.substr(0, 2000);
      return {};
    }
    std::string json = result[0];
    for (std::size_t at = 0; (at = json.find("&quot;", at)) != std::string::npos;) json.replace(at, 6, "\"");
    for (std::size_t at = 0; (at = json.find("&amp;", at)) != std::string::npos; ++at) json.replace(at, 5, "&");
    return ParseJson(json);
  }

  std::string chromium_;
  plot_test::TempDir dir_;
};

TEST_P(PageLayout, LabelsNeverCoverEachOtherAndTheSwitchesRedraw) {
  const JsonValue r = Probe(GetParam());
  ASSERT_EQ(r.kind, JsonValue::Kind::kObject);
  ASSERT_EQ(r["charts"].items.size(), 6u);
  for (const JsonValue& c : r["charts"].items) {
    EXPECT_GE(c["labels"].items.size(), 3u);  // CN, the fault, its clearing, FS at least
    EXPECT_TRUE(c["overlaps"].items.empty()) << c["overlaps"].items[0].text;
    EXPECT_TRUE(c["outside"].items.empty()) << c["outside"].items[0].text;
    EXPECT_EQ(c["belowBand"].number, 0) << "a label reaches into the plot";
  }
  // Every event acts somewhere the label names: the fault's bus at least.
  bool fault_named = false;
  for (const JsonValue& label : r["charts"].items[0]["labels"].items) {
    fault_named = fault_named || label.text.rfind("F3 ", 0) == 0;
    if (label.text.rfind("F3 ", 0) == 0) {
      EXPECT_NE(label.text.find(" B"), std::string::npos) << label.text;
    }
  }
  EXPECT_TRUE(fault_named);
  // The legend stays where it is while the cursor reads values into it.
  EXPECT_TRUE(r["hovered"].boolean);
  EXPECT_NE(r["legendValues"].items.at(1).text, "-");
  EXPECT_FALSE(r["legendMoved"].boolean);
  // Each swatch is drawn as its curve: colours repeat only with a dash.
  const auto& dashes = r["swatchDashes"].items;
  const auto& colours = r["swatchColours"].items;
  ASSERT_EQ(dashes.size(), colours.size());
  for (std::size_t a = 0; a < colours.size(); ++a) {
    for (std::size_t b = a + 1; b < colours.size(); ++b) {
      EXPECT_FALSE(colours[a].text == colours[b].text && dashes[a].text == dashes[b].text)
          << "machines " << a + 1 << " and " << b + 1 << " look alike";
    }
  }
  // No thousands separators on the axes.
  for (const JsonValue& axis : r["axisTicks"].items) {
    for (const JsonValue& tick : axis.items) EXPECT_EQ(tick.text.find(','), std::string::npos) << tick.text;
  }
  // Another reference redraws the relative angles as differences of the
  // angle chart's samples; its own curve is then zero.
  EXPECT_TRUE(r["referenceChanged"].boolean);
  EXPECT_LT(r["referenceWorst"].number, 1e-9);
  EXPECT_EQ(r["referenceOwnCurve"].number, 0.0);
  EXPECT_EQ(r["relTitle"].text.rfind("Angulos relativos a ", 0), 0u);
  // The page's heading names the reference chosen, not the one it opened with.
  EXPECT_EQ("Angulos relativos a " + r["relHeading"].text, r["relTitle"].text);
  ASSERT_TRUE(r["coiOffered"].boolean);
  EXPECT_LT(r["coiWeightedSum"].number, 1e-6);  // sum H (delta - delta_coi) = 0
  EXPECT_EQ(r["coiTitle"].text, "Angulos relativos al centro de inercia");
  EXPECT_EQ(r["coiHeading"].text, "el centro de inercia");
  // Hz: every speed deviation over 2 pi; unchecked, the rad/s values return.
  EXPECT_GT(r["speedLargest"].number, 0.1);
  EXPECT_LT(r["hzWorst"].number, 1e-9 * r["speedLargest"].number);
  EXPECT_EQ(r["hzTitle"].text, "Desviacion de frecuencia");
  EXPECT_EQ(r["hzUnit"].text, "Hz");
  EXPECT_TRUE(r["backToRadians"].boolean);
  // The chart as an SVG image: well formed, a curve per machine, the labels.
  EXPECT_EQ(r["svgError"].number, 0);
  EXPECT_EQ(r["svgCurves"].number, static_cast<double>(colours.size()));
  EXPECT_EQ(r["svgLabels"].items.size(), r["charts"].items[0]["labels"].items.size());
  EXPECT_EQ(r["pngType"].text, "image/png");
  EXPECT_GT(r["pngSize"].number, 20000) << "curves, labels and axes are far more than a blank image";
}

INSTANTIATE_TEST_SUITE_P(Examples, PageLayout, ::testing::Values("CASE39", "NUEVEBAR", "MAXIMO"));

}  // namespace
}  // namespace kirvo
