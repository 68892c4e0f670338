#include "plot/chart_script.h"

namespace kirvo {

const char* const kPageScript = R"js(
(function () {
  "use strict";
  var page = JSON.parse(document.getElementById("datos-curvas").textContent);
  if (typeof uPlot !== "function") return;
  document.documentElement.classList.add("interactivo");
  var charts = [];
  window.kirvoCharts = charts;
  function fixed(decimals) {
    return function (u, v) { return v == null ? "-" : v.toFixed(decimals); };
  }
  // Event marks: a dashed line through the plot and, in the band above it,
  // the label in the lowest of the rows where it overlaps no other label
  // (the row it overlaps least when all are taken), never over the value
  // axis, whose top label stands half above the plot.
  var kRows = 3, kRowHeight = 13;
  function drawEvents(u) {
    var ctx = u.ctx, ratio = window.devicePixelRatio || 1;
    var top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
    var min = u.scales.x.min, max = u.scales.x.max;
    var slack = 1e-9 * (max - min);  // the closing event falls on the last sample
    ctx.save();
    ctx.font = (11 * ratio) + "px DejaVu Sans, Arial, sans-serif";
    ctx.textBaseline = "bottom";
    ctx.textAlign = "left";  // the axes leave it set to their own
    var rows = [];
    for (var k = 0; k < kRows; k++) rows.push([]);
    page.events.forEach(function (e) {
      if (e.x < min - slack || e.x > max + slack) return;
      var x = Math.round(u.valToPos(Math.min(Math.max(e.x, min), max), "x", true));
      var width = ctx.measureText(e.label).width;
      var left = Math.max(u.bbox.left,
                          Math.min(x - width / 2, u.bbox.left + u.bbox.width - width));
      var right = left + width + 6 * ratio;
      var chosen = 0, least = Infinity;
      for (var r = 0; r < kRows; r++) {
        var overlap = 0;
        rows[r].forEach(function (span) {
          overlap += Math.max(0, Math.min(right, span[1]) - Math.max(left, span[0]));
        });
        if (overlap < least) { least = overlap; chosen = r; }
        if (overlap === 0) break;
      }
      rows[chosen].push([left, right]);
      var baseline = top - (2 + kRowHeight * chosen) * ratio;
      ctx.strokeStyle = "#777777";
      ctx.lineWidth = ratio;
      ctx.setLineDash([5 * ratio, 3 * ratio]);
      ctx.beginPath();
      ctx.moveTo(x, baseline);
      ctx.lineTo(x, bottom);
      ctx.stroke();
      ctx.setLineDash([]);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(left - ratio, baseline - kRowHeight * ratio, width + 2 * ratio, kRowHeight * ratio);
      ctx.fillStyle = "#333333";
      ctx.fillText(e.label, left, baseline);
    });
    ctx.restore();
  }
  page.charts.forEach(function (c) {
    var el = document.getElementById("u-" + c.key);
    var series = [{label: "tiempo [s]", value: fixed(4)}];
    c.names.forEach(function (name, m) {
      var size = page.palette.length;
      series.push({
        label: name,
        stroke: page.palette[m % size],
        width: 1.5,
        dash: m >= size ? [6, 3] : undefined,
        points: {show: page.few, size: 6},
        value: fixed(3)
      });
    });
    var opts = {
      title: c.title,
      width: Math.max(320, el.clientWidth || 860),
      height: 360,
      scales: {x: {time: false}},
      series: series,
      axes: [{label: "tiempo [s]"}, {label: c.unit, size: 70}],
      // One cursor for the six charts: hovering, zooming and hiding a
      // machine in one does the same in the others.
      cursor: {drag: {x: true, y: false}, sync: {key: "curvas", setSeries: true}},
      legend: {live: true},
      padding: [page.events.length > 0 ? kRows * kRowHeight + 8 : 12, 16, 0, 0],
      hooks: {draw: [drawEvents]}
    };
    // The axis runs on to the closing event, which falls after the last
    // sample when the run writes only every so many steps.
    var end = page.events.length > 0 ? page.events[page.events.length - 1].x : -Infinity;
    if (c.t.length > 0 && end > c.t[c.t.length - 1]) {
      c.t.push(end);
      c.y.forEach(function (y) { y.push(null); });
    }
    charts.push(new uPlot(opts, [c.t].concat(c.y), el));
  });
  window.addEventListener("resize", function () {
    charts.forEach(function (u) {
      var width = Math.max(320, u.root.parentNode.clientWidth || 860);
      u.setSize({width: width, height: 360});
    });
  });
})();
)js";

}  // namespace kirvo
