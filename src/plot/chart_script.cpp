/*
 * Holds the page's JavaScript, which turns JSON embedded in the page into linked uPlot charts with
 * event marks, a choice of reference and unit, and downloads. The script keeps its charts in a
 * list and by key, and hangs its own state on each as u.kirvo: the chart's data, its marks and the
 * band for their labels. Whatever is currently drawn is kept in chart.shown; replaceData updates
 * it when the reference or unit changes, and chartSvg reads it, so a download matches the screen.
 * The PNG is drawn from that same SVG.
 */
#include "plot/chart_script.h"

namespace kirvo {

// The raw string ends at its js delimiter, so that sequence must not occur in the script. The data
// element and uPlot must exist before it runs; without uPlot it returns before marking the page
// interactive. u.kirvo is set only after the uPlot constructor, hence the early returns in the
// draw hooks and the redraw that follows. For the centre of inertia, machines with H = 2 and 6 at
// 10 and 30 degrees give (20 + 180) / 8 = 25, so the relative angles are -15 and 5. chartSvg takes
// its ticks from uPlot's internal _splits and _values, which matters when that library is updated.
const char* const kPageScript = R"js(
(function () {
  "use strict";
  var page = JSON.parse(document.getElementById("datos-curvas").textContent);
  if (typeof uPlot !== "function") return;
  document.documentElement.classList.add("interactivo");
  var charts = [];
  var byKey = {};
  window.kirvoCharts = charts;
  var kRowHeight = 15;   // one row of event labels, px
  var kTwoPi = 2 * Math.PI;
  function fixed(decimals) {
    return function (u, v) { return v == null ? "-" : v.toFixed(decimals); };
  }
  // The decimals a tick step needs: 0.25 takes two, 50 none.
  function decimalsOf(step) {
    if (!(step > 0)) return 0;
    for (var d = 0; d < 12; d++) {
      var scaled = step * Math.pow(10, d);
      if (Math.abs(scaled - Math.round(scaled)) <= 1e-9 * Math.max(1, scaled)) return d;
    }
    return 12;
  }
  // Axis numbers with a decimal point and no thousands separator.
  function plainTicks(u, splits, axis, space, step) {
    var d = decimalsOf(step);
    return splits.map(function (v) {
      if (v == null) return "";
      return (Math.abs(v) < 1e-9 * step ? 0 : v).toFixed(d);
    });
  }
  // The instants marked on a chart: the events, and on the angle charts
  // the first instant the separation reached the threshold.
  function marksOf(key) {
    var marks = page.events.map(function (e) { return {x: e.x, label: e.label, crossing: false}; });
    if (page.crossing && (key === "d" || key === "rel")) {
      marks.push({x: page.crossing.x, label: page.crossing.label, crossing: true});
    }
    return marks;
  }
  // Places the labels of the marks in the band above the plot: each in the
  // lowest row where it covers no other label, with as many rows as that
  // takes; a line runs from each label down to the plot.  Laid out anew
  // whenever the time axis changes.
  function layOutBand(u) {
    if (!u.kirvo) return;  // the first draw, before the chart is set up
    var band = u.kirvo.band;
    var min = u.scales.x.min, max = u.scales.x.max;
    var key = [min, max, u.width].join(" ");
    if (band.kirvoKey === key) return;
    band.kirvoKey = key;
    band.textContent = "";
    var left = u.over.offsetLeft;
    var slack = 1e-9 * (max - min);  // the closing event falls on the last sample
    var rows = [], placed = [];
    u.kirvo.marks.forEach(function (m) {
      if (m.x < min - slack || m.x > max + slack) return;
      var x = left + u.valToPos(Math.min(Math.max(m.x, min), max), "x");
      var el = document.createElement("div");
      el.className = m.crossing ? "evento umbral" : "evento";
      el.textContent = m.label;
      band.appendChild(el);
      var width = el.offsetWidth;
      var from = Math.max(0, Math.min(x - width / 2, u.width - width));
      var to = from + width + 4;
      var r = 0;
      while (r < rows.length && !rows[r].every(function (s) { return to <= s[0] || from >= s[1]; })) r++;
      if (r === rows.length) rows.push([]);
      rows[r].push([from, to]);
      placed.push({el: el, x: x, from: from, row: r, crossing: m.crossing});
    });
    var n = rows.length;
    band.style.height = (n * kRowHeight + 2) + "px";
    placed.forEach(function (p) {
      p.el.style.left = p.from + "px";
      p.el.style.top = ((n - 1 - p.row) * kRowHeight) + "px";
      var line = document.createElement("div");
      line.className = p.crossing ? "linea umbral" : "linea";
      line.style.left = Math.round(p.x) + "px";
      line.style.top = ((n - p.row) * kRowHeight - 2) + "px";
      line.style.height = (p.row * kRowHeight + 4 + u.over.offsetTop) + "px";
      band.insertBefore(line, band.firstChild);  // under every label
    });
  }
  // The marks' lines through the plot, under the curves.
  function drawMarks(u) {
    if (!u.kirvo) return;
    var ctx = u.ctx, ratio = window.devicePixelRatio || 1;
    var top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
    var min = u.scales.x.min, max = u.scales.x.max;
    var slack = 1e-9 * (max - min);
    ctx.save();
    u.kirvo.marks.forEach(function (m) {
      if (m.x < min - slack || m.x > max + slack) return;
      var x = Math.round(u.valToPos(Math.min(Math.max(m.x, min), max), "x", true));
      ctx.strokeStyle = m.crossing ? "#b00020" : "#777777";
      ctx.lineWidth = (m.crossing ? 1.5 : 1) * ratio;
      ctx.setLineDash(m.crossing ? [] : [5 * ratio, 3 * ratio]);
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x, bottom);
      ctx.stroke();
    });
    ctx.restore();
  }
  function dashOf(m) {
    return m >= page.palette.length ? [6, 3] : null;
  }
  // A legend swatch drawn as its curve is: colour and dash.
  function swatch(colour, dash) {
    return "<svg width=\"24\" height=\"10\" viewBox=\"0 0 24 10\"><line x1=\"0\" y1=\"5\" " +
           "x2=\"24\" y2=\"5\" stroke=\"" + colour + "\" stroke-width=\"2.5\"" +
           (dash ? " stroke-dasharray=\"" + dash.join(" ") + "\"" : "") + "/></svg>";
  }
  page.charts.forEach(function (c) {
    var el = document.getElementById("u-" + c.key);
    c.titleNow = c.title;
    c.unitNow = c.unit;
    c.decimals = 3;
    var series = [{label: "tiempo [s]", value: fixed(4)}];
    c.names.forEach(function (name, m) {
      series.push({
        label: name,
        stroke: page.palette[m % page.palette.length],
        width: 1.5,
        dash: dashOf(m) || undefined,
        points: {show: page.few, size: 6},
        value: function (u, v) { return v == null ? "-" : v.toFixed(c.decimals); }
      });
    });
    var opts = {
      title: c.title,
      width: Math.max(320, el.clientWidth || 860),
      height: 360,
      scales: {x: {time: false}},
      series: series,
      axes: [{label: "tiempo [s]", values: plainTicks},
             {label: function () { return c.unitNow; }, size: 70, values: plainTicks}],
      // One cursor for the six charts: hovering, zooming and hiding a
      // machine in one does the same in the others.
      cursor: {drag: {x: true, y: false}, sync: {key: "curvas", setSeries: true}},
      legend: {live: true},
      padding: [8, 16, 0, 0],
      hooks: {draw: [drawMarks, layOutBand]}
    };
    // The axis runs on to the closing event, which falls after the last
    // sample when the run writes only every so many steps.
    var end = page.events.length > 0 ? page.events[page.events.length - 1].x : -Infinity;
    if (c.t.length > 0 && end > c.t[c.t.length - 1]) {
      c.t.push(end);
      c.y.forEach(function (y) { y.push(null); });
    }
    c.shown = [c.t].concat(c.y);
    var u = new uPlot(opts, c.shown, el);
    u.kirvo = {chart: c, marks: marksOf(c.key), band: document.createElement("div")};
    u.kirvo.band.className = "banda";
    u.root.insertBefore(u.kirvo.band, u.root.querySelector(".u-wrap"));
    u.redraw(false);
    Array.prototype.forEach.call(u.root.querySelectorAll(".u-legend .u-series"), function (row, i) {
      if (i === 0) return;
      var marker = row.querySelector(".u-marker");
      marker.style.border = "none";
      marker.style.width = "24px";
      marker.innerHTML = swatch(page.palette[(i - 1) % page.palette.length], dashOf(i - 1));
    });
    charts.push(u);
    byKey[c.key] = u;
    el.parentNode.insertBefore(downloadButtons(charts.length - 1), el.nextSibling);
  });

  function setTitle(u, title) {
    u.kirvo.chart.titleNow = title;
    u.root.querySelector(".u-title").textContent = title;
  }
  // New values for a chart, keeping the time axis where it is.
  function replaceData(u, data) {
    var min = u.scales.x.min, max = u.scales.x.max;
    u.kirvo.chart.shown = data;
    u.setData(data, true);
    u.setScale("x", {min: min, max: max});
  }
  // The relative angles from a reference ("coi" or a machine's index): the
  // rel chart as written for its own reference, else the differences of
  // the angle chart's samples.
  function relativeTo(reference) {
    var rel = byKey.rel.kirvo.chart;
    if (reference === String(page.reference)) return [rel.t].concat(rel.y);
    var d = byKey.d.kirvo.chart, centre;
    if (reference === "coi") {
      var total = page.inertia.reduce(function (a, h) { return a + h; }, 0);
      centre = d.t.map(function (t, i) {
        var sum = 0;
        for (var m = 0; m < d.y.length; m++) {
          if (d.y[m][i] == null) return null;
          sum += page.inertia[m] * d.y[m][i];
        }
        return sum / total;
      });
    } else {
      centre = d.y[Number(reference)];
    }
    return [d.t].concat(d.y.map(function (y) {
      return y.map(function (v, i) { return v == null || centre[i] == null ? null : v - centre[i]; });
    }));
  }
  function chooseReference(reference) {
    var u = byKey.rel;
    replaceData(u, relativeTo(reference));
    var name = reference === "coi" ? "el centro de inercia" : u.kirvo.chart.names[Number(reference)];
    setTitle(u, reference === "coi" ? "Angulos relativos al centro de inercia"
                                    : "Angulos relativos a " + name);
    var heading = document.getElementById("referencia-actual");
    if (heading) heading.textContent = name;
  }
  // Speed deviation in electrical rad/s, or as frequency deviation
  // (delta f = delta omega / 2 pi) in Hz.
  function showHertz(hertz) {
    var u = byKey.w, c = u.kirvo.chart;
    var data = [c.t].concat(c.y.map(function (y) {
      return hertz ? y.map(function (v) { return v == null ? null : v / kTwoPi; }) : y;
    }));
    c.unitNow = hertz ? "Hz" : c.unit;
    c.decimals = hertz ? 4 : 3;
    replaceData(u, data);
    setTitle(u, hertz ? "Desviacion de frecuencia" : c.title);
  }
  var select = document.getElementById("referencia");
  if (select && byKey.rel && byKey.d) {
    select.addEventListener("change", function () { chooseReference(select.value); });
  }
  var hertz = document.getElementById("hercios");
  if (hertz && byKey.w) {
    hertz.addEventListener("change", function () { showHertz(hertz.checked); });
  }
  window.kirvoChooseReference = chooseReference;
  window.kirvoShowHertz = showHertz;

  // The chart as it is shown (its time span, the machines shown, the
  // reference and unit chosen) as an SVG image of its own.
  function esc(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;");
  }
  function chartSvg(index) {
    var u = charts[index], c = u.kirvo.chart, data = c.shown;
    var W = 860, H = 440, left = 84, right = W - 160, bottom = H - 58;
    var xmin = u.scales.x.min, xmax = u.scales.x.max, ymin = u.scales.y.min, ymax = u.scales.y.max;
    var marks = u.kirvo.marks.filter(function (m) { return m.x >= xmin && m.x <= xmax; });
    var rows = [];
    var placed = marks.map(function (m) {
      var x = left + (m.x - xmin) / (xmax - xmin) * (right - left);
      var half = 3.2 * m.label.length + 3;
      var centre = Math.max(half + 2, Math.min(x, W - half - 2));
      var r = 0;
      while (r < rows.length && !rows[r].every(function (s) {
        return centre + half <= s[0] || centre - half >= s[1]; })) r++;
      if (r === rows.length) rows.push([]);
      rows[r].push([centre - half, centre + half]);
      return {m: m, x: x, centre: centre, row: r};
    });
    var top = 38 + rows.length * 14 + 6;
    function X(t) { return left + (t - xmin) / (xmax - xmin) * (right - left); }
    function Y(v) { return bottom - (v - ymin) / (ymax - ymin) * (bottom - top); }
    var out = [];
    out.push("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H +
             "\" viewBox=\"0 0 " + W + " " + H + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">");
    out.push("<rect width=\"" + W + "\" height=\"" + H + "\" fill=\"#ffffff\"/>");
    out.push("<defs><clipPath id=\"area\"><rect x=\"" + left + "\" y=\"" + top + "\" width=\"" +
             (right - left) + "\" height=\"" + (bottom - top) + "\"/></clipPath></defs>");
    out.push("<text x=\"" + (left + right) / 2 + "\" y=\"24\" text-anchor=\"middle\" " +
             "font-size=\"16\" font-weight=\"bold\">" + esc(c.titleNow) + "</text>");
    [0, 1].forEach(function (a) {
      var axis = u.axes[a], splits = axis._splits || [], labels = axis._values || [];
      splits.forEach(function (v, k) {
        if (v == null) return;
        if (a === 0) {
          out.push("<line x1=\"" + X(v) + "\" y1=\"" + top + "\" x2=\"" + X(v) + "\" y2=\"" +
                   bottom + "\" stroke=\"#e2e2e2\"/><text x=\"" + X(v) + "\" y=\"" + (bottom + 16) +
                   "\" text-anchor=\"middle\" font-size=\"11\">" + esc(labels[k]) + "</text>");
        } else {
          out.push("<line x1=\"" + left + "\" y1=\"" + Y(v) + "\" x2=\"" + right + "\" y2=\"" +
                   Y(v) + "\" stroke=\"#e2e2e2\"/><text x=\"" + (left - 6) + "\" y=\"" +
                   (Y(v) + 4) + "\" text-anchor=\"end\" font-size=\"11\">" + esc(labels[k]) +
                   "</text>");
        }
      });
    });
    out.push("<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + (right - left) + "\" height=\"" +
             (bottom - top) + "\" fill=\"none\" stroke=\"#444444\"/>");
    out.push("<text x=\"" + (left + right) / 2 + "\" y=\"" + (H - 14) + "\" text-anchor=\"middle\" " +
             "font-size=\"13\">tiempo [s]</text>");
    out.push("<text transform=\"translate(20 " + (top + bottom) / 2 + ") rotate(-90)\" " +
             "text-anchor=\"middle\" font-size=\"13\">" + esc(c.unitNow) + "</text>");
    placed.forEach(function (p) {
      var base = 38 + (rows.length - p.row) * 14 - 3;
      out.push("<line class=\"marca\" x1=\"" + p.x + "\" y1=\"" + (base + 3) + "\" x2=\"" + p.x +
               "\" y2=\"" + bottom + "\" stroke=\"" + (p.m.crossing ? "#b00020" : "#777777") +
               "\"" + (p.m.crossing ? "" : " stroke-dasharray=\"5 3\"") + "/>");
      out.push("<text class=\"evento\" x=\"" + p.centre + "\" y=\"" + base + "\" text-anchor=\"middle\" " +
               "font-size=\"11\" fill=\"" + (p.m.crossing ? "#b00020" : "#333333") + "\" " +
               "stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" + esc(p.m.label) +
               "</text>");
    });
    out.push("<g clip-path=\"url(#area)\" fill=\"none\" stroke-width=\"1.6\" stroke-linejoin=\"round\">");
    var ly = top + 14;
    var legend = [];
    for (var m = 1; m < data.length; m++) {
      if (!u.series[m].show) continue;
      var colour = page.palette[(m - 1) % page.palette.length], dash = dashOf(m - 1);
      var d = "", pen = false;
      for (var i = 0; i < data[0].length; i++) {
        var t = data[0][i], v = data[m][i];
        var inside = t >= xmin && t <= xmax ||
                     (i + 1 < data[0].length && data[0][i + 1] >= xmin && t < xmin) ||
                     (i > 0 && data[0][i - 1] <= xmax && t > xmax);
        if (v == null || !inside) { pen = false; continue; }
        d += (pen ? " L" : (d ? " M" : "M")) + X(t).toFixed(2) + " " + Y(v).toFixed(2);
        pen = true;
      }
      out.push("<path class=\"curva\" d=\"" + d + "\" stroke=\"" + colour + "\"" +
               (dash ? " stroke-dasharray=\"" + dash.join(" ") + "\"" : "") + "/>");
      legend.push("<line x1=\"" + (right + 18) + "\" y1=\"" + (ly - 4) + "\" x2=\"" + (right + 40) +
                  "\" y2=\"" + (ly - 4) + "\" stroke=\"" + colour + "\" stroke-width=\"2.5\"" +
                  (dash ? " stroke-dasharray=\"" + dash.join(" ") + "\"" : "") + "/><text x=\"" +
                  (right + 46) + "\" y=\"" + ly + "\" font-size=\"12\">" + esc(c.names[m - 1]) +
                  "</text>");
      ly += 20;
    }
    out.push("</g>");
    out = out.concat(legend);
    out.push("</svg>");
    return out.join("\n") + "\n";
  }
  window.kirvoChartSvg = chartSvg;
  function fileName(index, extension) {
    var c = charts[index].kirvo.chart;
    return page.stem + "_" + c.key + "." + extension;
  }
  function download(blob, name) {
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  // The SVG image drawn at twice its size into a canvas, as a PNG blob.
  function chartPng(index, done) {
    var image = new Image();
    image.onload = function () {
      var canvas = document.createElement("canvas");
      canvas.width = 2 * 860;
      canvas.height = 2 * 440;
      var ctx = canvas.getContext("2d");
      ctx.scale(2, 2);
      ctx.drawImage(image, 0, 0);
      canvas.toBlob(done, "image/png");
    };
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(chartSvg(index));
  }
  window.kirvoChartPng = chartPng;
  function downloadButtons(index) {
    var box = document.createElement("div");
    box.className = "descargas";
    box.appendChild(document.createTextNode("Descargar como se ve: "));
    [["PNG", "png"], ["SVG", "svg"]].forEach(function (kind) {
      var button = document.createElement("button");
      button.type = "button";
      button.textContent = kind[0];
      button.addEventListener("click", function () {
        var svg = chartSvg(index);
        if (kind[1] === "svg") {
          download(new Blob([svg], {type: "image/svg+xml"}), fileName(index, "svg"));
          return;
        }
        chartPng(index, function (png) { download(png, fileName(index, "png")); });
      });
      box.appendChild(button);
    });
    return box;
  }
  window.addEventListener("resize", function () {
    charts.forEach(function (u) {
      var width = Math.max(320, u.root.parentNode.clientWidth || 860);
      u.setSize({width: width, height: 360});
    });
  });
})();
)js";

}  // namespace kirvo
