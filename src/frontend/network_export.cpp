#include "frontend/network_export.h"

#include <algorithm>
#include <cmath>

#include "textio/json_text.h"

namespace kirvo {
namespace {

struct NetworkColumn {
  NetworkQuantity quantity;
  const char* name;
  const char* unit;
};

constexpr NetworkColumn kMachineColumns[] = {
    {NetworkQuantity::kAngle, "DELTA", "grados"},
    {NetworkQuantity::kSpeed, "OMEGA", "rad/s"},
    {NetworkQuantity::kElectricalPower, "PELEC", "pu"},
    {NetworkQuantity::kMechanicalPower, "PMEC", "pu"},
};

constexpr NetworkColumn kBusColumns[] = {
    {NetworkQuantity::kBusMagnitude, "VM", "pu"},
    {NetworkQuantity::kBusAngle, "VA", "grados"},
};

// Samples per block read for the CSV rows.
constexpr std::size_t kBlockSamples = 256;

constexpr std::size_t kPiece = 1 << 20;

// One column of the table: its quantity and item.
struct ColumnRef {
  NetworkQuantity quantity;
  std::size_t item;
};

std::vector<ColumnRef> ColumnOrder(const NetworkResultsReader& r) {
  std::vector<ColumnRef> order;
  for (std::size_t m = 0; m < r.machine_names().size(); ++m) {
    for (const NetworkColumn& c : kMachineColumns) order.push_back({c.quantity, m});
  }
  for (std::size_t b = 0; b < r.bus_numbers().size(); ++b) {
    for (const NetworkColumn& c : kBusColumns) order.push_back({c.quantity, b});
  }
  return order;
}

}  // namespace

std::vector<std::string> NetworkExportColumns(const NetworkResultsReader& r) {
  std::vector<std::string> names{"t [s]"};
  for (const std::string& machine : r.machine_names()) {
    for (const NetworkColumn& c : kMachineColumns) {
      names.push_back(std::string(c.name) + " " + machine + " [" + c.unit + "]");
    }
  }
  for (long bus : r.bus_numbers()) {
    for (const NetworkColumn& c : kBusColumns) {
      names.push_back(std::string(c.name) + " " + std::to_string(bus) + " [" + c.unit + "]");
    }
  }
  return names;
}

void WriteNetworkExport(const std::string& name, const NetworkResultsReader& r,
                        ExportFormat format, const std::function<void(std::string_view)>& write) {
  const std::vector<std::string> names = NetworkExportColumns(r);
  const std::vector<ColumnRef> order = ColumnOrder(r);
  const std::vector<double>& times = r.times();
  std::string out;
  out.reserve(kPiece + 4096);
  auto flush_if_full = [&] {
    if (out.size() < kPiece) return;
    write(out);
    out.clear();
  };
  if (format == ExportFormat::kCsv) {
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (c > 0) out += ',';
      AppendCsvName(out, names[c]);
    }
    out += '\n';
    std::vector<double> block[kNetworkQuantities];
    for (std::size_t first = 0; first < times.size(); first += kBlockSamples) {
      const std::size_t count = std::min(kBlockSamples, times.size() - first);
      for (int q = 0; q < kNetworkQuantities; ++q) {
        const auto quantity = static_cast<NetworkQuantity>(q);
        if (r.items(quantity) > 0) r.ReadRows(quantity, first, count, block[q]);
      }
      for (std::size_t i = 0; i < count; ++i) {
        AppendShortest(out, times[first + i]);
        for (const ColumnRef& c : order) {
          out += ',';
          const int q = static_cast<int>(c.quantity);
          const double v = block[q][i * r.items(c.quantity) + c.item];
          if (std::isfinite(v)) AppendShortest(out, v);
        }
        out += '\n';
        flush_if_full();
      }
    }
    write(out);
    return;
  }
  out += "{\"caso\":";
  AppendJsonString(out, name);
  out += ",\"archivo_de_datos\":";
  AppendJsonString(out, r.Text(kAttributeNetwork));
  out += ",\"maquinas\":[";
  for (std::size_t m = 0; m < r.machine_names().size(); ++m) {
    if (m > 0) out += ',';
    AppendJsonString(out, r.machine_names()[m]);
  }
  out += "],\"columnas\":[";
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (c > 0) out += ',';
    AppendJsonString(out, names[c]);
  }
  out += "],\n\"datos\":{\n";
  AppendJsonString(out, names[0]);
  out += ":[";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonNumber(out, times[i]);
    flush_if_full();
  }
  out += ']';
  std::vector<double> curve;
  for (std::size_t c = 0; c < order.size(); ++c) {
    out += ",\n";
    AppendJsonString(out, names[c + 1]);
    out += ":[";
    r.ReadCurve(order[c].quantity, order[c].item, curve);
    for (std::size_t i = 0; i < curve.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonNumber(out, curve[i]);
      flush_if_full();
    }
    out += ']';
  }
  out += "\n}}\n";
  write(out);
}

}  // namespace kirvo
