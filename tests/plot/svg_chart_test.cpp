/*
 * Renders charts from small hand-made series and takes the returned SVG text apart again with
 * string helpers, so the checks fall on the written markup and not on the renderer's internals.
 * Expected positions are worked out from the chart's layout constants. A Chart holds pointers to
 * its series and its events, so both have to outlive the RenderChart call. Some tests go below the
 * drawing and ask directly for axis scales, event groups or escaped text. The last ones draw a
 * fixture run and a longer series built in a loop.
 */
#include "plot/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Attribute;
using plot_test::Between;
using plot_test::CountOf;
using plot_test::PathPoints;

const double kNaN = std::nan("");

// The odd parts are deliberate: the second name holds markup characters, so escaping shows in the
// legend, and the NaN in the middle of its values leaves two lone points. The gap count of 1
// agrees with that one NaN and is the number expected in the chart's note.
ResultSeries TwoMachines() {
  return ResultSeries{.file_name = "X_d.ADF",
                      .machine_names = {"G1", "G<2>"},
                      .times = {0.0, 0.5, 1.0},
                      .values = {{0.0, 5.0, 10.0}, {10.0, kNaN, 0.0}},
                      .gaps = 1};
}

// Returns one string per curve, in drawing order. It depends on the class being the first
// attribute of the path element; a curve without points still counts and gives an empty string.
std::vector<std::string> PathData(const std::string& svg) {
  std::vector<std::string> ds;
  for (const std::string& p : Between(svg, "<path class=\"curva\"", ">")) ds.push_back(Attribute(p, "d"));
  return ds;
}

// The curves are compared as text, so this has to round as the renderer does, to two decimals.
std::string Coordinates(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", x, y);
  return text;
}

// Times 0 .. 1 make a whole axis (step 0.2).  Values 0 .. 10 widened by
// 2 % of their span are -0.2 .. 10.2: a raw step of 10.4 / 6 = 1.73 rounds
// to 2, so the axis runs -2 .. 12.  With no event rows the plot area's top
// is 38 + 6 and its bottom the height less the bottom margin.
TEST(SvgChart, CurvesMapTimeAndValueOntoThePlotAreaAndGapsLiftThePen) {
  ResultSeries s = TwoMachines();
  AxisScale value = ValueScale(s);
  EXPECT_EQ(value.low, -2.0);
  EXPECT_EQ(value.high, 12.0);
  AxisScale time = TimeScale(s);
  EXPECT_EQ(time.low, 0.0);
  EXPECT_EQ(time.high, 1.0);
  Chart chart{.key = "d", .title = "Angulos de rotor", .y_label = "grados", .series = &s};
  std::string svg = RenderChart(chart, false);
  const double left = kPlotLeft, right = kChartWidth - kLegendWidth;
  const double top = 44.0, bottom = kChartHeight - kPlotBottomMargin;
  // The time axis runs from 0 to 1, so t is already the fraction of the width.
  auto x = [&](double t) { return left + t * (right - left); };
  // SVG's y grows downwards, so a higher value is taken off the bottom. Adding 2 moves the axis
  // low of -2 to zero and 14 is the span up to 12: value 5 gives 7 / 14, half the height.
  auto y = [&](double v) { return bottom - (v + 2.0) / 14.0 * (bottom - top); };
  std::vector<std::string> d = PathData(svg);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], "M" + Coordinates(x(0), y(0)) + " L" + Coordinates(x(0.5), y(5)) + " L" +
                      Coordinates(x(1), y(10)));
  // Machine 2 has a gap in the middle: two lone points, each drawn as a dot.
  EXPECT_EQ(d[1], "M" + Coordinates(x(0), y(10)) + " l0 0 M" + Coordinates(x(1), y(0)) + " l0 0");
}

TEST(SvgChart, ShowsTitleAxisLabelsTicksLegendAndGapNote) {
  ResultSeries s = TwoMachines();
  Chart chart{.key = "w", .title = "Desviacion de velocidad", .y_label = "rad/s electricos",
              .series = &s};
  std::string svg = RenderChart(chart, false);
  EXPECT_EQ(Between(svg, "class=\"titulo\">", "<"), (std::vector<std::string>{"Desviacion de velocidad"}));
  EXPECT_EQ(Between(svg, "class=\"eje-x\">", "<"), (std::vector<std::string>{"tiempo [s]"}));
  EXPECT_EQ(Between(svg, "class=\"eje-y\">", "<"), (std::vector<std::string>{"rad/s electricos"}));
  EXPECT_EQ(Between(svg, "class=\"maquina\">", "<"), (std::vector<std::string>{"G1", "G&lt;2&gt;"}));
  EXPECT_EQ(Between(svg, "class=\"nota\">", "<"),
            (std::vector<std::string>{"Asteriscos: 1", "(huecos en las curvas)"}));
  std::vector<std::string> ticks;
  // Tick labels are told apart by their font size alone, so another text drawn at 11.0 would land
  // in this list. A step of 0.2 over 0 .. 1 gives six labels, a step of 2 over -2 .. 12 gives
  // eight.
  for (const std::string& t : Between(svg, "font-size=\"11.0\">", "<")) ticks.push_back(t);
  EXPECT_EQ(ticks, (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0",   // time
                                             "-2", "0", "2", "4", "6", "8", "10", "12"}));  // value
  // rfind from position 0 can match only at the very start, so this asks whether the text begins
  // with the tag.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(svg.find("<?xml"), std::string::npos);
  // With true the XML declaration comes first, as a file of its own needs; with false the bare
  // element can go inside another document.
  EXPECT_EQ(RenderChart(chart, true).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg", 0), 0u);
}

TEST(SvgChart, EventsOnTheAxisAreMarkedAndCloseOnesStackInRows) {
  ResultSeries s = TwoMachines();
  // The first three events lie 0.01 s apart, far less than a label's width, which forces them into
  // different rows.
  std::vector<EventMark> events = {
      {.code = "F3", .time = 0.1, .clock = 0.1, .bus1 = "BARRA2"},
      {.code = "EF", .time = 0.11, .clock = 0.11, .bus1 = "BARRA2"},
      {.code = "AE", .time = 0.12, .clock = 0.12, .bus1 = "B1", .bus2 = "B2"},
      {.code = "RE", .time = 0.6, .clock = 0.6, .bus1 = "B1", .bus2 = "B2"},
      {.code = "FS", .time = 2.0, .clock = 2.0},  // after the last sample: the axis reaches it
  };
  Chart chart{.key = "E", .title = "Potencia electrica", .y_label = "p.u.", .series = &s,
              .events = &events};
  std::string svg = RenderChart(chart, false);
  std::vector<std::string> labels = Between(svg, "class=\"evento\">", "<");
  EXPECT_EQ(labels, (std::vector<std::string>{"F3 BARRA2 0.100 s", "EF BARRA2 0.110 s",
                                              "AE B1-B2 0.120 s", "RE B1-B2 0.600 s",
                                              "FS 2.000 s"}));
  EXPECT_EQ(CountOf(svg, "<title>AE: apertura de un enlace</title>"), 1);
  EXPECT_EQ(CountOf(svg, "<title>RE: recierre de un enlace</title>"), 1);

  // The horizontal extent of a label and the y of its row.
  struct Box {
    double from, to, y;
  };
  std::vector<Box> boxes;
  for (const std::string& text : Between(svg, "<text ", ">")) {
    if (text.find("class=\"evento\"") == std::string::npos) continue;
    // Between has cut away the space before the first attribute; it is put back so that Attribute
    // finds that one like the others.
    std::string element = " " + text;
    double cx = std::stod(Attribute(element, "x"));
    // The shortest label, "FS 2.000 s", has ten characters, so 30 px to either side is a lower
    // bound of the real width and the check below cannot report an overlap that is not there.
    double half = 0.5 * 6.0 * 10;  // ten characters at 6 px at least
    boxes.push_back({cx - half, cx + half, std::stod(Attribute(element, "y"))});
  }
  // An ASSERT, because the fixed indexes below would otherwise read past the end.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_NE(boxes[0].y, boxes[1].y);
  EXPECT_NE(boxes[1].y, boxes[2].y);
  EXPECT_NE(boxes[0].y, boxes[2].y);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      // Two labels are apart when their rows differ or when one ends where the other begins or
      // earlier; touching ends are allowed.
      bool apart = boxes[i].y != boxes[j].y || boxes[i].to <= boxes[j].from ||
                   boxes[j].to <= boxes[i].from;
      EXPECT_TRUE(apart) << labels[i] << " and " << labels[j] << " overlap";
    }
  }
  // The plot area starts below the lowest label row: no curve reaches the labels.
  double lowest_label = 0;
  for (const Box& b : boxes) lowest_label = std::max(lowest_label, b.y);
  for (const std::string& d : PathData(svg)) {
    // A larger y is lower on the page, so the points must lie more than 3 px under the lowest
    // label's y.
    for (auto p : PathPoints(d)) EXPECT_GT(p.y, lowest_label + 3);
  }
  // One dashed line per marked event, at the event's x.
  std::vector<std::string> lines = Between(Between(svg, "class=\"lineas-evento\"", "</g>")[0], "<line", "/>");
  // The time axis runs from 0 to the closing event at 2 s.
  ASSERT_EQ(lines.size(), 5u);
  const double left = kPlotLeft, right = kChartWidth - kLegendWidth;
  // The event at 0.6 s on a 2 s axis stands at 0.3 of the width. The rounding repeats the two
  // decimals of the written coordinate.
  EXPECT_DOUBLE_EQ(std::stod(Attribute(lines[3], "x1")), std::round((left + 0.3 * (right - left)) * 100) / 100);
  EXPECT_DOUBLE_EQ(std::stod(Attribute(lines[4], "x1")), std::round(right * 100) / 100);
}

TEST(SvgChart, EventsOfOneInstantShareOneLabelNamingEveryPlace) {
  ResultSeries s = TwoMachines();
  std::vector<EventMark> events = {{.code = "F3", .time = 0.1, .clock = 0.1, .bus1 = "B16"}};
  for (const char* to : {"B17", "B15", "B17", "B19"}) {  // a link twice: named once
    events.push_back({.code = "AE", .time = 0.5, .clock = 0.5, .bus1 = "B16", .bus2 = to});
  }
  // Placed behind F3, the EF keeps the list in time order and comes before the openings of the
  // same instant, the order the shared label shows.
  events.insert(events.begin() + 1, {.code = "EF", .time = 0.5, .clock = 0.5, .bus1 = "B16"});
  events.push_back({.code = "FS", .time = 1.0, .clock = 1.0});
  Chart chart{.key = "P", .title = "Potencia acelerante", .y_label = "p.u.", .series = &s,
              .events = &events};
  std::string svg = RenderChart(chart, false);
  // Within a label "; " parts the codes, ", " parts the places of one code, and the time is
  // written once at the end.
  EXPECT_EQ(Between(svg, "class=\"evento\">", "<"),
            (std::vector<std::string>{"F3 B16 0.100 s", "EF B16; AE B16-B17, B16-B15, B16-B19 0.500 s",
                                      "FS 1.000 s"}));
  EXPECT_EQ(CountOf(svg, "<title>EF: extincion de la falla; AE: apertura de un enlace</title>"), 1);
  // One dashed line per instant.
  EXPECT_EQ(Between(Between(svg, "class=\"lineas-evento\"", "</g>")[0], "<line", "/>").size(), 3u);
  std::set<std::string> rows;
  for (const std::string& text : Between(svg, "<text ", ">")) {
    if (text.find("class=\"evento\"") != std::string::npos) rows.insert(Attribute(" " + text, "y"));
  }
  EXPECT_EQ(rows.size(), 1u);  // the three labels stand apart on one row
  std::string clip = Between(svg, "<clipPath id=\"area-P\">", "</clipPath>").at(0);
  // The plot area still begins in the top quarter of the chart, so the label rows have not eaten
  // into its height.
  EXPECT_LT(std::stod(Attribute(clip, "y")), kChartHeight / 4.0);
}

// Grouping goes by the clock, not by the written time: 0.200 and 0.201 fall together because the
// three clocks are 0.201. The label gives the clock, and in brackets the written time that differs
// from it, once although two events carry it.
TEST(SvgChart, TheWrittenTimesOfAnInstantAreEachShownOnce) {
  std::vector<EventMark> events = {
      {.code = "EF", .time = 0.2, .clock = 0.201, .bus1 = "B16"},
      {.code = "AE", .time = 0.2, .clock = 0.201, .bus1 = "B16", .bus2 = "B17"},
      {.code = "RE", .time = 0.201, .clock = 0.201, .bus1 = "B16", .bus2 = "B17"},
  };
  std::vector<EventGroup> groups = GroupEvents(events);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].label, "EF B16; AE B16-B17; RE B16-B17 0.201 s (escrito 0.200 s)");
  EXPECT_EQ(groups[0].codes, (std::vector<std::string>{"EF", "AE", "RE"}));
}

TEST(SvgChart, WithoutSamplesTheChartSaysSo) {
  // One machine with an empty row of values: its path element is still written, with nothing in
  // it.
  ResultSeries s{.file_name = "X_d.ADF", .machine_names = {"G1"}, .values = {{}}};
  Chart chart{.key = "d", .title = "Angulos de rotor", .y_label = "grados", .series = &s};
  std::string svg = RenderChart(chart, false);
  EXPECT_EQ(Between(svg, "class=\"nota\">", "<"), (std::vector<std::string>{"Sin muestras"}));
  EXPECT_EQ(PathData(svg), (std::vector<std::string>{""}));
}

TEST(XmlEscape, EscapesMarkupKeepsUtf8AndTakesOtherBytesAsLatin1) {
  // Some literals are split in two because a hex escape takes in the hex digits after it: "\xD1A"
  // would be read as one escape, not as a byte and the letter A.
  const std::pair<std::string, std::string> cases[] = {
      {"A&B<C>\"D'", "A&amp;B&lt;C&gt;&quot;D'"},
      {"PE\xD1" "A", "PE&#xD1;A"},                 // Latin-1 N with tilde
      {"PE\xC3\x91" "A", "PE\xC3\x91" "A"},        // the same in UTF-8
      {"\xE0\x80\x80", "&#xE0;&#x80;&#x80;"},      // an overlong sequence is not UTF-8
      {"\xED\xA0\x80", "&#xED;&#xA0;&#x80;"},      // nor is a surrogate
      {"\xC3", "&#xC3;"},                          // nor a cut sequence
      {std::string("A\x01\tB", 4), "A??B"},         // no control characters in XML 1.0
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(XmlEscape(text), escaped) << text;
}

// Every chart of the fixture run keeps all its points inside its plot area.
TEST(SvgChart, FixtureCurvesStayInsideThePlotArea) {
  ResultSet set = ReadResultSet((plot_test::FixtureDir() / "TRES").string());
  for (ResultQuantity q : kResultQuantities) {
    Chart chart{.key = "k", .title = "t", .y_label = "u", .series = &set.of(q)};
    std::string svg = RenderChart(chart, true);
    // The clip path's id is built from the chart's key, here "k". Its rectangle is the plot area;
    // at(0) throws, and so fails the test, if it is absent.
    std::string clip = Between(svg, "<clipPath id=\"area-k\">", "</clipPath>").at(0);
    double x0 = std::stod(Attribute(clip, "x")), y0 = std::stod(Attribute(clip, "y"));
    double x1 = x0 + std::stod(Attribute(clip, "width")), y1 = y0 + std::stod(Attribute(clip, "height"));
    std::vector<std::string> d = PathData(svg);
    ASSERT_EQ(d.size(), 3u);
    // Counted so that the bounds below cannot pass merely because points went undrawn.
    std::size_t points = 0;
    for (const std::string& path : d) {
      for (auto p : PathPoints(path)) {
        ++points;
        // Coordinates are written to two decimals, so a point on the edge may be off by half of
        // the last digit, 0.005.
        EXPECT_GE(p.x, x0 - 0.005);
        EXPECT_LE(p.x, x1 + 0.005);
        EXPECT_GE(p.y, y0 - 0.005);
        EXPECT_LE(p.y, y1 + 0.005);
      }
    }
    // 11 samples per machine, less the one asterisk of the acceleration file.
    EXPECT_EQ(points, q == ResultQuantity::kAcceleration ? 32u : 33u) << set.of(q).file_name;
  }
}

}  // namespace
}  // namespace kirvo

namespace kirvo {
namespace {

// A run of 3.03 s is drawn to 3.03 s, not to the next round 4 s; its
// closing event, on the last step, stays on the chart.
TEST(SvgChart, TheTimeAxisEndsWithTheRun) {
  // The one empty row of values has to exist before the loop appends to values[0].
  ResultSeries s{.file_name = "X_d.ADF", .machine_names = {"G1"}, .times = {}, .values = {{}}};
  for (int i = 0; i <= 303; ++i) {
    s.times.push_back(0.01 * i);
    s.values[0].push_back(i);
  }
  // The closing event is written as 3.0 s but its clock is that of the last sample, so its label
  // gives both times; CN's two times agree and it shows one.
  std::vector<EventMark> events = {{.code = "CN", .time = 0.0, .clock = 0.0},
                                   {.code = "FS", .time = 3.0, .clock = 0.01 * 303}};
  AxisScale time = TimeScale(s, &events);
  EXPECT_EQ(time.low, 0.0);
  // An exact comparison holds because the last sample came from the same product; the literal 3.03
  // may differ from it in the last bit.
  EXPECT_EQ(time.high, 0.01 * 303);
  ASSERT_FALSE(time.ticks.empty());
  EXPECT_EQ(time.ticks.front(), 0.0);
  EXPECT_LE(time.ticks.back(), 3.03);
  // Together with the line above this leaves the tick step open but wants the last tick near the
  // end of the axis and not beyond it.
  EXPECT_GE(time.ticks.back(), 2.5);
  Chart chart{.key = "d", .title = "Angulos", .y_label = "grados", .series = &s, .events = &events};
  EXPECT_EQ(Between(RenderChart(chart, false), "class=\"evento\">", "<"),
            (std::vector<std::string>{"CN 0.000 s", "FS 3.030 s (escrito 3.000 s)"}));
}

}  // namespace
}  // namespace kirvo
