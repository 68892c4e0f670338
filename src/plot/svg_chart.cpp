#include "plot/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "plot/curve_reduction.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

constexpr int kTitleBaseline = 24;
constexpr double kValueMargin = 0.02;  // of the data's span, each side of the value axis
constexpr int kEventBandTop = 38;     // top of the highest row of event labels
constexpr int kEventRowHeight = 14;
constexpr int kMaxEventRows = 10;  // only crowded instants of a long run fill them
constexpr double kEventFontSize = 11.0;
constexpr double kEventCharWidth = 6.4;  // a generous average advance at 11 px

constexpr const char* kFont = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";

// Ten colours that stay apart on white and for the common colour-blind
// deficiencies as far as ten can; machine 11 on repeats them dashed.
constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr std::size_t kPaletteSize = std::size(kPalette);

void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.resize(static_cast<std::size_t>(n));
  out.append(big);
}

// Length of a UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;  // overlong, surrogate or beyond U+10FFFF
  }
  return n;
}

}  // namespace

bool SamplesAreFew(std::size_t samples, double plot_width) {
  return samples > 0 && static_cast<double>(samples) <= plot_width / 8.0;
}

namespace {

struct PlotArea {
  double left, right, top, bottom;
};

// Where each event label goes: row 0 lies just above the plot area, higher
// rows above it; a label takes the lowest row where it overlaps no other
// label (when every row is taken, the row it overlaps least).  Its dashed line runs from it down through the plot; the labels
// are drawn over the lines with a white halo, so a line that passes behind
// a lower label does not cross its letters.
struct PlacedLabel {
  double line_x;   // where the event falls
  double text_x;   // centre of the label (kept inside the chart)
  int row;
};

std::vector<PlacedLabel> PlaceEventLabels(const std::vector<double>& xs,
                                          const std::vector<std::string>& labels) {
  struct Span {
    double from, to;
  };
  std::vector<std::vector<Span>> rows(kMaxEventRows);
  std::vector<PlacedLabel> placed;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    double half = 0.5 * kEventCharWidth * static_cast<double>(labels[i].size()) + 3.0;
    double centre = std::clamp(xs[i], half + 2.0, kChartWidth - half - 2.0);
    Span label{centre - half, centre + half};
    // The lowest free row; with none free, the row it overlaps least.
    int chosen = 0;
    double least = INFINITY;
    for (int r = 0; r < kMaxEventRows; ++r) {
      double overlap = 0.0;
      for (const Span& o : rows[r]) {
        overlap += std::max(0.0, std::min(label.to, o.to) - std::max(label.from, o.from));
      }
      if (overlap < least) {
        least = overlap;
        chosen = r;
      }
      if (overlap == 0.0) break;
    }
    rows[chosen].push_back(label);
    placed.push_back({xs[i], centre, chosen});
  }
  return placed;
}

}  // namespace

// The simulated time first; the time written in the case file beside it
// when the two differ at the printed decimals.
std::string EventLabel(const EventMark& mark) {
  char clock[32], written[32];
  std::snprintf(clock, sizeof clock, "%.3f", mark.clock);
  std::snprintf(written, sizeof written, "%.3f", mark.time);
  std::string label = mark.code + " " + clock + " s";
  if (std::string_view(clock) != written) label += " (escrito " + std::string(written) + " s)";
  return label;
}

std::string EventPlace(const EventMark& mark) {
  if (mark.bus2.empty()) return mark.bus1;
  return mark.bus1 + "-" + mark.bus2;
}

std::vector<EventGroup> GroupEvents(const std::vector<EventMark>& marks) {
  struct Building {
    EventGroup group;
    std::vector<std::vector<std::string>> places;  // per code, in order
    std::vector<std::string> written;              // written times that differ from the clock
  };
  std::vector<Building> groups;
  for (const EventMark& mark : marks) {
    // Events of one instant stand next to each other: the clock never runs back.
    if (groups.empty() || std::fabs(mark.clock - groups.back().group.clock) > 1e-9) {
      groups.push_back({});
      groups.back().group.clock = mark.clock;
    }
    Building& b = groups.back();
    auto code = std::find(b.group.codes.begin(), b.group.codes.end(), mark.code);
    if (code == b.group.codes.end()) {
      b.group.codes.push_back(mark.code);
      b.places.emplace_back();
      code = b.group.codes.end() - 1;
    }
    std::vector<std::string>& places = b.places[static_cast<std::size_t>(code - b.group.codes.begin())];
    const std::string place = EventPlace(mark);
    if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end()) {
      places.push_back(place);
    }
    char clock[32], written[32];
    std::snprintf(clock, sizeof clock, "%.3f", b.group.clock);
    std::snprintf(written, sizeof written, "%.3f", mark.time);
    if (std::string_view(clock) != written &&
        std::find(b.written.begin(), b.written.end(), written) == b.written.end()) {
      b.written.push_back(written);
    }
  }
  std::vector<EventGroup> out;
  for (Building& b : groups) {
    std::string label;
    for (std::size_t c = 0; c < b.group.codes.size(); ++c) {
      if (c > 0) label += "; ";
      label += b.group.codes[c];
      for (std::size_t p = 0; p < b.places[c].size(); ++p) {
        label += (p == 0 ? " " : ", ") + b.places[c][p];
      }
    }
    char clock[32];
    std::snprintf(clock, sizeof clock, " %.3f s", b.group.clock);
    label += clock;
    if (!b.written.empty()) {
      label += " (escrito ";
      for (std::size_t w = 0; w < b.written.size(); ++w) label += (w > 0 ? ", " : "") + b.written[w];
      label += " s)";
    }
    b.group.label = std::move(label);
    out.push_back(std::move(b.group));
  }
  return out;
}

std::string EventCodeMeaning(std::string_view code) {
  static constexpr std::pair<std::string_view, const char*> kMeanings[] = {
      {"CN", "configuracion normal"}, {"F3", "falla trifasica"},
      {"EF", "extincion de la falla"}, {"AE", "apertura de un enlace"},
      {"RE", "recierre de un enlace"}, {"FS", "fin de la simulacion"},
  };
  for (const auto& [known, meaning] : kMeanings) {
    if (known == code) return meaning;
  }
  return "evento";
}

namespace {

void AppendText(std::string& out, double x, double y, const char* anchor, double size,
                std::string_view text, const char* extra = "") {
  Appendf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" font-size=\"%.1f\"%s>", x, y,
          anchor, size, extra);
  out += XmlEscape(text);
  out += "</text>\n";
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t n = Utf8Length(text, i);
      if (n > 0) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        Appendf(out, "&#x%X;", c);  // a Latin-1 byte
        ++i;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

// The time axis covers the samples and the events of the run, so that the
// closing event, which falls on the last step, stays on the chart.
// The axis runs from the first sample to the last (or to the closing
// event when it falls later), with round ticks inside.
AxisScale TimeScale(const ResultSeries& series, const std::vector<EventMark>* events) {
  if (series.times.empty()) return NiceScale(1.0, 0.0);
  auto [lo, hi] = std::minmax_element(series.times.begin(), series.times.end());
  double low = *lo, high = *hi;
  if (events != nullptr) {
    for (const EventMark& mark : *events) high = std::max(high, mark.clock);
  }
  AxisScale scale = NiceScale(low, high);
  if (!(high > low)) return scale;
  const double slack = 1e-9 * (high - low);
  std::vector<double> inside;
  for (double t : scale.ticks) {
    if (t >= low - slack && t <= high + slack) inside.push_back(t);
  }
  scale.low = low;
  scale.high = high;
  scale.ticks = std::move(inside);
  return scale;
}

AxisScale ValueScale(const ResultSeries& series) {
  double lo = INFINITY;
  double hi = -INFINITY;
  for (const std::vector<double>& curve : series.values) {
    for (double v : curve) {
      if (std::isnan(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // A curve that reaches the end of its axis would run along the frame.
  if (lo < hi) {
    double pad = kValueMargin * (hi - lo);
    lo -= pad;
    hi += pad;
  }
  return NiceScale(lo, hi);
}

namespace {

// Where everything of one chart goes: the scales, the plot area, the
// event marks on the time axis with their placed labels.
struct ChartLayout {
  AxisScale time;
  AxisScale value;
  PlotArea area{kPlotLeft, kChartWidth - kLegendWidth, 0.0, kChartHeight - kPlotBottomMargin};
  std::vector<EventGroup> marks;  // one per instant on the time axis
  std::vector<std::string> mark_labels;  // then the threshold crossing's, when marked
  bool crossing = false;          // the last label is the threshold crossing's
  std::vector<PlacedLabel> placed;
  int rows = 0;  // rows of event labels above the plot

  double X(double t) const {
    return area.left + (t - time.low) / (time.high - time.low) * (area.right - area.left);
  }
  double Y(double v) const {
    return area.bottom - (v - value.low) / (value.high - value.low) * (area.bottom - area.top);
  }
  double RowBaseline(int row) const {
    return kEventBandTop + (rows - row) * kEventRowHeight - 3.0;
  }
};

ChartLayout LayOut(const Chart& chart) {
  ChartLayout layout;
  layout.time = TimeScale(*chart.series, chart.events);
  layout.value = ValueScale(*chart.series);
  // The events that fall on the time axis, and their label rows.
  std::vector<double> mark_x;
  if (chart.events != nullptr) {
    for (EventGroup& group : GroupEvents(*chart.events)) {
      if (group.clock < layout.time.low || group.clock > layout.time.high) continue;
      mark_x.push_back(layout.X(group.clock));
      layout.mark_labels.push_back(group.label);
      layout.marks.push_back(std::move(group));
    }
  }
  if (chart.crossing_time >= layout.time.low && chart.crossing_time <= layout.time.high) {
    mark_x.push_back(layout.X(chart.crossing_time));
    layout.mark_labels.push_back(chart.crossing_label);
    layout.crossing = true;
  }
  layout.placed = PlaceEventLabels(mark_x, layout.mark_labels);
  for (const PlacedLabel& p : layout.placed) layout.rows = std::max(layout.rows, p.row + 1);
  layout.area.top = kEventBandTop + layout.rows * kEventRowHeight + 6.0;
  return layout;
}

// The opening of the SVG element, its title and background.
void AppendHeading(std::string& out, const Chart& chart, const ChartLayout& layout,
                   bool standalone) {
  const PlotArea& area = layout.area;
  if (standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Appendf(out,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"grafico\" id=\"grafico-%s\" "
          "width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" font-family=\"%s\" "
          "role=\"img\" aria-label=\"",
          chart.key.c_str(), kChartWidth, kChartHeight, kChartWidth, kChartHeight, kFont);
  out += XmlEscape(chart.title) + "\">\n";
  out += "<title>" + XmlEscape(chart.title) + "</title>\n";
  Appendf(out, "<defs><clipPath id=\"area-%s\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
               "height=\"%.1f\"/></clipPath></defs>\n",
          chart.key.c_str(), area.left, area.top, area.right - area.left, area.bottom - area.top);
  Appendf(out, "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", kChartWidth, kChartHeight);
  AppendText(out, (area.left + area.right) / 2.0, kTitleBaseline, "middle", 16.0, chart.title,
             " font-weight=\"bold\" class=\"titulo\"");
}

// Grid, ticks and their labels, the frame, the zero line, the axis labels.
void AppendGrid(std::string& out, const Chart& chart, const ChartLayout& layout) {
  const PlotArea& area = layout.area;
  const AxisScale& time = layout.time;
  const AxisScale& value = layout.value;
  out += "<g class=\"rejilla\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
  for (double t : time.ticks) {
    Appendf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", layout.X(t),
            area.top, layout.X(t), area.bottom);
  }
  for (double v : value.ticks) {
    Appendf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", area.left,
            layout.Y(v), area.right, layout.Y(v));
  }
  out += "</g>\n<g class=\"marcas\" fill=\"#333333\">\n";
  for (double t : time.ticks) {
    AppendText(out, layout.X(t), area.bottom + 16.0, "middle", 11.0, TickLabel(time, t));
  }
  for (double v : value.ticks) {
    AppendText(out, area.left - 6.0, layout.Y(v) + 4.0, "end", 11.0, TickLabel(value, v));
  }
  out += "</g>\n";
  Appendf(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
               "stroke=\"#444444\" stroke-width=\"1\"/>\n",
          area.left, area.top, area.right - area.left, area.bottom - area.top);
  if (value.low < 0.0 && value.high > 0.0) {
    Appendf(out, "<line x1=\"%.1f\" y1=\"%.2f\" x2=\"%.1f\" y2=\"%.2f\" stroke=\"#9a9a9a\" "
                 "stroke-width=\"1\"/>\n",
            area.left, layout.Y(0.0), area.right, layout.Y(0.0));
  }

  // Axis labels with their units.
  AppendText(out, (area.left + area.right) / 2.0, kChartHeight - 14.0, "middle", 13.0,
             "tiempo [s]", " class=\"eje-x\"");
  Appendf(out, "<text transform=\"translate(20 %.1f) rotate(-90)\" text-anchor=\"middle\" "
               "font-size=\"13\" class=\"eje-y\">",
          (area.top + area.bottom) / 2.0);
  out += XmlEscape(chart.y_label) + "</text>\n";
}

// Event marks: a dashed line from the label's row down through the plot,
// under the curves.
void AppendEventLines(std::string& out, const ChartLayout& layout) {
  out += "<g class=\"lineas-evento\" stroke=\"#777777\" stroke-width=\"1\" "
         "stroke-dasharray=\"5 3\">\n";
  for (std::size_t i = 0; i < layout.marks.size(); ++i) {
    const PlacedLabel& p = layout.placed[i];
    Appendf(out, "<line x1=\"%.2f\" y1=\"%.1f\" x2=\"%.2f\" y2=\"%.1f\"/>\n", p.line_x,
            layout.RowBaseline(p.row) + 3.0, p.line_x, layout.area.bottom);
  }
  out += "</g>\n";
  if (layout.crossing) {
    const PlacedLabel& p = layout.placed.back();
    Appendf(out, "<line class=\"umbral\" x1=\"%.2f\" y1=\"%.1f\" x2=\"%.2f\" y2=\"%.1f\" "
                 "stroke=\"#b00020\" stroke-width=\"1.5\"/>\n",
            p.line_x, layout.RowBaseline(p.row) + 3.0, p.line_x, layout.area.bottom);
  }
}

// One line per machine; a gap lifts the pen.
void AppendCurves(std::string& out, const Chart& chart, const ChartLayout& layout) {
  const ResultSeries& series = *chart.series;
  Appendf(out, "<g class=\"curvas\" clip-path=\"url(#area-%s)\" fill=\"none\" "
               "stroke-width=\"1.6\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n",
          chart.key.c_str());
  // A long run is thinned to the extremes of each pixel column.
  const double width = layout.area.right - layout.area.left;
  const std::vector<std::size_t> kept = ColumnExtremes(
      series.times, series.values, layout.time.low, layout.time.high, static_cast<int>(width));
  const bool mark_samples = SamplesAreFew(series.times.size(), width);
  for (std::size_t m = 0; m < series.machine_count(); ++m) {
    const char* colour = kPalette[m % kPaletteSize];
    const char* dash = m >= kPaletteSize ? " stroke-dasharray=\"6 3\"" : "";
    Appendf(out, "<path class=\"curva\" stroke=\"%s\"%s d=\"", colour, dash);
    int in_run = 0;  // points drawn since the pen went down
    const std::vector<double>& curve = series.values[m];
    for (std::size_t j = 0; j <= kept.size(); ++j) {
      const std::size_t i = j < kept.size() ? kept[j] : curve.size();
      bool gap = i == curve.size() || std::isnan(curve[i]);
      if (gap) {
        if (in_run == 1) out += " l0 0";  // a lone point: a round dot
        in_run = 0;
        continue;
      }
      out += in_run == 0 ? (out.back() == '"' ? "M" : " M") : " L";
      AppendFixed(out, layout.X(series.times[i]), 2);
      out += ' ';
      AppendFixed(out, layout.Y(curve[i]), 2);
      ++in_run;
    }
    out += "\"><title>" + XmlEscape(series.machine_names[m]) + "</title></path>\n";
    if (mark_samples) {
      Appendf(out, "<g class=\"muestras\" fill=\"%s\" stroke=\"none\">", colour);
      for (std::size_t i = 0; i < curve.size(); ++i) {
        if (std::isnan(curve[i])) continue;
        Appendf(out, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.6\"/>", layout.X(series.times[i]),
                layout.Y(curve[i]));
      }
      out += "</g>\n";
    }
  }
  out += "</g>\n";
}

// The event labels, over the curves, each with what its codes mean as its title.
void AppendEventLabels(std::string& out, const ChartLayout& layout) {
  out += "<g class=\"eventos\">\n";
  for (std::size_t i = 0; i < layout.marks.size(); ++i) {
    std::string meaning;
    for (const std::string& code : layout.marks[i].codes) {
      meaning += (meaning.empty() ? "" : "; ") + code + ": " + EventCodeMeaning(code);
    }
    Appendf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"%.1f\" "
                 "fill=\"#333333\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\" "
                 "class=\"evento\">",
            layout.placed[i].text_x, layout.RowBaseline(layout.placed[i].row), kEventFontSize);
    out += XmlEscape(layout.mark_labels[i]);
    out += "<title>" + XmlEscape(meaning) + "</title>";
    out += "</text>\n";
  }
  if (layout.crossing) {
    const PlacedLabel& p = layout.placed.back();
    Appendf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"%.1f\" "
                 "font-weight=\"bold\" fill=\"#b00020\" stroke=\"#ffffff\" stroke-width=\"3\" "
                 "paint-order=\"stroke\" class=\"umbral\">",
            p.text_x, layout.RowBaseline(p.row), kEventFontSize);
    out += XmlEscape(layout.mark_labels.back()) + "</text>\n";
  }
  out += "</g>\n";
}

// The legend, then the count of the gaps.
void AppendLegend(std::string& out, const ResultSeries& series, const ChartLayout& layout) {
  double lx = layout.area.right + 18.0;
  double ly = layout.area.top + 14.0;
  out += "<g class=\"leyenda\">\n";
  for (std::size_t m = 0; m < series.machine_count(); ++m) {
    const char* colour = kPalette[m % kPaletteSize];
    const char* dash = m >= kPaletteSize ? " stroke-dasharray=\"6 3\"" : "";
    Appendf(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" "
                 "stroke-width=\"2.5\"%s/>\n",
            lx, ly - 4.0, lx + 22.0, ly - 4.0, colour, dash);
    AppendText(out, lx + 28.0, ly, "start", 12.0, series.machine_names[m], " class=\"maquina\"");
    ly += 20.0;
  }
  out += "</g>\n";
  std::vector<std::string> notes;
  if (series.gaps > 0) notes.push_back("Asteriscos: " + std::to_string(series.gaps));
  if (series.not_finite > 0) notes.push_back("No finitos: " + std::to_string(series.not_finite));
  if (series.dropped_samples > 0) {
    notes.push_back("Sin tiempo: " + std::to_string(series.dropped_samples));
  }
  if (!notes.empty()) notes.push_back("(huecos en las curvas)");
  ly += 8.0;
  for (const std::string& note : notes) {
    AppendText(out, lx, ly, "start", 10.5, note, " fill=\"#a00000\" class=\"nota\"");
    ly += 14.0;
  }
}

}  // namespace

std::string RenderChart(const Chart& chart, bool standalone) {
  const ChartLayout layout = LayOut(chart);
  const PlotArea& area = layout.area;
  std::string out;
  AppendHeading(out, chart, layout, standalone);
  AppendGrid(out, chart, layout);
  AppendEventLines(out, layout);
  AppendCurves(out, chart, layout);
  AppendEventLabels(out, layout);
  if (chart.series->times.empty()) {
    AppendText(out, (area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0, "middle",
               14.0, "Sin muestras", " fill=\"#a00000\" class=\"nota\"");
  }
  AppendLegend(out, *chart.series, layout);
  out += "</svg>\n";
  return out;
}

}  // namespace kirvo
