// The screening page as a browser shows it: headless Chromium loads
// NAME_screen.html from file:// with no network; the test reads back the
// document it built and takes a screenshot.  Skipped when chromium is not
// on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "json_value.h"
#include "program_run.h"
#include "testing/chromium.h"

namespace kirvo::testing {
namespace {

// Every piece of text between before and after.
std::vector<std::string> AllBetween(const std::string& text, const std::string& before,
                                    const std::string& after) {
  // Pieces come in the order of the text and don't overlap. A before that ends inside an opening
  // tag, such as "<tr", leaves the rest of that tag's attributes at the head of the piece.
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while ((at = text.find(before, at)) != std::string::npos) {
    at += before.size();
    std::size_t end = text.find(after, at);
    // A last piece that is never closed is dropped, so it lowers the count instead of running on
    // to the end of the text.
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(at, end - at));
    // The search goes on from the closing text itself, not from past it, so an after that also
    // begins the next before is still found.
    at = end;
  }
  return pieces;
}

// Runs the real program once per test in a folder of its own, so a test may rewrite the page (the
// table test does) without touching what another one loads.
class ScreenRender : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test's body from running, so the tests may count on
  // the page being there.
  void SetUp() override {
    chromium_ = ChromiumOnPath();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not on PATH";
    CopyExample(folder_, "NUEVEBAR");
    // The target of 0.3 s is what the tests below measure against: red bars, rows of class corto
    // and the one target line all follow from it.
    ProgramResult run = RunKirvo(folder_, nullptr, "screen NUEVEBAR --jobs 1 --target 0.3");
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // Loads the page once with the flags given and returns what the browser wrote to standard
  // output: the document for --dump-dom, while a screenshot goes to the file its flag names. A
  // failure or the 120 s timeout is reported with the browser's log but does not stop the caller,
  // which checks what it got back.
  std::string Chromium(const std::string& flags) {
    // The counter is raised here and read again on the next line, so the profile and the output of
    // one run share a number and a second run in the same test starts from a fresh profile.
    std::string profile = (folder_ / ("profile-" + std::to_string(++runs_))).string();
    std::string out = (folder_ / ("chromium-" + std::to_string(runs_) + ".out")).string();
    // Chromium will not start as root with its sandbox on, hence --no-sandbox for that user alone.
    // Standard error goes to its own log so that no message mixes with the document.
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

// The bars in rank order, those that isolate part of the network (the six
// step-up transformers of NUEVEBAR, opened at each end) in their group below
// the others; each bar carries its value and the axis its round ticks.
TEST_F(ScreenRender, BarsInTwoGroupsEachInRankOrderWithTheirValues) {
  std::string dom = Chromium("--dump-dom");
  ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 400);
  EXPECT_EQ(AllBetween(dom, "<h1>", "</h1>"),
            std::vector<std::string>{"Cribado de contingencias del caso NUEVEBAR"});
  // The first group heading divides the document: bars before it are the main group, bars after it
  // the isolating one.
  const std::size_t heading = dom.find("<text class=\"grupo\"");
  ASSERT_NE(heading, std::string::npos);
  std::vector<std::string> main = AllBetween(dom.substr(0, heading), "<g class=\"fila\"", "</g>");
  std::vector<std::string> isolating = AllBetween(dom.substr(heading), "<g class=\"fila\"", "</g>");
  EXPECT_EQ(main.size(), 21u);
  EXPECT_EQ(isolating.size(), 6u);
  for (const auto* group : {&main, &isolating}) {
    // Starts below any duration, so a first bar of 0 passes, and starts over for each group, since
    // rank order holds within a group and not across the two. Equal neighbours are allowed.
    double previous = -1.0;
    for (const std::string& bar : *group) {
      std::vector<std::string> critical = AllBetween(bar, "data-critica=\"", "\"");
      ASSERT_EQ(critical.size(), 1u) << bar;
      const double value = std::stod(critical[0]);
      EXPECT_GE(value, previous) << bar;
      previous = value;
      const bool red = bar.find("fill=\"#d0342c\"") != std::string::npos;
      const bool green = bar.find("fill=\"#2e8b57\"") != std::string::npos;
      EXPECT_NE(red, green) << bar;
      // The comparison is strict: 0.2999 must be red, and a bar of exactly 0.3 green.
      EXPECT_EQ(red, value < 0.3) << bar;
      // The value written at the end of the bar, as the table shows it.
      std::vector<std::string> shown = AllBetween(bar, "class=\"valor\"", "</text>");
      ASSERT_EQ(shown.size(), 1u) << bar;
      char expected[32];
      // The piece still begins with the tag's other attributes, so the comparison runs from its
      // '>' on: a value of 0.25 must read ">0.2500 s".
      std::snprintf(expected, sizeof expected, ">%.4f s", value);
      if (group == &main) {
        EXPECT_EQ(shown[0].substr(shown[0].find('>')), expected) << bar;
      } else {
        // An isolating bar carries a number in data-critica like the others, but shows these words
        // in place of a duration.
        EXPECT_EQ(shown[0].substr(shown[0].find('>')), ">inestable al despejar") << bar;
      }
    }
  }
  // BARRA_7 to BARRA_2 critical below 0.3 s; the split networks never clear.
  int short_main = 0;
  for (const std::string& bar : main) short_main += bar.find("#d0342c") != std::string::npos;
  EXPECT_EQ(short_main, 6);
  std::vector<std::string> ticks = AllBetween(dom, "<text class=\"marca\"", "</text>");
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].substr(ticks[0].find('>') + 1), "0.0");
  // The browser writes an end tag for each SVG element when it dumps the document, so "</line>" is
  // found even if the page closed the element in short form.
  EXPECT_EQ(AllBetween(dom, "<line class=\"objetivo\"", "</line>").size(), 1u);
  // The table: the same groups; the short rows marked, six of the main
  // group and the six split networks, unstable at once.
  EXPECT_EQ(AllBetween(AllBetween(dom, "<tbody id=\"principales\">", "</tbody>").at(0), "<tr", "</tr>").size(), 21u);
  EXPECT_EQ(AllBetween(AllBetween(dom, "<tbody id=\"aislantes\">", "</tbody>").at(0), "<tr", "</tr>").size(), 6u);
  // 6 short rows of the main group and all 6 isolating ones.
  EXPECT_EQ(AllBetween(dom, "<tr class=\"corto\"", "</tr>").size(), 12u);
}

// Works the table as a person would: sorts on two columns, filters, and
// follows what the links and footnote marks point at.
constexpr const char* kTableProbe = R"js(
window.addEventListener("load", function () {
  var out = {};
  function rows(id) { return Array.prototype.slice.call(document.getElementById(id).rows); }
  function values(id, column) {
    return rows(id).map(function (r) { return Number(r.cells[column].getAttribute("data-valor")); });
  }
  function descending(v) { return v.every(function (x, i) { return i === 0 || v[i - 1] >= x; }); }
  var heads = document.querySelectorAll("#contingencias thead th");
  heads[3].click();
  heads[3].click();
  out.criticalDescending = descending(values("principales", 3)) && descending(values("aislantes", 3));
  out.firstCritical = values("principales", 3)[0];
  out.groupsKept = rows("principales").length + "/" + rows("aislantes").length;
  heads[1].click();
  var buses = rows("principales").map(function (r) { return r.cells[1].textContent; });
  out.busesSorted = buses.every(function (b, i) { return i === 0 || buses[i - 1] <= b; });
  window.kirvoFilter("barra_7");
  var shown = rows("principales").concat(rows("aislantes")).filter(function (r) { return !r.hidden; });
  out.filteredShown = shown.length;
  out.filteredAllMatch = shown.every(function (r) { return r.textContent.indexOf("BARRA_7") >= 0; });
  out.count = document.getElementById("cuenta").textContent;
  window.kirvoFilter("");
  out.unfiltered = rows("principales").concat(rows("aislantes")).filter(function (r) { return !r.hidden; }).length;
  // Links: each row's pages under its rank; only the most critical ones written.
  out.linksRight = true;
  out.written = [];
  rows("principales").concat(rows("aislantes")).forEach(function (r) {
    var n = r.getAttribute("data-n");
    Array.prototype.forEach.call(r.querySelectorAll("a.curvas"), function (a) {
      var href = a.getAttribute("href");
      if (href !== "NUEVEBAR_c" + n + "_critica.html" && href !== "NUEVEBAR_c" + n + "_inestable.html") {
        out.linksRight = false;
      }
      if (!a.classList.contains("por-escribir")) out.written.push(href);
      else if (a.title.indexOf("kirvo plot NUEVEBAR --contingency " + n) < 0) out.linksRight = false;
    });
  });
  out.rowsWithLinks = document.querySelectorAll("#contingencias tbody tr a.curvas").length;
  // Footnotes: every mark points at its note; the isolating rows at theirs.
  out.marksResolve = Array.prototype.every.call(document.querySelectorAll("a.nota"), function (a) {
    var note = document.getElementById(a.getAttribute("href").substring(1));
    return note !== null && note.parentNode.id === "notas-tabla" && note.textContent.length > 0;
  });
  out.isolatingNoted = rows("aislantes").every(function (r) {
    return Array.prototype.some.call(r.querySelectorAll("a.nota"), function (a) {
      return document.getElementById(a.getAttribute("href").substring(1)).textContent ===
             "aisla parte de la red";
    });
  });
  out.notes = document.querySelectorAll("#notas-tabla li").length;
  var pre = document.createElement("pre");
  pre.id = "resultado";
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
)js";

// Puts the probe at the end of the page's body, lets the browser run it, and reads its findings
// back as JSON from the element it adds to the document.
TEST_F(ScreenRender, TheTableSortsFiltersAndLinksEachRowToItsCurves) {
  std::string page = ReadFile(folder_ / "NUEVEBAR_screen.html");
  // The 7 characters replaced are "</body>" itself, which is put back after the script.
  page.replace(page.rfind("</body>"), 7, std::string("<script>") + kTableProbe + "</script>\n</body>");
  WriteFile(folder_ / "NUEVEBAR_screen.html", page);
  // The time budget is virtual: the browser runs its clock ahead by 3000 ms before dumping, so the
  // load handler has run by then.
  std::string dom = Chromium("--dump-dom --virtual-time-budget=3000");
  // The probe's source is in the dump too, but it builds the element by calls and never spells out
  // this tag, so exactly one match is expected.
  std::vector<std::string> result = AllBetween(dom, "<pre id=\"resultado\">", "</pre>");
  ASSERT_EQ(result.size(), 1u) << dom.substr(0, 2000);
  std::string json = result[0];
  for (std::size_t at = 0; (at = json.find("&quot;", at)) != std::string::npos;) json.replace(at, 6, "\"");
  const JsonValue r = ParseJson(json);
  EXPECT_TRUE(r["criticalDescending"].boolean);
  EXPECT_EQ(r["groupsKept"].text, "21/6");
  // After the descending sort the first row holds the largest value. Only 6 of the 21 rows are
  // below 0.3 s, so it must lie above.
  EXPECT_GT(r["firstCritical"].number, 0.3);
  EXPECT_TRUE(r["busesSorted"].boolean);
  EXPECT_GT(r["filteredShown"].number, 0);
  // Fewer than all 27 rows, or the filter hid nothing. The probe types barra_7 in lower case and
  // looks for BARRA_7 in the rows left, so the filter has to ignore case.
  EXPECT_LT(r["filteredShown"].number, 27);
  EXPECT_TRUE(r["filteredAllMatch"].boolean);
  // The cast matters: std::to_string of a double would give "8.000000" where the page says "8".
  EXPECT_EQ(r["count"].text, std::to_string(static_cast<int>(r["filteredShown"].number)) +
                                 " de 27 contingencias");
  EXPECT_EQ(r["unfiltered"].number, 27);
  EXPECT_TRUE(r["linksRight"].boolean);
  // Both pages of the most critical contingency, and they are there.
  ASSERT_EQ(r["written"].items.size(), 2u);
  for (const JsonValue& file : r["written"].items) {
    EXPECT_TRUE(std::filesystem::exists(folder_ / file.text)) << file.text;
  }
  // The split networks take ranks 1 to 6, so the first contingency with curves to write is rank 7.
  // Searching backwards from position 0 makes this a test of the prefix.
  EXPECT_EQ(r["written"].items[0].text.rfind("NUEVEBAR_c7_", 0), 0u);  // after the six split ones
  // Counts links, not rows: 21 rows with two links each and 6 with one, 48 in all.
  EXPECT_EQ(r["rowsWithLinks"].number, 21 * 2 + 6);  // a split network has no stable duration
  EXPECT_TRUE(r["marksResolve"].boolean);
  // Also keeps the check above from passing on a page without marks, since each isolating row must
  // have at least one.
  EXPECT_TRUE(r["isolatingNoted"].boolean);
  EXPECT_GE(r["notes"].number, 2);
}

// Checks that the file is a PNG and too large to be an empty page; it does not compare the picture
// with a stored one.
TEST_F(ScreenRender, TheScreenshotIsAPictureOfThePage) {
  const std::string png_path = (folder_ / "screen.png").string();
  Chromium("--window-size=1000,1400 --screenshot='" + png_path + "'");
  std::string png = ReadFile(png_path);
  ASSERT_GT(png.size(), 24u);
  // The eight bytes that open every PNG file.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Bars, labels and a table compress to far more than a blank page.
  EXPECT_GT(png.size(), 30000u);
  // Names a file to keep a copy of the picture in, for looking at by eye. The size check above is
  // not fatal, so a picture that came out too small is kept as well.
  if (const char* keep = std::getenv("KIRVO_SCREEN_SCREENSHOT")) {
    WriteFile(keep, png);
  }
}

}  // namespace
}  // namespace kirvo::testing
