#include "plot/plot_page.h"

#include <gtest/gtest.h>

#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Between;
using plot_test::CountOf;
using plot_test::FixtureDir;
using plot_test::PathPoints;

PlotInput FixtureInput(std::size_t reference, bool with_events) {
  PlotInput input;
  input.case_name = "TRES";
  input.results = ReadResultSet((FixtureDir() / "TRES").string());
  for (ResultSeries& s : input.results.series) {
    s.file_name = s.file_name.substr(s.file_name.rfind('/') + 1);  // as in the working directory
  }
  input.reference = reference;
  if (with_events) {
    std::string est = (FixtureDir() / "TRES.EST").string();
    input.events = ParseCaseEvents(plot_test::ReadFile(est), est);
    input.have_events = true;
  }
  return input;
}

TEST(PlotPage, HasTheSixChartsInOrderWithOneCurvePerMachine) {
  PlotInput input = FixtureInput(0, true);
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(Between(html, "class=\"titulo\">", "<"),
            (std::vector<std::string>{"Angulos de rotor", "Angulos relativos a GEN_1",
                                      "Desviacion de velocidad", "Aceleracion",
                                      "Potencia electrica", "Potencia acelerante"}));
  EXPECT_EQ(Between(html, "class=\"eje-y\">", "<"),
            (std::vector<std::string>{"grados", "grados", "rad/s electricos", "rad/s^2", "p.u.",
                                      "p.u."}));
  EXPECT_EQ(CountOf(html, "class=\"eje-x\">tiempo [s]<"), 6);
  std::vector<std::string> figures = Between(html, "<figure", "</figure>");
  ASSERT_EQ(figures.size(), 6u);
  for (const std::string& figure : figures) {
    EXPECT_EQ(CountOf(figure, "<path class=\"curva\""), 3);
    EXPECT_EQ(Between(figure, "class=\"maquina\">", "<"),
              (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
    EXPECT_EQ(Between(figure, "class=\"evento\">", "<"),
              (std::vector<std::string>{"CN 0.000 s", "F3 0.100 s", "EF 0.200 s", "FS 0.500 s"}));
  }
  EXPECT_NE(html.find("<h1>Curvas de oscilacion del caso TRES</h1>"), std::string::npos);
  EXPECT_NE(html.find("CASO DE PRUEBA SINTETICO: TRES MAQUINAS\nFALLA EN BARRA2 DESPEJADA A LOS 0.2 S"),
            std::string::npos);
  EXPECT_NE(html.find("Archivo de datos: TRES.EST - Maquinas: 3 - Referencia de los angulos "
                      "relativos: GEN_1"),
            std::string::npos);
}

TEST(PlotPage, NotesTheAsterisksOfEachFileAndNothingElseForTheFixture) {
  PlotInput input = FixtureInput(0, true);
  EXPECT_EQ(PageNotes(input),
            (std::vector<std::string>{"TRES_a.ADF: 1 valor en asteriscos (el campo es demasiado "
                                      "estrecho para el valor); se dibujan como huecos en las "
                                      "curvas."}));
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(Between(html, "<ul class=\"notas\">\n<li>", "</li>").size(), 1u);
}

TEST(PlotPage, WithoutTheCaseFileTheMarksAreLeftOutAndTheNoteSaysWhy) {
  PlotInput input = FixtureInput(0, false);
  std::vector<std::string> notes = PageNotes(input);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1], "No se encontro TRES.EST: los graficos no marcan los eventos.");
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(CountOf(html, "class=\"evento\""), 0);
  EXPECT_EQ(html.find("class=\"titulos\""), std::string::npos);
}

TEST(PlotPage, RelativeAnglesAreMeasuredFromTheChosenMachine) {
  PlotInput input = FixtureInput(2, true);  // MAQ3
  PlotCharts charts;
  PlanCharts(input, charts);
  ASSERT_EQ(charts.charts.size(), 6u);
  const Chart& rel = charts.charts[1];
  EXPECT_EQ(rel.title, "Angulos relativos a MAQ3");
  const ResultSeries& d = input.results.of(ResultQuantity::kAngle);
  // At 0.050 s: 34.896 - (-6.763) and 8.289 - (-6.763), by the file's digits.
  EXPECT_DOUBLE_EQ(rel.series->values[0][1], 41.659);
  EXPECT_DOUBLE_EQ(rel.series->values[1][1], 15.052);
  EXPECT_EQ(rel.series->values[2], std::vector<double>(d.times.size(), 0.0));
  // The reference's own curve is flat.
  std::string svg = RenderChart(rel, false);
  std::vector<std::string> paths = Between(svg, "<path class=\"curva\"", "</path>");
  ASSERT_EQ(paths.size(), 3u);
  std::vector<plot_test::Point> flat = PathPoints(plot_test::Attribute(paths[2], "d"));
  ASSERT_EQ(flat.size(), 11u);
  for (auto p : flat) EXPECT_EQ(p.y, flat[0].y);
}

// The page must open with no network: nothing is fetched, nothing runs.
TEST(PlotPage, IsSelfContained) {
  PlotInput input = FixtureInput(0, true);
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"es\">", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  for (const char* fetch : {"<script", "<link", "<img", "<iframe", "@import", "src=", "href="}) {
    EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
  }
  // The only URL is the SVG namespace name (an identifier, never fetched) and
  // the only url() references are to the clip paths on the page.
  EXPECT_EQ(CountOf(html, "http"), CountOf(html, "xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(CountOf(html, "url("), CountOf(html, "url(#area-"));
  EXPECT_EQ(CountOf(html, "url(#area-"), 6);
  for (const char* key : {"d", "rel", "w", "a", "E", "P"}) {
    EXPECT_EQ(CountOf(html, std::string("<clipPath id=\"area-") + key + "\">"), 1) << key;
  }
}

TEST(PlotPage, FileNamesFollowTheCaseName) {
  EXPECT_EQ(PlotFileNames("CASO1"),
            (std::vector<std::string>{"CASO1.html", "CASO1_d.svg", "CASO1_rel.svg", "CASO1_w.svg",
                                      "CASO1_a.svg", "CASO1_E.svg", "CASO1_P.svg"}));
}

}  // namespace
}  // namespace kirvo
