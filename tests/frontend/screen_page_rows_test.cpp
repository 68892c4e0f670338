// The screening page at thousands of contingencies: the 200 most critical
// listed and barred, a line that links NAME_screen.csv for the rest, the
// CSV and the JSON whole; the rows whose swing curves are written; and the
// rule that picks a network screening's contingencies to draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/network_curves.h"
#include "frontend/screen_outputs.h"

namespace kirvo {
namespace {

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) {
    ++n;
  }
  return n;
}

// A bracketed outcome whose critical duration is `critical` s.
ScreenOutcome Bracketed(int bus, double critical, bool isolates) {
  ScreenOutcome o;
  o.contingency.fault_bus.Assign(std::to_string(bus));
  Name to;
  to.Assign(std::to_string(bus + 1));
  o.contingency.opened.emplace_back(o.contingency.fault_bus, to);
  o.contingency.isolates = isolates;
  ClearingSearchResult r;
  r.step = 0.001;
  r.resolution = 0.001;
  r.range_high = 1.0;
  r.verdict = ClearingVerdict::kBracketed;
  const int steps = static_cast<int>(critical * 1000);
  r.stable.emplace();
  r.stable->duration.steps = steps;
  r.stable->duration.duration = critical;
  r.stable->stable = true;
  r.unstable.emplace();
  r.unstable->duration.steps = steps + 1;
  r.unstable->duration.duration = critical + 0.001;
  r.unstable->largest_separation = 180.5;
  o.result = r;
  return o;
}

ScreenOutcome Failed(int bus) {
  ScreenOutcome o;
  o.contingency.fault_bus.Assign(std::to_string(bus));
  o.error = "la matriz de la red es singular";
  return o;
}

// count outcomes, listed from the least critical to the most (so that the
// rank order is not the list's), every tenth one isolating.
ScreenSummary Summary(int count) {
  ScreenSummary s;
  s.case_name = "red";
  s.times = {.start = 0.0, .fault_time = 0.1, .step = 0.001, .end = 1.0};
  for (int i = 0; i < count; ++i) {
    s.outcomes.push_back(Bracketed(1000 + i, 0.9 - 0.003 * i, i % 10 == 0));
  }
  return s;
}

TEST(ScreenPageRows, ThePageListsTheTwoHundredMostCriticalAndLinksTheCsvForTheRest) {
  const ScreenSummary s = Summary(250);
  const std::string page = ScreenHtml(s);
  // Rows and bars of ranks 1 to 200, in their two groups.
  EXPECT_EQ(Count(page, "<tr data-n=\"") + Count(page, "<tr class=\"corto\" data-n=\""), 200u);
  EXPECT_EQ(Count(page, "<g class=\"fila\""), 200u);
  EXPECT_EQ(Count(page, "data-n=\"200\""), 2u);  // its bar and its row
  EXPECT_EQ(Count(page, "data-n=\"201\""), 0u);
  // Twenty of the 200 isolate (every tenth of the list, spread over it).
  const std::string isolating = page.substr(page.find("<tbody id=\"aislantes\">"));
  EXPECT_EQ(Count(isolating.substr(0, isolating.find("</tbody>")), "<tr "), 20u);
  EXPECT_NE(page.find("<p class=\"resto\" id=\"resto\">Se muestran las 200 contingencias mas "
                      "criticas de 250; las 50 restantes (N 201 a 250) estan, con todas, en "
                      "<a href=\"red_screen.csv\">red_screen.csv</a>.</p>"),
            std::string::npos);
  // The data line still counts them all; CSV and JSON keep every row.
  EXPECT_NE(page.find("<p class=\"datos\">250 contingencias"), std::string::npos);
  const std::string csv = ScreenCsv(s);
  EXPECT_EQ(Count(csv, "\n"), 251u);
  EXPECT_NE(csv.find("\n250,"), std::string::npos);
  EXPECT_EQ(Count(ScreenJson(s), "\"rank\":"), 250u);
}

TEST(ScreenPageRows, UpToTwoHundredEveryRowIsListedAndNoneIsSentElsewhere) {
  for (int count : {1, 199, 200}) {
    const std::string page = ScreenHtml(Summary(count));
    SCOPED_TRACE(count);
    EXPECT_EQ(Count(page, "<g class=\"fila\""), static_cast<std::size_t>(count));
    EXPECT_EQ(page.find("restantes"), std::string::npos);
  }
}

// The bars are those of a screening of the 200 shown alone: the same rows
// to the same scale (the least critical of all, 0.9 s, left out of it).
TEST(ScreenPageRows, TheBarsAreThoseOfTheRowsShown) {
  const ScreenSummary all = Summary(250);
  ScreenSummary shown = all;
  shown.outcomes.erase(shown.outcomes.begin(), shown.outcomes.begin() + 50);
  auto figure = [](const std::string& page) {
    const std::size_t start = page.find("<svg");
    return page.substr(start, page.find("</svg>") - start);
  };
  const std::string bars = figure(ScreenHtml(all));
  EXPECT_EQ(bars, figure(ScreenHtml(shown)));
  EXPECT_EQ(bars.find("data-critica=\"0.9\""), std::string::npos);
}

TEST(ScreenPageRows, TheRowsWhoseCurvesAreWrittenAreTheFirstThatKeepTheNetworkWhole) {
  ScreenSummary s = Summary(40);
  s.outcomes.push_back(Failed(7));
  for (std::size_t written : {std::size_t{1}, std::size_t{20}, std::size_t{40}}) {
    s.curves_written = written;
    const std::string page = ScreenHtml(s);
    SCOPED_TRACE(written);
    // 36 rows keep the network whole; the failed one has no links.
    const std::size_t drawn = std::min<std::size_t>(written, 36);
    EXPECT_EQ(Count(page, "<a class=\"curvas\" href="), 2 * drawn);
    EXPECT_EQ(Count(page, "<a class=\"curvas por-escribir\""), 2 * (36 - drawn) + 2 * 4);
  }
  // Ranks 1 .. 9 do not isolate (the list's 39 .. 31), rank 10 does (30).
  s.curves_written = 20;
  const std::string page = ScreenHtml(s);
  EXPECT_NE(page.find("<a class=\"curvas\" href=\"red_c1_critica.html\">"), std::string::npos);
  EXPECT_NE(page.find("<a class=\"curvas por-escribir\" title=\"se escriben con: kirvo plot red "
                      "--contingency 10\" href=\"red_c10_critica.html\">"),
            std::string::npos);
  EXPECT_NE(page.find("Las de las 20 mas criticas que dejan la red entera (N 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, "
                      "12,"),
            std::string::npos);
}

TEST(ScreenPageRows, ANetworkScreeningDrawsItsTwentyMostCriticalWithAResultThatKeepTheNetwork) {
  NetworkScreening screening;
  ScreenSummary& s = screening.summary;
  s.outcomes.push_back(Failed(1));
  for (int i = 0; i < 30; ++i) s.outcomes.push_back(Bracketed(100 + i, 0.5 - 0.01 * i, i % 3 == 0));
  const std::vector<NetworkCurvePlot> plots = MostCriticalNetworkCurves(screening);
  ASSERT_EQ(plots.size(), 20u);
  const std::vector<std::size_t> order = RankOutcomes(s.outcomes);
  std::size_t last_rank = 0;
  for (const NetworkCurvePlot& p : plots) {
    const ScreenOutcome& o = s.outcomes[p.index];
    EXPECT_EQ(order[p.rank - 1], p.index);
    EXPECT_GT(p.rank, last_rank);
    last_rank = p.rank;
    EXPECT_FALSE(o.contingency.isolates);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(p.critical->steps, o.result->stable->duration.steps);
    EXPECT_EQ(p.unstable->steps, o.result->unstable->duration.steps);
    EXPECT_EQ(p.unstable_separation, 180.5);
  }
  // Of the 30, ten isolate (ranks 3, 6, ... 30): the twenty others, all of
  // them, from rank 1 to 29; the failed one ranks last.
  EXPECT_EQ(plots.front().rank, 1u);
  EXPECT_EQ(plots.back().rank, 29u);
  // Fewer that qualify: as many as there are.
  s.outcomes.resize(8);
  EXPECT_EQ(MostCriticalNetworkCurves(screening).size(), 4u);
}

}  // namespace
}  // namespace kirvo
