/*
 * These tests check the plotted page and its charts as text, without going through the command
 * line or writing output files. FixtureInput reads the TRES results, optionally with the case's
 * events, and computes the run's verdict. PlanCharts then fills a PlotCharts from that input, and
 * RenderChart and RenderPage turn it into SVG and HTML, which the tests search for exact
 * fragments. Input changes must therefore come before PlanCharts. Notes, file names and writing
 * rates are tested by direct calls to their own functions.
 */
#include "plot/plot_page.h"

#include <gtest/gtest.h>

#include "plot/chart_script.h"
#include "plot/run_record.h"
#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Between;
using plot_test::CountOf;
using plot_test::FixtureDir;
using plot_test::PathPoints;

// The fixture run as the plot command reads it, judged at threshold.
PlotInput FixtureInput(std::size_t reference, bool with_events,
                       double threshold = kDefaultThresholdDegrees) {
  PlotInput input;
  input.case_name = "TRES";
  input.results = ReadResultSet((FixtureDir() / "TRES").string());
  for (ResultSeries& s : input.results.series) {
    // Reading by full path leaves the folder in file_name, which would then show up in notes such
    // as "TRES_a.ADF: 1 valor en asteriscos". When there is no slash, rfind gives npos, and adding
    // 1 wraps to 0, so the whole name is kept.
    s.file_name = s.file_name.substr(s.file_name.rfind('/') + 1);  // as in the working directory
  }
  // Counted from 0, unlike the command's --reference option: 2 here is the machine chosen there
  // with 3.
  input.reference.machine = reference;
  if (with_events) {
    std::string est = (FixtureDir() / "TRES.EST").string();
    input.events = ParseCaseEvents(plot_test::ReadFile(est), est);
    input.have_events = true;
  }
  // This comes last because it needs the results and, when there are any, the events. A null
  // pointer stands for a run without its case file.
  input.run = ResultOfFiles(input.results, with_events ? &input.events : nullptr, threshold);
  return input;
}

// The times follow from steps of 0.05 s and trunc(duration/step) + 1 steps per period. The first
// period lasts 0.1 s, so it takes 3 steps: 0, 0.05 and 0.10. The second also takes 3 and ends at
// 0.25 instead of the written 0.20. The third lasts 0.2 s, takes 5 steps and ends at 0.50 instead
// of 0.40. That makes 11 samples in all. The written time is added only where it differs.
const std::vector<std::string> kFixtureEventLabels = {
    "CN 0.000 s", "F3 BARRA2 0.100 s", "EF BARRA2 0.250 s (escrito 0.200 s)",
    "FS 0.500 s (escrito 0.400 s)"};

TEST(PlotPage, HasTheSixChartsInOrderWithOneCurvePerMachine) {
  PlotInput input = FixtureInput(0, true);
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  // The SVG files, one per chart.
  std::string svgs;
  for (const Chart& chart : charts.charts) svgs += RenderChart(chart, true);
  EXPECT_EQ(Between(svgs, "class=\"titulo\">", "<"),
            (std::vector<std::string>{"Angulos de rotor", "Angulos relativos a GEN_1",
                                      "Desviacion de velocidad", "Aceleracion",
                                      "Potencia electrica", "Potencia acelerante"}));
  EXPECT_EQ(Between(svgs, "class=\"eje-y\">", "<"),
            (std::vector<std::string>{"grados", "grados", "rad/s electricos", "rad/s^2", "p.u.",
                                      "p.u."}));
  EXPECT_EQ(CountOf(svgs, "class=\"eje-x\">tiempo [s]<"), 6);
  // Splitting the joined text at the svg tags gives one piece per chart, so the counts below hold
  // for each chart and not merely for the sum.
  for (const std::string& svg : Between(svgs, "<svg", "</svg>")) {
    EXPECT_EQ(CountOf(svg, "<path class=\"curva\""), 3);
    EXPECT_EQ(Between(svg, "class=\"maquina\">", "<"),
              (std::vector<std::string>{"GEN_1", "G2 NORTE", "MAQ3"}));
    EXPECT_EQ(Between(svg, "class=\"evento\">", "<"), kFixtureEventLabels);
    // Eleven samples are few: each is a dot on its curve.
    EXPECT_EQ(CountOf(svg, "<circle "), 3 * 11 - (svg.find("Asteriscos") != std::string::npos));
  }
  // The page: one interactive chart per figure, its SVG file shown instead
  // without scripts, and the data block with the machines and events.
  std::vector<std::string> figures = Between(html, "<figure", "</figure>");
  // An assertion that stops the test, because the loop below indexes keys, which has exactly six
  // entries, by figure number.
  ASSERT_EQ(figures.size(), 6u);
  const char* keys[] = {"d", "rel", "w", "a", "E", "P"};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    EXPECT_NE(figures[i].find(std::string("<div class=\"interactivo\" id=\"u-") + keys[i] + "\">"),
              std::string::npos);
    // The same short key forms the element's id and the SVG file's suffix, so "rel" must give both
    // "u-rel" and "TRES_rel.svg". This ties the page to the names under which the command saves
    // its files.
    EXPECT_NE(figures[i].find(std::string("src=\"TRES_") + keys[i] + ".svg\""), std::string::npos);
  }
  std::vector<std::string> data = Between(html, "id=\"datos-curvas\">", "</script>");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(CountOf(data[0], "\"names\":[\"GEN_1\",\"G2 NORTE\",\"MAQ3\"]"), 6);
  // The x of each mark is the simulated time, 0.25 for the EF event, while the written 0.200
  // appears only inside the label. Swapping the two would shift the marks against the curves.
  EXPECT_NE(data[0].find("\"events\":[{\"x\":0,\"label\":\"CN 0.000 s\"},{\"x\":0.1,"
                         "\"label\":\"F3 BARRA2 0.100 s\"},{\"x\":0.25,\"label\":\"EF BARRA2 "
                         "0.250 s (escrito 0.200 s)\"},{\"x\":0.5,\"label\":\"FS 0.500 s (escrito "
                         "0.400 s)\"}]"),
            std::string::npos)
      << data[0].substr(0, 400);
  EXPECT_NE(data[0].find("\"few\":true"), std::string::npos);
  EXPECT_NE(html.find("<h1>Curvas de oscilacion del caso TRES</h1>"), std::string::npos);
  EXPECT_NE(html.find("CASO DE PRUEBA SINTETICO: TRES MAQUINAS\nFALLA EN BARRA2 DESPEJADA A LOS 0.2 S"),
            std::string::npos);
  EXPECT_NE(html.find("Archivo de datos: TRES.EST - Maquinas: 3 - Referencia de los angulos "
                      "relativos: <span id=\"referencia-actual\">GEN_1</span>"),
            std::string::npos);
}

TEST(PlotPage, NotesTheAsterisksTheEventTimesAndHowOftenTheRunWrote) {
  PlotInput input = FixtureInput(0, true);
  // The order of the notes is part of the check. All three periods write at the same rate, so they
  // are folded into a single "Periodos 1 a 3" sentence.
  EXPECT_EQ(PageNotes(input),
            (std::vector<std::string>{
                "TRES_a.ADF: 1 valor en asteriscos (el campo es demasiado estrecho para el valor); "
                "se dibujan como huecos en las curvas.",
                "Cada periodo dura trunc(duracion/paso) + 1 pasos: los eventos se marcan en el "
                "tiempo simulado en que actuan y, entre parentesis, con el tiempo escrito en "
                "TRES.EST cuando difiere.",
                "Muestras escritas. Periodos 1 a 3: una muestra por paso de 0.0500 s.",
                "Las muestras son pocas: cada una se marca con un punto; las rectas que las unen "
                "no son la curva."}));
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(Between(html, "<li>", "</li>").size(), 4u);
}

TEST(PlotPage, SaysHowOftenEachPeriodWrote) {
  PlotInput input = FixtureInput(0, true);
  // marks[1] opens period 2 and marks[2] period 3. A value of 10 means one sample every 10 steps,
  // and 10 times 0.05 s gives the 0.5000 s in the text. With -1 only the period's first step is
  // written. The rates now differ, so each period gets its own line.
  input.events.marks[1].nvuelco = 10;
  input.events.marks[2].nvuelco = -1;
  EXPECT_EQ(WritingRateNotes(input.events),
            (std::vector<std::string>{
                "Periodo 1: una muestra por paso de 0.0500 s.",
                "Periodo 2: una muestra cada 10 pasos de 0.0500 s (cada 0.5000 s).",
                "Periodo 3: solo el primer paso (de 0.0500 s)."}));
}

TEST(PlotPage, ShowsTheVerdictOfTheAngles) {
  // TRES's largest separation is 53.7 degrees (GEN_1 ahead of MAQ3).
  const std::pair<double, std::string> cases[] = {
      {180.0, "<p class=\"veredicto estable\" id=\"veredicto\">ESTABLE: la separacion angular "
              "maxima es "},
      {30.0, "<p class=\"veredicto inestable\" id=\"veredicto\">PIERDE SINCRONISMO: la "
             "separacion angular alcanza el umbral de 30.0 grados en t = 0.000 s entre GEN_1 y "
             "MAQ3"},
  };
  for (const auto& [threshold, start] : cases) {
    PlotInput input = FixtureInput(0, true, threshold);
    PlotCharts charts;
    PlanCharts(input, charts);
    EXPECT_NE(RenderPage(input, charts).find(start), std::string::npos) << threshold;
  }
}

// Where the separation first reaches the threshold is marked in red on the
// two angle charts only, beside the event labels, and handed to the page.
TEST(PlotPage, TheThresholdCrossingIsMarkedOnTheAngleCharts) {
  // The threshold must lie between the separation at the start and the peak of 53.7 degrees, so
  // that the crossing falls after t = 0. A threshold of 60 would never be reached, and one of 30
  // is reached at the first sample.
  PlotInput input = FixtureInput(0, true, 50.0);
  // Stops the test when there is no crossing, since the label below uses the verdict's two machine
  // numbers as indexes.
  ASSERT_TRUE(input.run.verdict.reached);
  char label[96];
  // The expected label is built from the verdict itself, so the test checks that charts and page
  // agree with the computed crossing without fixing its time here.
  std::snprintf(label, sizeof label, "50 grados: %s-%s %.3f s",
                input.run.machine_names[input.run.verdict.reached_ahead].c_str(),
                input.run.machine_names[input.run.verdict.reached_behind].c_str(),
                input.run.verdict.time_reached);
  EXPECT_GT(input.run.verdict.time_reached, 0.0);
  PlotCharts charts;
  PlanCharts(input, charts);
  for (const Chart& chart : charts.charts) {
    SCOPED_TRACE(chart.key);
    const std::string svg = RenderChart(chart, true);
    const bool angles = chart.key == "d" || chart.key == "rel";
    EXPECT_EQ(Between(svg, "class=\"umbral\">", "<"),
              angles ? std::vector<std::string>{label} : std::vector<std::string>{});
    EXPECT_EQ(CountOf(svg, "<line class=\"umbral\""), angles ? 1 : 0);
    // The crossing has a class of its own and must not appear among the events, whose labels stay
    // the same on all six charts.
    EXPECT_EQ(Between(svg, "class=\"evento\">", "<"), kFixtureEventLabels);
  }
  const std::string html = RenderPage(input, charts);
  EXPECT_NE(html.find(std::string("\"crossing\":{\"x\":")), std::string::npos);
  EXPECT_NE(html.find(std::string("\"label\":\"") + label + "\"}"), std::string::npos);
  EXPECT_NE(html.find("La marca roja"), std::string::npos);
  // A stable run has none.
  PlotInput stable = FixtureInput(0, true);
  // The default threshold is not reached. Chart 0 is the rotor angle chart, one of the two that
  // would carry the mark, and even the word "umbral" must be missing from its SVG. In the page's
  // data the crossing is then an explicit null, not a missing key.
  PlotCharts stable_charts;
  PlanCharts(stable, stable_charts);
  EXPECT_EQ(CountOf(RenderChart(stable_charts.charts[0], true), "umbral"), 0);
  EXPECT_NE(RenderPage(stable, stable_charts).find("\"crossing\":null"), std::string::npos);
}

TEST(PlotPage, WithoutTheCaseFileTheMarksAreLeftOutAndTheNoteSaysWhy) {
  PlotInput input = FixtureInput(0, false);
  std::vector<std::string> notes = PageNotes(input);
  // Stops the test before notes[1] and notes[2] are read from a list that may be too short.
  // Without the case file the periods and their step are unknown, so the third note gives the
  // sample count and time range found in the results instead of a writing rate.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[1], "No se encontro TRES.EST: los graficos no marcan los eventos.");
  EXPECT_EQ(notes[2], "La corrida escribio 11 muestras entre 0.000 y 0.500 s.");
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_NE(html.find("\"events\":[]"), std::string::npos);
  for (const Chart& chart : charts.charts) {
    EXPECT_EQ(CountOf(RenderChart(chart, true), "class=\"evento\""), 0);
  }
  // The title lines come from the case file, so without it their block is left out entirely.
  EXPECT_EQ(html.find("class=\"titulos\""), std::string::npos);
}

TEST(PlotPage, RelativeAnglesAreMeasuredFromTheChosenMachine) {
  PlotInput input = FixtureInput(2, true);  // MAQ3
  PlotCharts charts;
  PlanCharts(input, charts);
  ASSERT_EQ(charts.charts.size(), 6u);
  // Index 1 is the relative angle chart, second in the fixed order. Its values are indexed by
  // machine first and then by sample, so values[1][1] is G2 NORTE at 0.050 s.
  const Chart& rel = charts.charts[1];
  EXPECT_EQ(rel.title, "Angulos relativos a MAQ3");
  const ResultSeries& d = input.results.of(ResultQuantity::kAngle);
  // At 0.050 s: 34.896 - (-6.763) and 8.289 - (-6.763), by the file's digits.
  EXPECT_DOUBLE_EQ(rel.series->values[0][1], 41.659);
  EXPECT_DOUBLE_EQ(rel.series->values[1][1], 15.052);
  // Subtracting the reference from itself gives exact zeros, one per sample time, so no tolerance
  // is needed.
  EXPECT_EQ(rel.series->values[2], std::vector<double>(d.times.size(), 0.0));
  // The reference's own curve is flat.
  std::string svg = RenderChart(rel, false);
  // Each piece keeps the attributes that follow the class, so Attribute can find the d of a path.
  // The curves come in machine order, which makes paths[2] the reference, MAQ3.
  std::vector<std::string> paths = Between(svg, "<path class=\"curva\"", "</path>");
  ASSERT_EQ(paths.size(), 3u);
  std::vector<plot_test::Point> flat = PathPoints(plot_test::Attribute(paths[2], "d"));
  ASSERT_EQ(flat.size(), 11u);
  for (auto p : flat) EXPECT_EQ(p.y, flat[0].y);
}

// The page must open with no network: its scripts are inline, the charting
// library and its licence with them, and the only files it names are the
// SVG files beside it (shown when scripts are off).
TEST(PlotPage, IsSelfContained) {
  PlotInput input = FixtureInput(0, true);
  PlotCharts charts;
  PlanCharts(input, charts);
  std::string html = RenderPage(input, charts);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"es\">", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The search covers the whole page, the charting library's script included, so a library that
  // contained one of these strings would fail the test as well.
  for (const char* fetch : {"<script src", "<link", "<iframe", "@import", "href=",
                            "fetch(", "XMLHttpRequest", "import("}) {
    EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
  }
  // The only url() is the clip path of a chart saved as SVG: a fragment of itself.
  EXPECT_EQ(CountOf(html, "url("), CountOf(html, "url(#"));
  std::vector<std::string> sources = Between(html, "src=\"", "\"");
  EXPECT_EQ(sources, (std::vector<std::string>{"TRES_d.svg", "TRES_rel.svg", "TRES_w.svg",
                                               "TRES_a.svg", "TRES_E.svg", "TRES_P.svg"}));
  // Only tags without attributes are counted. The data block's script tag carries an id, so it
  // does not match.
  EXPECT_EQ(CountOf(html, "<script>"), 2);  // uPlot and the page's own
  EXPECT_NE(html.find(kUplotScript), std::string::npos);
  EXPECT_NE(html.find("Permission is hereby granted, free of charge"), std::string::npos);
  // No address outside the charting library but the SVG namespace (of
  // the chart saved as SVG).
  std::string own = html;
  // The library's text is cut out as one exact piece, so addresses inside it do not count. Equal
  // counts then mean that each remaining "http" begins the SVG namespace.
  own.erase(own.find(kUplotScript), std::string(kUplotScript).size());
  EXPECT_EQ(CountOf(own, "http"), CountOf(own, "http://www.w3.org/2000/svg"));
}

TEST(PlotPage, AChosenReferenceNamesItsOwnFiles) {
  ResultSeries angles{.machine_names = {"GEN_1", "G2 NORTE", "M/3"}};
  AngleReference second{.machine = 1}, third{.machine = 2}, centre{.centre_of_inertia = true};
  // A null reference means that none was chosen, so the plain case name is kept. Otherwise the
  // machine's name is appended with blanks and slashes turned into underscores, so that "G2 NORTE"
  // becomes "G2_NORTE". The centre of inertia has no machine name and uses "coi".
  EXPECT_EQ(PlotStem("TRES", angles, nullptr), "TRES");
  EXPECT_EQ(PlotStem("TRES", angles, &second), "TRES_ref_G2_NORTE");
  EXPECT_EQ(PlotStem("TRES", angles, &third), "TRES_ref_M_3");  // no folder in a file name
  EXPECT_EQ(PlotStem("TRES", angles, &centre), "TRES_ref_coi");
}

TEST(PlotPage, FileNamesFollowTheCaseName) {
  // The page comes first, then the SVG files in chart order. The command lists its files in this
  // same order on standard output.
  EXPECT_EQ(PlotFileNames("CASO1"),
            (std::vector<std::string>{"CASO1.html", "CASO1_d.svg", "CASO1_rel.svg", "CASO1_w.svg",
                                      "CASO1_a.svg", "CASO1_E.svg", "CASO1_P.svg"}));
}

}  // namespace
}  // namespace kirvo
