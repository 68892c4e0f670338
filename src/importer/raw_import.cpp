/*
 * Turns a parsed network case and its dynamic records into the rows the importer takes, together
 * with notes on what was changed or left out. Machine and converter records are matched to
 * generators by index in the network's list, generators to buses by number. The bus rows are built
 * first, because the generator loop then subtracts converter output from them. The notes come
 * last, as one of them reports the totals that loop gathers.
 */
#include "importer/raw_import.h"

#include <cstdio>
#include <map>

#include "importer/import_error.h"
#include "psse/dyr_reader.h"
#include "psse/raw_reader.h"

namespace kirvo {
namespace {

// Joins the counts in key order, so A with 2 and B with 1 give "A 2, B 1". An empty map gives "",
// so callers test for that before adding a note.
std::string CountsByModel(const std::map<std::string, int>& counts) {
  std::string out;
  for (const auto& [model, count] : counts) {
    out += (out.empty() ? "" : ", ") + model + " " + std::to_string(count);
  }
  return out;
}

// Reads network.buses[i] and raw.buses[i] as the same bus, so both lists must keep the same order.
// The matrix line is set to 1 because 0 would mark the field as absent.
void AddBuses(const RawCase& raw, MatpowerCase& mpc) {
  mpc.bus.line = 1;
  for (std::size_t i = 0; i < raw.network.buses.size(); ++i) {
    const NetworkBus& b = raw.network.buses[i];
    const RawBusData& data = raw.buses[i];
    mpc.bus.rows.push_back(MatpowerRow{
        .values = {static_cast<double>(b.number), static_cast<double>(static_cast<int>(b.type)),
                   b.pd, b.qd, b.gs, b.bs, static_cast<double>(data.area), b.vm, b.va,
                   b.base_kv, static_cast<double>(data.zone), 1.1, 0.9},
        .line = data.line});
  }
}

// The three zeros after b.b fill the rating columns, so that tap, shift and status land in columns
// 9 to 11.
void AddBranches(const RawCase& raw, MatpowerCase& mpc) {
  mpc.branch.line = 1;
  for (const NetworkBranch& b : raw.network.branches) {
    mpc.branch.rows.push_back(MatpowerRow{
        .values = {static_cast<double>(b.from), static_cast<double>(b.to), b.r, b.x, b.b, 0.0,
                   0.0, 0.0, b.tap, b.shift, b.in_service ? 1.0 : 0.0},
        .line = 0});
  }
}

RawImport RawCaseForImport(const RawCase& raw, const DyrCase& dyr, const std::string& dyr_file,
                           double frequency) {
  RawImport out;
  out.mpc.file = raw.file;
  out.mpc.title = raw.titles[0];
  out.mpc.base_mva = raw.network.base_mva;
  out.machines.file = dyr_file;
  // One entry per generator, null where there is no machine record. The pointers lead into
  // dyr.machines, which must not change while they are in use.
  std::vector<const DyrMachine*> machine_of(raw.network.generators.size(), nullptr);
  for (const DyrMachine& m : dyr.machines) machine_of[m.generator] = &m;
  std::vector<bool> converter(raw.network.generators.size(), false);
  for (const DyrUnit& u : dyr.converters) converter[u.generator] = true;

  AddBuses(raw, out.mpc);
  // AddBuses wrote one row per bus in this same order, so a bus's index here is also its row in
  // mpc.bus.
  std::map<long, std::size_t> row_of_bus;
  for (std::size_t i = 0; i < raw.network.buses.size(); ++i) {
    row_of_bus[raw.network.buses[i].number] = i;
  }
  out.mpc.gen.line = 1;
  double converter_mw = 0.0, converter_mvar = 0.0;
  for (std::size_t g = 0; g < raw.network.generators.size(); ++g) {
    const NetworkGenerator& gen = raw.network.generators[g];
    const RawGeneratorData& data = raw.generators[g];
    // Tested before the machine lookup, so a converter unit needs no machine record. Elements 2
    // and 3 are PD and QD: a 50 MW load with a unit giving 80 MW becomes -30 MW, and several units
    // at one bus add up.
    if (converter[g]) {
      std::vector<double>& bus = out.mpc.bus.rows[row_of_bus.at(gen.bus)].values;
      bus[2] -= gen.pg;
      bus[3] -= gen.qg;
      converter_mw += gen.pg;
      converter_mvar += gen.qg;
    } else if (machine_of[g] == nullptr) {
      const DyrUnknown* unknown = UnknownRecordOf(dyr, data.bus, data.id);
      throw ImportError(kExitIoFailure,
                        dyr_file + ": el generador de la barra " + std::to_string(data.bus) +
                            " '" + data.id + "' (" + raw.file + ":" + std::to_string(data.line) +
                            ") no tiene registro de maquina" +
                            (unknown ? " (su modelo '" + unknown->model + "', en la linea " +
                                           std::to_string(unknown->line) + ", no se conoce)"
                                     : ""));
    }
    // A converter's row keeps its PG and QG but gets status 0, since that power is already in the
    // bus load and would otherwise count twice.
    out.mpc.gen.rows.push_back(MatpowerRow{
        .values = {static_cast<double>(gen.bus), gen.pg, gen.qg, gen.qmax, gen.qmin, gen.vg,
                   gen.mbase, converter[g] ? 0.0 : 1.0, gen.pmax, 0.0},
        .line = data.line});
    // From here on machine_of[g] is not null: a generator with neither record has already thrown.
    if (converter[g]) continue;
    const MachineConstants& c = machine_of[g]->constants;
    out.machines.rows.push_back(MachineRow{.bus = gen.bus,
                                           .h = c.h,
                                           .xd = c.xd,
                                           .d = DampingPerRadian(c.d, frequency),
                                           .mbase = c.rating_mva,
                                           .id = data.id,
                                           .line = machine_of[g]->line});
  }
  AddBranches(raw, out.mpc);

  if (!dyr.converters.empty()) {
    char total[96];
    std::snprintf(total, sizeof total, " (%.1f MW, %.1f MVAr en total)", converter_mw,
                  converter_mvar);
    out.notes.push_back(std::to_string(dyr.converters.size()) +
                        " unidades con convertidor como cargas negativas a su P y Q prefalla" +
                        total);
  }
  if (!dyr.machines.empty()) out.notes.push_back(DampingNote(frequency));
  if (!dyr.reduced.empty()) {
    out.notes.push_back("modelos de maquina reducidos al modelo clasico: " +
                        CountsByModel(dyr.reduced));
  }
  // Models of units turned into negative loads are erased with their whole count, because the
  // converter note already accounts for them.
  std::map<std::string, int> left_out = dyr.ignored;
  for (const auto& [model, count] : dyr.converter_models) left_out[model] += count;
  for (const DyrUnit& u : dyr.converters) left_out.erase(u.model);
  if (!left_out.empty()) {
    out.notes.push_back("modelos de control omitidos: " + CountsByModel(left_out));
  }
  if (const std::string unknown = UnknownRecordsNote(dyr); !unknown.empty()) {
    out.notes.push_back(unknown);
  }
  // Put in front of the other notes, since it tells how the whole case was read.
  if (raw.version_from_layout) {
    out.notes.insert(out.notes.begin(), "el caso no da REV y sus registros de barra tienen la "
                                        "forma de la version 23: se lee como version 23");
  }
  return out;
}

}  // namespace

RawImport ReadPsseImport(std::string_view raw_text, const std::string& raw_file,
                         std::string_view dyr_text, const std::string& dyr_file,
                         double frequency) {
  // The RAW text is read first because the dynamic records are resolved against its generators.
  const RawCase raw = ReadRawCase(raw_text, raw_file);
  return RawCaseForImport(raw, ReadDyrCase(dyr_text, dyr_file, raw), dyr_file, frequency);
}

}  // namespace kirvo
