/*
 * Writes the results of a network run as one table, in CSV or JSON, through a callback that
 * receives the text in pieces. NetworkExportColumns and ColumnOrder walk the machines and then the
 * buses in the same order, so entry c of the order has the name c + 1, name 0 being the time; a
 * change to one must be made in the other. WriteNetworkExport gathers text in one buffer that it
 * clears after handing it over, so the callback must use or copy each piece before it returns.
 */
#include "frontend/network_export.h"

#include <algorithm>
#include <cmath>

#include "textio/json_text.h"

namespace kirvo {
namespace {

struct NetworkColumn {
  NetworkQuantity quantity;
  const char* name;  // the quantity with its unit, as scripts read it
};

// The order here is the order of the columns within each machine, for names and values alike.
constexpr NetworkColumn kMachineColumns[] = {
    {NetworkQuantity::kAngle, "angle_deg"},
    {NetworkQuantity::kSpeed, "speed_rad_per_s"},
    {NetworkQuantity::kElectricalPower, "electrical_power_pu"},
    {NetworkQuantity::kMechanicalPower, "mechanical_power_pu"},
};

constexpr NetworkColumn kBusColumns[] = {
    {NetworkQuantity::kBusMagnitude, "voltage_pu"},
    {NetworkQuantity::kBusAngle, "voltage_angle_deg"},
};

// Samples per block read for the CSV rows.
constexpr std::size_t kBlockSamples = 256;

// A threshold of 1 MiB, not a limit: the buffer is tested after a whole CSV row or JSON number, so
// a piece can be somewhat longer.
constexpr std::size_t kPiece = 1 << 20;

// One column of the table: its quantity and item.
struct ColumnRef {
  NetworkQuantity quantity;
  std::size_t item;
};

// With two machines and one bus this gives 2 * 4 + 2 = 10 entries, against 11 names with the time.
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
  std::vector<std::string> names{"time_s"};
  for (const std::string& machine : r.machine_names()) {
    for (const NetworkColumn& c : kMachineColumns) {
      names.push_back(std::string(c.name) + "[" + machine + "]");
    }
  }
  for (long bus : r.bus_numbers()) {
    for (const NetworkColumn& c : kBusColumns) {
      names.push_back(std::string(c.name) + "[" + std::to_string(bus) + "]");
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
    // One buffer per quantity, indexed by the enumerator's value.
    std::vector<double> block[kNetworkQuantities];
    for (std::size_t first = 0; first < times.size(); first += kBlockSamples) {
      // The last block takes what is left: 600 samples are read as 256, 256 and 88.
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
          // A block holds one sample's items after another's. With 3 items, item 1 of sample 2 is
          // at 2 * 3 + 1 = 7.
          const double v = block[q][i * r.items(c.quantity) + c.item];
          // The comma is already written, so a skipped value leaves an empty field and the later
          // columns keep their places.
          if (std::isfinite(v)) AppendShortest(out, v);
        }
        out += '\n';
        flush_if_full();
      }
    }
    // Sends what remains below the threshold; with no samples that is the header line alone.
    write(out);
    return;
  }
  out += "{\"schema_version\":" + std::to_string(kJsonSchemaVersion) + ",\"case\":";
  AppendJsonString(out, name);
  out += ",\"case_file\":";
  AppendJsonString(out, r.Text(kAttributeNetwork));
  out += ",\"machines\":[";
  for (std::size_t m = 0; m < r.machine_names().size(); ++m) {
    if (m > 0) out += ',';
    AppendJsonString(out, r.machine_names()[m]);
  }
  out += "],\"columns\":[";
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (c > 0) out += ',';
    AppendJsonString(out, names[c]);
  }
  out += "],\n\"data\":{\n";
  // The time has no entry in the order, so it is written apart. Being first, it also lets every
  // later column begin with a comma.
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
