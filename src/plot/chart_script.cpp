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
  function drawEvents(u) {
    var ctx = u.ctx, ratio = window.devicePixelRatio || 1;
    var top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
    var min = u.scales.x.min, max = u.scales.x.max;
    ctx.save();
    ctx.font = (11 * ratio) + "px DejaVu Sans, Arial, sans-serif";
    ctx.textBaseline = "top";
    var rowEnds = [];  // right end of the last label of each row
    page.events.forEach(function (e) {
      if (e.x < min || e.x > max) return;
      var x = Math.round(u.valToPos(e.x, "x", true));
      ctx.strokeStyle = "#777777";
      ctx.lineWidth = ratio;
      ctx.setLineDash([5 * ratio, 3 * ratio]);
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x, bottom);
      ctx.stroke();
      ctx.setLineDash([]);
      var width = ctx.measureText(e.label).width;
      var left = Math.min(x + 3 * ratio, u.bbox.left + u.bbox.width - width - 2 * ratio);
      // The lowest row whose last label ends before this one starts.
      var row = 0;
      while (row < rowEnds.length && rowEnds[row] > left - 4 * ratio) row++;
      if (row >= 6) row = rowEnds.indexOf(Math.min.apply(null, rowEnds));
      rowEnds[row] = left + width;
      var y = top + (2 + 13 * row) * ratio;
      ctx.fillStyle = "rgba(255,255,255,0.85)";
      ctx.fillRect(left - ratio, y - ratio, width + 2 * ratio, 13 * ratio);
      ctx.fillStyle = "#333333";
      ctx.fillText(e.label, left, y);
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
      cursor: {drag: {x: true, y: false}},
      legend: {live: true},
      hooks: {draw: [drawEvents]}
    };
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
