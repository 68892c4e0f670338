/*
 * Turns the options of a run into a PlannedNetworkStudy: the network, its energized part, one set
 * of constants per machine and the list of events. LoadNetworkStudy picks LoadPsse or LoadMatpower
 * by the file's suffix; both gather the generator IDs in a ReadNetwork, turn converter units into
 * loads, choose the energized part, name the machines and then take constants from a DYR file,
 * typical values or a table. PlanNetworkEvents must come after that, since it looks up buses,
 * branches and machines in the loaded plan. Two numberings run through the code: machine_names,
 * constants and trip_time follow part.generators, while generator_ids follows model.generators.
 */
#include "frontend/network_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string_view>

#include "importer/machine_table.h"
#include "importer/matpower_reader.h"
#include "psse/dyr_reader.h"
#include "psse/raw_reader.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/whole_file.h"
#include "sparse/matpower_network.h"
#include "sparse/sparse_error.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The largest MATPOWER case or machine table read: the cases of tens of
// thousands of buses are a few tens of megabytes.
constexpr std::size_t kMaxNetworkBytes = std::size_t{256} << 20;

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes above 127 can give where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Three decimals, so 0.15 becomes "0.150"; snprintf cuts a very large value at 63 characters
// instead of writing past the buffer.
std::string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The whole of an input file; a failure names it in one line.
std::string ReadInput(const std::string& path, std::size_t limit = kMaxNetworkBytes) {
  try {
    return ReadWholeFile(path, limit, nullptr, path);
  } catch (const IoFailure& failure) {
    if (failure.reason() == kFileTooLarge) {
      throw IoFailure::AtPosition(path, 0, 0, "el archivo tiene mas de " +
                                                  std::to_string(limit) + " bytes");
    }
    // The reason is matched by its exact text: if ReadWholeFile worded it otherwise, a read error
    // would fall through and be told as a file that cannot be opened.
    if (failure.reason() == "Cannot read file") {
      throw IoFailure::AtPosition(path, 0, 0, "error de lectura");
    }
    throw IoFailure::AtPosition(path, 0, 0, "no se puede abrir (" + failure.detail() + ")");
  }
}

// The text of an input file: the one kept, else the file's by read, kept
// when there is a place for it.
std::string InputText(std::optional<std::string>* kept, const std::string& path,
                      std::string (*read)(const std::string&)) {
  // Presence decides, not content: an empty text that was given still stands for its file, and the
  // file is not opened.
  if (kept != nullptr && kept->has_value()) return **kept;
  std::string text = read(path);
  // Stored only once read has returned, so a failed read leaves the place empty and a later call
  // tries the file again.
  if (kept != nullptr) *kept = text;
  return text;
}

// A network file or machine table, whole.
std::string ReadTableOrNetwork(const std::string& path) { return ReadInput(path); }

// The place of one of texts' inputs, or null without texts.
std::optional<std::string>* Kept(NetworkInputTexts* texts,
                                 std::optional<std::string> NetworkInputTexts::*input) {
  return texts == nullptr ? nullptr : &(texts->*input);
}

// A network's refusal by the engine while it is read (a field out of its
// range) is the file's fault: an input failure.
NetworkModel ReadMatpower(const std::string& path, NetworkInputTexts* texts) {
  const std::string text =
      InputText(Kept(texts, &NetworkInputTexts::network), path, ReadTableOrNetwork);
  try {
    return ReadMatpowerNetwork(text, path);
  } catch (const SparseError& e) {
    throw IoFailure::AtPosition("", 0, 0, e.what());
  }
}

// Per model generator, its ID: the K-th row of its bus for MATPOWER.
std::vector<std::string> MatpowerIds(const NetworkModel& model) {
  // The count starts at zero and is raised before use, so generators at buses 30, 2, 2 get "1",
  // "1", "2". Rows out of service are counted too, so an ID does not shift when a neighbour on its
  // bus is switched off.
  std::map<long, int> seen;
  std::vector<std::string> ids;
  for (const NetworkGenerator& g : model.generators) ids.push_back(std::to_string(++seen[g.bus]));
  return ids;
}

// Working state of one load, filled by LoadPsse or LoadMatpower and read by the steps after them;
// ids ends up in the plan's generator_ids.
struct ReadNetwork {
  NetworkInputTexts* texts = nullptr;  // the inputs' texts, when kept or given
  std::vector<std::string> ids;  // per model generator
  bool show_ids = false;         // every machine name carries its ID
  // Generator rows per bus number, in service or not; MachineNames uses it to tell when a bus
  // number alone is ambiguous.
  std::map<long, int> rows_of_bus;
};

// Needs p.part, r.ids and r.rows_of_bus filled, and at() throws for a bus that was not counted.
// Because the count includes rows out of service, a MATPOWER bus 2 with two rows of which only the
// second runs still gives "G2:2", not "G2".
std::vector<std::string> MachineNames(const PlannedNetworkStudy& p, const ReadNetwork& r) {
  std::vector<std::string> names;
  for (int g : p.part.generators) {
    const long bus = p.model.generators[g].bus;
    const bool with_id = r.show_ids || r.rows_of_bus.at(bus) > 1;
    names.push_back("G" + std::to_string(bus) + (with_id ? ":" + r.ids[g] : ""));
  }
  return names;
}

// The energized part, or the engine's refusal of the network.
EnergizedPart EnergizedPartOf(const NetworkModel& model) {
  try {
    return SelectEnergizedPart(model);
  } catch (const SparseError& e) {
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       std::string("la red no se puede estudiar: ") + e.what()};
  }
}

// The machine table's row of a generator: the one of its bus with its ID,
// else the first of its bus with no ID; null when none is left.
MachineRow* RowOf(MachineTable& table, long bus, const std::string& id) {
  MachineRow* unnamed = nullptr;
  for (MachineRow& row : table.rows) {
    if (row.used || row.bus != bus) continue;
    if (row.id == id) return &row;
    // The scan goes on after an unnamed row because an exact ID may come later. With rows "" and
    // "2" at a bus, generator "2" takes the second row and generator "1" falls back to the first.
    if (row.id.empty() && unnamed == nullptr) unnamed = &row;
  }
  return unnamed;
}

// Every generator of the part its row of the table (header comment).
void TableConstants(const NetworkRunOptions& o, const ReadNetwork& r, PlannedNetworkStudy& p) {
  MachineTable table = ReadMachineTable(
      InputText(Kept(r.texts, &NetworkInputTexts::machines), o.machines, ReadTableOrNetwork),
      o.machines);
  // part.generators is walked in order, so p.constants lines up with p.machine_names, and unnamed
  // rows of a bus are handed out in table order.
  for (std::size_t k = 0; k < p.part.generators.size(); ++k) {
    const int g = p.part.generators[k];
    const long bus = p.model.generators[g].bus;
    MachineRow* row = RowOf(table, bus, r.ids[g]);
    if (row == nullptr) {
      throw IoFailure::AtPosition(o.machines, 0, 0,
                                  "no hay fila para el generador " + p.machine_names[k] +
                                      " (bus " + std::to_string(bus) + ", id " + r.ids[g] + ")");
    }
    // Marking the row takes it out of RowOf's search: with two unnamed rows at one bus, the second
    // generator gets the second row instead of sharing the first.
    row->used = true;
    // A row with no positive mbase is taken on the system base: mbase 0 in a 100 MVA case gives a
    // rating of 100.
    p.constants.push_back({.h = row->h,
                           .xd = row->xd,
                           .d = row->d,
                           .rating_mva = row->mbase > 0.0 ? row->mbase : p.model.base_mva});
  }
  // Runs only after every generator has chosen, when the used flags are final. Without it, a row
  // with a mistyped bus or ID would be dropped silently.
  for (const MachineRow& row : table.rows) {
    if (row.used) continue;
    throw IoFailure::AtPosition(o.machines, row.line, 0,
                                "la fila de la barra " + std::to_string(row.bus) +
                                    (row.id.empty() ? "" : " (id " + row.id + ")") +
                                    " no corresponde a ningun generador en servicio de " +
                                    o.network_path);
  }
  p.source = MachineSource::kTable;
}

// Needs p.part chosen; every machine in the resulting list counts as typical.
void TypicalConstants(PlannedNetworkStudy& p) {
  p.constants = TypicalMachineConstants(p.model, p.part);
  p.source = MachineSource::kTypical;
  p.typical_machines = static_cast<int>(p.constants.size());
}

// The map's order makes the text alphabetical and repeatable, for instance "GENROU 3, GENSAL 1";
// an empty map gives an empty string.
std::string CountsByModel(const std::map<std::string, int>& counts) {
  std::string out;
  for (const auto& [model, count] : counts) {
    out += (out.empty() ? "" : ", ") + model + " " + std::to_string(count);
  }
  return out;
}

// The converter-interfaced units of a DYR file (REGCA1 and the like) leave
// the machines: each becomes a negative load at its prefault output
// (sparse/network_model.h), before the energized part is chosen.
void TakeConvertersAsLoads(const std::string& path, const DyrCase& dyr, PlannedNetworkStudy& p) {
  // Without converter units neither the model nor the notes change.
  if (dyr.converters.empty()) return;
  std::map<std::string, int> units;
  double mw = 0.0, mvar = 0.0;
  for (const DyrUnit& u : dyr.converters) {
    // This changes p.model itself, so whatever is derived from the model, the energized part above
    // all, has to be computed afterwards.
    const ConverterLoad moved = ConvertToNegativeLoad(p.model, u.generator);
    mw += moved.p;
    mvar += moved.q;
    ++units[u.model];
  }
  char total[96];
  std::snprintf(total, sizeof total, " (%.1f MW, %.1f MVAr en total)", mw, mvar);
  p.notes.push_back(path + ": " + std::to_string(dyr.converters.size()) +
                    " unidades con convertidor (" + CountsByModel(units) +
                    ") como cargas de admitancia constante negativa a su P y Q prefalla" + total);
}

// A DYR file's machines; a generator it has none for is refused, or takes
// typical constants with --machines typical.
void DyrConstants(const NetworkRunOptions& o, const RawCase& raw, const DyrCase& dyr,
                  PlannedNetworkStudy& p) {
  const std::string& path = o.dyr_path;
  // Reads p.part and p.study.frequency, so both must be set before this function is called;
  // p.machine_names must be ready as well for the refusal below.
  p.constants = MachineConstantsOfCase(raw, dyr, p.part, p.study.frequency);
  p.source = MachineSource::kDyr;
  p.notes.push_back(path + ": " + DampingNote(p.study.frequency));
  // One flag per generator of the case. It is looked up below with a model generator index, which
  // works only while raw.generators and p.model.generators keep the same order and length.
  std::vector<bool> without(raw.generators.size(), false);
  for (int g : dyr.without_machine) without[static_cast<std::size_t>(g)] = true;
  for (std::size_t k = 0; k < p.part.generators.size(); ++k) {
    const int g = p.part.generators[k];
    // Only the energized part is walked, so a generator outside it that has no machine record does
    // not stop the study.
    if (!without[static_cast<std::size_t>(g)]) continue;
    if (o.machines != "typical") {
      const RawGeneratorData& data = raw.generators[g];
      // Null when the file has no unrecognized record for this generator; the message then leaves
      // out the part about the unknown model.
      const DyrUnknown* unknown = UnknownRecordOf(dyr, data.bus, data.id);
      throw StudyStopped{
          StudyStopped::Kind::kRefused,
          path + ": el generador " + p.machine_names[k] + " (" + raw.file +
              (data.line > 0 ? ":" + std::to_string(data.line) : "") +
              ") no tiene registro de maquina" +
              (unknown ? " (su modelo '" + unknown->model + "', en la linea " +
                             std::to_string(unknown->line) + ", no se conoce)"
                       : "") +
              " (--machines typical le da datos tipicos)"};
    }
    // Only the count is kept here: the constants were already put in p.constants by
    // MachineConstantsOfCase.
    ++p.typical_machines;
  }
  if (!dyr.reduced.empty()) {
    p.notes.push_back(path + ": modelos de maquina reducidos al modelo clasico (H, D, X'd): " +
                      CountsByModel(dyr.reduced));
  }
  if (const std::string unknown = UnknownRecordsNote(dyr); !unknown.empty()) {
    p.notes.push_back(path + ": " + unknown);
  }
  if (!dyr.unmatched.empty()) {
    p.notes.push_back(path + ": " + std::to_string(dyr.unmatched.size()) +
                      " registros de generadores que la red no tiene, omitidos");
  }
  if (!dyr.ignored.empty()) {
    p.notes.push_back(path + ": modelos de control (excitacion, regulacion, estabilizadores) "
                      "omitidos: " + CountsByModel(dyr.ignored));
  }
  // A copy, from which the models of the converter units themselves are taken out, since they were
  // told as loads; what remains are their controls. With {REECA1: 2, REGCA1: 2} and two REGCA1
  // units, the note says "REECA1 2". Erasing a model a second time does nothing.
  std::map<std::string, int> controls = dyr.converter_models;
  for (const DyrUnit& u : dyr.converters) controls.erase(u.model);
  if (!controls.empty()) {
    p.notes.push_back(path + ": modelos de control de convertidores omitidos: " +
                      CountsByModel(controls));
  }
}

DyrCase ReadDyr(const std::string& path, const RawCase& raw, ReadNetwork& r) {
  return ReadDyrCase(InputText(Kept(r.texts, &NetworkInputTexts::dyr), path, ReadDyrText), path,
                     raw);
}

// The order of the steps is binding: IDs and row counts first, then the converters, the energized
// part, the names and last the constants, each step reading what the ones before it left in r and
// p.
void LoadPsse(const NetworkRunOptions& o, ReadNetwork& r, PlannedNetworkStudy& p) {
  const RawCase raw = ReadRawCase(
      InputText(Kept(r.texts, &NetworkInputTexts::network), o.network_path, ReadRawText),
      o.network_path,
      RawReadOptions{.version = o.raw_version, .ignore_unsupported = o.ignore_unsupported});
  p.model = raw.network;
  // IDs come from the RAW records but are used with model generator indices, so the two lists must
  // run in the same order.
  for (const RawGeneratorData& g : raw.generators) r.ids.push_back(g.id);
  r.show_ids = true;
  for (const NetworkGenerator& g : p.model.generators) ++r.rows_of_bus[g.bus];
  // A positive frequency in the options wins over the file's. It is set before DyrConstants, which
  // passes it on.
  p.study.frequency = o.frequency > 0.0 ? o.frequency : raw.frequency;
  if (raw.version_from_layout) {
    p.notes.push_back(o.network_path + ": el caso no da REV y sus registros de barra tienen la "
                      "forma de la version 23: se lee como version 23 (--raw-version lo fija)");
  }
  for (const RawIgnoredDevice& d : raw.ignored) {
    p.notes.push_back(o.network_path + ":" + std::to_string(d.line) + ": " + d.kind + " " +
                      d.label + " omitido");
  }
  DyrCase dyr;
  if (!o.dyr_path.empty()) {
    dyr = ReadDyr(o.dyr_path, raw, r);
    TakeConvertersAsLoads(o.dyr_path, dyr, p);
  }
  // Chosen from the model as the converters left it; done earlier, the part would rest on units
  // that have since become loads.
  p.part = EnergizedPartOf(p.model);
  p.machine_names = MachineNames(p, r);
  // A DYR file comes first: with one, "typical" in o.machines only fills its gaps, and a table
  // path there is not read.
  if (!o.dyr_path.empty()) {
    DyrConstants(o, raw, dyr, p);
  } else if (o.machines == "typical") {
    TypicalConstants(p);
  } else {
    TableConstants(o, r, p);
  }
}

// A MATPOWER network as the DYR reader takes a RAW case: every generator
// with its ID (the K-th row of its bus) and no source impedance, the ones
// out of service listed as such.
RawCase MatpowerAsRaw(const NetworkModel& model, const std::vector<std::string>& ids) {
  RawCase raw;
  raw.file = model.name;
  raw.network = model;
  for (std::size_t g = 0; g < model.generators.size(); ++g) {
    const RawGeneratorData data{.bus = model.generators[g].bus, .id = ids[g], .zr = 0.0, .zx = 0.0};
    raw.generators.push_back(data);
    // A generator out of service goes into both lists. Leaving it out of raw.generators would
    // shift the indices that DyrConstants shares with the model.
    if (!model.generators[g].in_service) raw.out_of_service_generators.push_back(data);
  }
  return raw;
}

void LoadMatpower(const NetworkRunOptions& o, ReadNetwork& r, PlannedNetworkStudy& p) {
  p.model = ReadMatpower(o.network_path, r.texts);
  // The IDs must exist before the DYR file is read, because MatpowerAsRaw gives them to the
  // generators of the case that reader works on.
  r.ids = MatpowerIds(p.model);
  for (const NetworkGenerator& g : p.model.generators) ++r.rows_of_bus[g.bus];
  RawCase raw;
  DyrCase dyr;
  if (!o.dyr_path.empty()) {
    // Taken before TakeConvertersAsLoads, so raw describes the network as the file gave it.
    raw = MatpowerAsRaw(p.model, r.ids);
    dyr = ReadDyr(o.dyr_path, raw, r);
    TakeConvertersAsLoads(o.dyr_path, dyr, p);
  }
  p.part = EnergizedPartOf(p.model);
  p.machine_names = MachineNames(p, r);
  // Without a frequency in the options the study runs at 60 Hz; this must be set before
  // DyrConstants reads it.
  p.study.frequency = o.frequency > 0.0 ? o.frequency : 60.0;
  if (!o.dyr_path.empty()) {
    DyrConstants(o, raw, dyr, p);
    p.notes.push_back(o.dyr_path + ": H, X'd y D en pu sobre el MBASE de cada generador de " +
                      o.network_path + " (el ID de un generador es su fila entre las de su barra)");
  } else if (o.machines == "typical") {
    TypicalConstants(p);
  } else {
    TableConstants(o, r, p);
  }
}

// Why the bus numbered number cannot have an event: "" when it is energized.
std::string BusRefusal(const PlannedNetworkStudy& p, long number, const std::string& file) {
  // FindBus gives a model index, negative when the number is unknown, so that case must return
  // before bus_node is indexed. A negative bus_node marks a bus outside the energized part.
  const int bus = FindBus(p.model, number);
  if (bus < 0) return "no hay barra con ese numero en " + file;
  if (p.part.bus_node[bus] < 0) return "la barra no esta energizada en " + file;
  return {};
}

// The energized bus numbered number, or a usage error of the option.
long EnergizedBus(const PlannedNetworkStudy& p, const std::string& option, long number,
                  const std::string& file) {
  if (const std::string why = BusRefusal(p, number, file); !why.empty()) {
    throw UsageError(option + " " + std::to_string(number) + ": " + why);
  }
  return number;
}

// An energized branch a choice names: its model index, its place among the
// branches between its buses and its ID.
struct ChosenBranch {
  int branch = 0;
  int circuit = 0;
  std::string id;
};

// The energized branches a choice names (into chosen), or why there are none.
std::string ChooseBranches(const PlannedNetworkStudy& p, const BranchChoice& c,
                           const std::string& file, std::vector<ChosenBranch>& chosen) {
  chosen.clear();
  int circuit = 0;
  for (std::size_t k = 0; k < p.model.branches.size(); ++k) {
    const NetworkBranch& b = p.model.branches[k];
    // Either direction matches, so 4-5 also finds a branch stored as 5-4.
    if (!((b.from == c.from && b.to == c.to) || (b.from == c.to && b.to == c.from))) continue;
    // Counted before the energized test so that numbers stay with their branches: of two unnamed
    // circuits between 4 and 5 with the first out of service, a choice without ID yields only
    // circuit 2, with ID "2".
    ++circuit;
    const std::string id = b.id.empty() ? std::to_string(circuit) : b.id;
    const bool energized = std::find(p.part.branches.begin(), p.part.branches.end(),
                                     static_cast<int>(k)) != p.part.branches.end();
    // A circuit asked for by ID gets its own message when it is out of service, while a choice
    // without ID passes over such branches. The id compared is never empty, so an empty c.id
    // cannot end up here.
    if (c.id == id && !energized) return "la rama no esta en servicio en " + file;
    if (energized && (c.id.empty() || c.id == id)) {
      chosen.push_back({static_cast<int>(k), circuit, id});
    }
  }
  if (chosen.empty()) {
    return "no hay rama en servicio " + std::string(c.id.empty() ? "" : "con ese circuito ") +
           "entre esas barras en " + file;
  }
  return {};
}

std::vector<ChosenBranch> ChosenBranches(const PlannedNetworkStudy& p, const std::string& option,
                                         const BranchChoice& c, const std::string& file) {
  std::vector<ChosenBranch> chosen;
  if (const std::string why = ChooseBranches(p, c, file, chosen); !why.empty()) {
    throw UsageError(option + " " + c.text + ": " + why);
  }
  return chosen;
}

std::string BranchName(const PlannedNetworkStudy& p, const ChosenBranch& c) {
  const NetworkBranch& b = p.model.branches[c.branch];
  return std::to_string(b.from) + "-" + std::to_string(b.to) + " (circuito " + c.id + ")";
}

// The engine's event carries the branch's model index; the circuit number and ID are for the
// summary, where parallel branches need telling apart.
PlannedEvent BranchEvent(const PlannedNetworkStudy& p, const ChosenBranch& c, double time,
                         bool open) {
  const NetworkBranch& b = p.model.branches[c.branch];
  PlannedEvent e;
  e.event = {.time = time,
             .kind = open ? NetworkEventKind::kOpenBranch : NetworkEventKind::kCloseBranch,
             .branch = c.branch};
  e.kind = open ? "open_branch" : "close_branch";
  e.from = b.from;
  e.to = b.to;
  e.circuit = c.circuit;
  e.circuit_id = c.id;
  e.description = std::string(open ? "se abre" : "se cierra") + " la rama " + BranchName(p, c);
  return e;
}

// A choice without a circuit ID gives one event per energized circuit between the two buses, at
// the same time.
void AddBranchEvents(PlannedNetworkStudy& p, const std::string& option, const BranchChoice& c,
                     double time, bool open, const std::string& file) {
  for (const ChosenBranch& chosen : ChosenBranches(p, option, c, file)) {
    p.events.push_back(BranchEvent(p, chosen, time, open));
  }
}

PlannedEvent FaultEvent(long bus, double time, double r, double x) {
  PlannedEvent fault;
  fault.event = {.time = time, .kind = NetworkEventKind::kFault, .bus = bus, .r = r, .x = x};
  fault.kind = "fault";
  fault.bus = bus;
  fault.description = "falla trifasica en la barra " + std::to_string(bus);
  // A fault with zero impedance is described by its bus alone; with r = 0 and x = 0.05 the text
  // gains " a traves de 0 + j0.05 pu".
  if (r != 0.0 || x != 0.0) {
    char impedance[96];
    std::snprintf(impedance, sizeof impedance, " a traves de %g + j%g pu", r, x);
    fault.description += impedance;
  }
  return fault;
}

PlannedEvent ClearEvent(long bus, double time) {
  PlannedEvent clear;
  clear.event = {.time = time, .kind = NetworkEventKind::kClearFault, .bus = bus};
  clear.kind = "clear_fault";
  clear.bus = bus;
  clear.description = "se despeja la falla de la barra " + std::to_string(bus);
  return clear;
}

void AddFaultEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p) {
  if (o.fault_bus == 0) return;
  const long bus = EnergizedBus(p, "--fault", o.fault_bus, o.network_path);
  p.events.push_back(FaultEvent(bus, o.fault_time, o.fault_r, o.fault_x));
  // The openings take place at the clearing, so a fault that is never cleared ends the function
  // here without placing them.
  if (o.clear_time < 0.0) return;
  p.events.push_back(ClearEvent(bus, o.clear_time));
  for (const BranchChoice& c : o.opens) {
    AddBranchEvents(p, "--open", c, o.clear_time, true, o.network_path);
  }
}

// The machines (indices into part.generators) of BUS[:ID] (into chosen), or
// why there are none.
std::string ChooseMachines(const PlannedNetworkStudy& p, long bus, const std::string& id,
                           const std::string& file, std::vector<std::size_t>& chosen) {
  chosen.clear();
  if (std::string why = BusRefusal(p, bus, file); !why.empty()) return why;
  for (std::size_t k = 0; k < p.part.generators.size(); ++k) {
    const int g = p.part.generators[k];
    // Two indices are at work: g finds the bus and ID in the model's lists, while k, the place in
    // the energized part, is what callers need for machine_names and trip_time. p.generator_ids is
    // filled only at the end of LoadNetworkStudy.
    if (p.model.generators[g].bus == bus && (id.empty() || p.generator_ids[g] == id)) {
      chosen.push_back(k);
    }
  }
  if (chosen.empty()) {
    return "no hay generador en servicio " + (id.empty() ? "" : "con id " + id + " ") +
           "en la barra " + std::to_string(bus) + " de " + file;
  }
  return {};
}

PlannedEvent TripEvent(const PlannedNetworkStudy& p, std::size_t machine, double time) {
  const int g = p.part.generators[machine];
  PlannedEvent e;
  e.event = {.time = time, .kind = NetworkEventKind::kTripGenerator, .generator = g};
  e.kind = "trip_generator";
  e.bus = p.model.generators[g].bus;
  e.machine = p.machine_names[machine];
  e.description = "sale de servicio el generador " + p.machine_names[machine];
  return e;
}

void AddTripEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p) {
  std::vector<std::size_t> chosen;
  for (const GeneratorChoice& c : o.trips) {
    if (const std::string why = ChooseMachines(p, c.bus, c.id, o.network_path, chosen);
        !why.empty()) {
      throw UsageError("--trip-generator " + c.text + ": " + why);
    }
    for (std::size_t k : chosen) {
      // Two choices may name the same machine, for instance its whole bus at 1.0 s and its ID at
      // 0.5 s: both events are listed, and the earlier time, 0.5, is kept as the moment it leaves.
      p.trip_time[k] = std::min(p.trip_time[k], c.time);
      p.events.push_back(TripEvent(p, k, c.time));
    }
  }
}

// Every event of the command line, by time (equal times in the order
// fault, clearing, openings, reclosings, trips).
void PlanEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p) {
  AddFaultEvents(o, p);
  for (const TimedBranch& t : o.recloses) {
    // Both bus pairs are put in ascending order, so 4-5 and 5-4 agree. An opening without ID
    // covers a reclosing of any circuit of the pair, but an opening of one named circuit does not
    // cover a reclosing that names none.
    const bool opened = std::any_of(o.opens.begin(), o.opens.end(), [&](const BranchChoice& c) {
      return std::min(c.from, c.to) == std::min(t.branch.from, t.branch.to) &&
             std::max(c.from, c.to) == std::max(t.branch.from, t.branch.to) &&
             (c.id.empty() || c.id == t.branch.id);
    });
    if (!opened) {
      throw UsageError("--reclose " + t.branch.text + "@" + Fixed3(t.time) +
                       ": la rama no se abre con --open");
    }
    AddBranchEvents(p, "--reclose", t.branch, t.time, false, o.network_path);
  }
  // "Never trips" is stored as a time past the end, 4.0 for a run of 3 s. It has to be in place
  // before AddTripEvents, which takes the minimum with it.
  p.trip_time.assign(p.part.generators.size(), o.end + 1.0);
  AddTripEvents(o, p);
  // Stability is what keeps the order of insertion on ties: a clearing and an opening both at 0.2
  // s stay in that order, which std::sort would not guarantee.
  std::stable_sort(p.events.begin(), p.events.end(), [](const PlannedEvent& a, const PlannedEvent& b) {
    return a.event.time < b.event.time;
  });
}

// The events of an events file, in its order, each checked against the
// network and the events before it (header comment).
class ListedEvents {
 public:
  ListedEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p)
      : o_(o), p_(p), tripped_(p.part.generators.size(), nullptr) {}

  void Add(const ListedEvent& e) {
    // Written as a negation so that a NaN time is refused too; a time equal to the end is also
    // refused.
    if (!(e.time < o_.end)) {
      Refuse(e, "columna time: '" + General(e.time) + "' no es anterior al fin de la simulacion (" +
                    General(o_.end) + " s)");
    }
    switch (e.kind) {
      case ListedEventKind::kFault:
      case ListedEventKind::kClear:
        AddBusEvent(e);
        break;
      case ListedEventKind::kOpen:
      case ListedEventKind::kReclose:
        AddBranchEvent(e);
        break;
      case ListedEventKind::kTrip:
        AddTrip(e);
        break;
    }
  }

 private:
  static std::string General(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  // Callers rely on this not returning: the lines after a Refuse go on as if the condition had
  // been ruled out.
  [[noreturn]] void Refuse(const ListedEvent& e, const std::string& what) const {
    throw IoFailure::AtPosition(o_.events_path, e.line, 0, what);
  }

  std::string Element(const ListedEvent& e) const {
    return "columna element: '" + PrintableText(e.element) + "'";
  }

  // An element changed twice at one instant makes no sense: the second
  // change would undo the first, or repeat it, before any step sees it.
  void CheckInstant(const ListedEvent& e, const ListedEvent* last, const std::string& what) const {
    // Only the element's last change is compared, which is enough as long as the events arrive in
    // time order; null means it has not changed yet.
    if (last != nullptr && last->time == e.time) {
      Refuse(e, Element(e) + ": " + what + " ya cambia en ese instante (linea " +
                    std::to_string(last->line) + ")");
    }
  }

  void AddBusEvent(const ListedEvent& e) {
    if (const std::string why = BusRefusal(p_, e.bus, o_.network_path); !why.empty()) {
      Refuse(e, Element(e) + ": " + why);
    }
    const std::string bus = "la barra " + std::to_string(e.bus);
    // A reference into the map, so assigning to it below updates the bus's state. A bus seen for
    // the first time gets a null entry, meaning no fault, and std::map insertions do not move
    // existing entries.
    const ListedEvent*& on = faulted_[e.bus];
    // Checked before the fault state, so a fault and its clearing both at 1.0 s are refused for
    // the shared instant.
    CheckInstant(e, changed_bus_[e.bus], bus);
    if (e.kind == ListedEventKind::kFault) {
      if (on != nullptr) {
        Refuse(e, Element(e) + ": " + bus + " ya tiene una falla (linea " +
                      std::to_string(on->line) + ")");
      }
      on = &e;
      p_.events.push_back(FaultEvent(e.bus, e.time, e.r, e.x));
    } else {
      if (on == nullptr) Refuse(e, Element(e) + ": " + bus + " no tiene una falla que despejar");
      // The bus is free again, so a later row may place another fault there.
      on = nullptr;
      p_.events.push_back(ClearEvent(e.bus, e.time));
    }
    // Written last, because CheckInstant above needs the previous change, not this one.
    changed_bus_[e.bus] = &e;
  }

  void AddBranchEvent(const ListedEvent& e) {
    // The choice is made among the branches energized at the start. Openings do not alter p_.part,
    // which is why a reclosing still finds the branch it refers to.
    if (const std::string why = ChooseBranches(p_, e.branch, o_.network_path, branches_);
        !why.empty()) {
      Refuse(e, Element(e) + ": " + why);
    }
    const bool open = e.kind == ListedEventKind::kOpen;
    // Each circuit is checked on its own: after circuit 1 of a pair has been opened, an opening of
    // the pair without ID is refused because of circuit 1, even if circuit 2 is still closed.
    for (const ChosenBranch& c : branches_) {
      const std::string name = "la rama " + BranchName(p_, c);
      const ListedEvent*& opened = opened_[c.branch];
      CheckInstant(e, changed_branch_[c.branch], name);
      if (open && opened != nullptr) {
        Refuse(e, Element(e) + ": " + name + " ya esta abierta (linea " +
                      std::to_string(opened->line) + ")");
      }
      if (!open && opened == nullptr) Refuse(e, Element(e) + ": " + name + " no esta abierta");
      opened = open ? &e : nullptr;
      changed_branch_[c.branch] = &e;
      p_.events.push_back(BranchEvent(p_, c, e.time, open));
    }
  }

  void AddTrip(const ListedEvent& e) {
    if (const std::string why = ChooseMachines(p_, e.bus, e.generator, o_.network_path, machines_);
        !why.empty()) {
      Refuse(e, Element(e) + ": " + why);
    }
    for (std::size_t k : machines_) {
      // Nothing resets tripped_, so a machine leaves once. A trip of a whole bus is therefore
      // refused when one of its machines has already gone.
      if (tripped_[k] != nullptr) {
        Refuse(e, Element(e) + ": el generador " + p_.machine_names[k] +
                      " ya salio de servicio (linea " + std::to_string(tripped_[k]->line) + ")");
      }
      tripped_[k] = &e;
      // A plain assignment is enough, unlike in AddTripEvents, since a second trip of the machine
      // was refused just above. trip_time must already have one entry per machine.
      p_.trip_time[k] = e.time;
      p_.events.push_back(TripEvent(p_, k, e.time));
    }
  }

  const NetworkRunOptions& o_;
  PlannedNetworkStudy& p_;
  // The maps and tripped_ point at the caller's ListedEvent objects, which must neither move nor
  // be destroyed while this object is in use.
  std::map<long, const ListedEvent*> faulted_, changed_bus_;
  std::map<int, const ListedEvent*> opened_, changed_branch_;
  std::vector<const ListedEvent*> tripped_;
  // Reused between calls; ChooseBranches and ChooseMachines empty them first.
  std::vector<ChosenBranch> branches_;
  std::vector<std::size_t> machines_;
};

// The largest events file read.
constexpr std::size_t kMaxEventBytes = std::size_t{16} << 20;

void PlanListedEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p) {
  // Declared const and before the ListedEvents object, which keeps pointers to these elements, so
  // they stay in place for as long as it lives.
  const std::vector<ListedEvent> listed =
      ReadEventTable(ReadInput(o.events_path, kMaxEventBytes), o.events_path);
  p.trip_time.assign(p.part.generators.size(), o.end + 1.0);
  ListedEvents events(o, p);
  // Events are added in the file's order and not sorted afterwards, since each check depends on
  // the state left by the rows before it.
  for (const ListedEvent& e : listed) events.Add(e);
}

}  // namespace

bool NetworkFormatOf(const std::string& path, NetworkFormat& format) {
  const std::string name = Lower(path);
  // The size test asks for something before the suffix: "CASE9.M" is MATPOWER, a path that is just
  // ".m" is not. When nothing matches, format keeps the caller's value.
  if (name.size() > 2 && name.ends_with(".m")) {
    format = NetworkFormat::kMatpower;
    return true;
  }
  if (name.size() > 4 && name.ends_with(".raw")) {
    format = NetworkFormat::kPsse;
    return true;
  }
  return false;
}

PlannedNetworkStudy LoadNetworkStudy(const NetworkRunOptions& o, NetworkInputTexts* texts) {
  PlannedNetworkStudy p;
  // The result is not looked at: with any other suffix p.format keeps its default and the file is
  // read as MATPOWER.
  NetworkFormatOf(o.network_path, p.format);
  ReadNetwork r;
  r.texts = texts;
  if (p.format == NetworkFormat::kPsse) {
    LoadPsse(o, r, p);
  } else {
    LoadMatpower(o, r, p);
  }
  // Moved only now because naming the machines and taking their constants read r.ids; from here on
  // ChooseMachines can match IDs.
  p.generator_ids = std::move(r.ids);
  return p;
}

void PlanNetworkEvents(const NetworkRunOptions& o, PlannedNetworkStudy& p) {
  // Clearing first lets one loaded plan be used for several sets of events. Both branches below
  // also reset trip_time, while the network, the constants and the frequency stay as loaded.
  p.events.clear();
  p.study.events.clear();
  p.study.step = o.step;
  p.study.end = o.end;
  if (o.events_path.empty()) {
    PlanEvents(o, p);
  } else {
    PlanListedEvents(o, p);
  }
  // Copied once planning has succeeded, so the engine's list matches p.events entry by entry; if
  // planning throws, it stays empty.
  for (const PlannedEvent& e : p.events) p.study.events.push_back(e.event);
}

PlannedNetworkStudy PlanNetworkStudy(const NetworkRunOptions& o, NetworkInputTexts* texts) {
  PlannedNetworkStudy p = LoadNetworkStudy(o, texts);
  PlanNetworkEvents(o, p);
  return p;
}

}  // namespace kirvo
