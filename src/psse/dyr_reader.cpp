/*
 * Turns the text of a DYR file into a DyrCase matched to the generators of a network case, and
 * that into the machine constants of a study. ReadDyrCase first indexes the in-service generators
 * by bus and ID, then joins lines into records and sorts each by its model name. Machine and
 * converter unit records claim their generator through one shared table, from which the generators
 * left without a record are found at the end. MachineConstantsOfCase works later, on the finished
 * DyrCase, and is where D changes its unit.
 */
#include "psse/dyr_reader.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <set>

#include "psse/psse_text.h"
#include "recordio/io_failure.h"
#include "recordio/whole_file.h"
#include "units/study_units.h"

namespace kirvo {

namespace {

constexpr std::size_t kMaxDyrFileBytes = std::size_t{64} << 20;

// Where H, D and X'd stand among a machine model's parameters (0-based;
// xd -1: the generator's ZX), and how many parameters it has at least.
struct MachineLayout {
  const char* model;
  std::size_t parameters;
  std::size_t h, d;
  int xd;
};

// Indices count from the first parameter, which is field 3 of a record, after bus, model and ID.
// GENROU thus has H in field 7, D in field 8 and X'd in field 11, and needs at least 17 fields.
constexpr MachineLayout kMachines[] = {
    {"GENCLS", 2, 0, 1, -1},  {"GENROU", 14, 4, 5, 8}, {"GENROE", 14, 4, 5, 8},
    {"GENTPJ", 14, 4, 5, 8},  {"GENSAL", 12, 3, 4, 7}, {"GENSAE", 12, 3, 4, 7},
    {"GENTRA", 8, 1, 2, 5},
};

// The generator models of converter-interfaced units, and their controls.
const std::set<std::string, std::less<>> kConverterUnits = {
    "REGCA1", "REGCAU1", "REGCB1", "REGCC1", "WT3G1", "WT3G2", "WT3G2U", "WT4G1",
    "WT4G2",  "WT4G2U",  "PVGU1",  "PVD1",   "DERA1", "WT1G1", "WT2G1"};
// These are only counted; unlike the unit models above they claim no generator, so a generator
// with nothing but such records still ends up in without_machine.
const std::set<std::string, std::less<>> kConverterControls = {
    "REECA1", "REECAU1", "REECB1", "REECBU1", "REECC1", "REECCU1", "REECD1", "REPCA1",
    "REPCAU1", "REPCTA1", "REPCB1", "WTDTA1", "WTARA1", "WTPTA1", "WTTQA1", "WT3E1",
    "WT3E2",  "WT4E1",   "WT4E2",  "WT3T1",  "WT3P1",  "PVEU1",  "WT12T1", "WT12A1",
    "WT1T1",  "WT2E1",   "WT2T1"};
// Exciters, governors, stabilizers, compensators, limiters.
const std::set<std::string, std::less<>> kControls = {
    "AC7B",   "AC8B",   "BBSEX1", "ESAC1A", "ESAC2A", "ESAC3A", "ESAC4A", "ESAC5A", "ESAC6A",
    "ESAC7B", "ESAC8B", "ESDC1A", "ESDC2A", "ESST1A", "ESST2A", "ESST3A", "ESST4B", "ESST5B",
    "ESST6B", "ESST7B", "EXAC1",  "EXAC1A", "EXAC2",  "EXAC3",  "EXAC4",  "EXBAS",  "EXDC2",
    "EXELI",  "EXPIC1", "EXST1",  "EXST2",  "EXST2A", "EXST3",  "IEEET1", "IEEET2", "IEEET3",
    "IEEET4", "IEEET5", "IEEEX1", "IEEEX2", "IEEEX3", "IEEEX4", "IEET1A", "IEET1B", "IEET5A",
    "IEEX2A", "SCRX",   "SEXS",   "URST5T", "REXSYS", "REXSY1", "ST5B",   "ST6B",   "EX2000",
    "TGOV1",  "TGOV2",  "TGOV3",  "TGOV4",  "TGOV5",  "IEEEG1", "IEEEG2", "IEEEG3", "IEESGO",
    "GAST",   "GAST2A", "GASTWD", "GGOV1",  "HYGOV",  "HYGOV2", "HYGOV4", "HYGOVM", "HYGOVT",
    "PIDGOV", "DEGOV",  "DEGOV1", "CRCMGV", "IVOGO",  "TURCZT", "WEHGOV", "WESGOV", "WPIDHY",
    "WSHYDD", "WSHYGP", "WSIEG1", "BBGOV1", "IEEEST", "IEE2ST", "PSS1A",  "PSS2A",  "PSS2B",
    "PSS2C",  "PSS3B",  "PSS4B",  "STAB1",  "STAB2A", "STAB3",  "STAB4",  "STBSVC", "ST2CUT",
    "PTIST1", "PTIST3", "BEPSST", "IEEEVC", "COMP",   "COMPCC", "REMCMP", "MAXEX1", "MAXEX2",
    "MNLEX1", "MNLEX2", "MNLEX3", "UEL1",   "UEL2",   "OEL1B",  "SCL1C"};

struct DyrRecord {
  long line = 0;
  std::vector<PsseField> fields;
};

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

[[noreturn]] void Refuse(const PsseText& text, long line, const std::string& what) {
  throw StudyStopped{StudyStopped::Kind::kRefused, RecordPlace(text, line) + ": " + what};
}

// The next record, its lines joined up to the one with '/'; false at the
// end of the text.
bool ReadDyrRecord(PsseText& text, DyrRecord& record) {
  record = DyrRecord{};
  PsseLine line;
  while (ReadPsseLine(text, line)) {
    // A lone '/' before any field is passed over here too; once a record has begun, a lone '/'
    // ends it.
    if (record.fields.empty() && line.fields.empty()) continue;  // blank or a comment
    if (record.line == 0) record.line = line.number;
    for (PsseField& field : line.fields) record.fields.push_back(std::move(field));
    // Tested before the slash, so the limit also holds for a record's last line: 4096 fields pass,
    // 4097 do not. Without it, text with no '/' at all would pile up into one record.
    if (record.fields.size() > kMaxDyrRecordFields) {
      throw IoFailure::AtLine(FileLabel(text.file), record.line,
                              "registro de mas de " + std::to_string(kMaxDyrRecordFields) +
                                  " campos (falta el '/' final)");
    }
    if (line.slash) return true;
  }
  if (record.line == 0) return false;
  throw IoFailure::AtLine(FileLabel(text.file), record.line,
                          "registro sin '/' final al terminar el archivo");
}

const MachineLayout* MachineOf(std::string_view model) {
  for (const MachineLayout& m : kMachines) {
    if (model == m.model) return &m;
  }
  return nullptr;
}

struct DyrBuild {
  PsseText text;
  const RawCase* raw = nullptr;
  DyrCase out;
  std::map<std::pair<long, std::string>, int> generator_of;  // (bus, ID) -> index
  std::vector<int> unit_record;                               // per generator: its record's line, 0
};

// The in-service generator of a unit record, or -1 when the RAW case has it
// out of service (counted) or does not have it (listed).
int GeneratorOfRecord(DyrBuild& b, const DyrRecord& r, long bus, const std::string& model) {
  // TextField trims the ID and puts "1" for an empty field, so '1 ', 1 and an empty field give the
  // same key.
  const std::string id = TextField(PsseLine{.number = r.line, .fields = {r.fields[2]}}, 0, "1");
  const auto found = b.generator_of.find({bus, id});
  // The map holds in-service generators only, so a miss can mean out of service or absent from the
  // case, and the two are reported differently.
  if (found == b.generator_of.end()) {
    if (HasOutOfServiceGenerator(*b.raw, bus, id)) {
      ++b.out.out_of_service_records;
      return -1;
    }
    b.out.unmatched.push_back(DyrUnmatched{.bus = bus, .id = id, .model = model, .line = r.line});
    return -1;
  }
  const int g = found->second;
  // Machine and converter unit records share this table, so a generator with one of each is
  // refused just like one with two machine records. Lines count from 1, which leaves 0 to mean
  // unclaimed.
  if (b.unit_record[g] != 0) {
    Refuse(b.text, r.line, model + " de la barra " + std::to_string(bus) + " '" + id +
                               "': el generador ya tiene modelo en la linea " +
                               std::to_string(b.unit_record[g]));
  }
  b.unit_record[g] = r.line;
  return g;
}

double Parameter(const DyrBuild& b, const DyrRecord& r, std::size_t index, const char* name) {
  // The field is wrapped in a line of its own so that RealField reports the record's first line,
  // even when the parameter stands on a later one. An empty parameter reads as 0. The caller must
  // have checked that field 3 + index exists.
  const PsseLine line{.number = r.line, .fields = {r.fields[3 + index]}};
  return RealField(b.text, line, 0, name, 0.0);
}

void AddMachine(DyrBuild& b, const DyrRecord& r, long bus, const std::string& model,
                const MachineLayout& layout) {
  // Must come before any call of Parameter, which indexes the fields unchecked. The count in the
  // message cannot wrap, as ReadRecord passes on only records of three fields or more. Parameters
  // beyond the layout's number are accepted and not read.
  if (r.fields.size() < 3 + layout.parameters) {
    Refuse(b.text, r.line, model + ": " + std::to_string(r.fields.size() - 3) +
                               " parametros; el modelo tiene " +
                               std::to_string(layout.parameters));
  }
  // The parameters not taken are still numbers: a word among them is a
  // record out of step, whose H, D and X'd would be other fields.
  for (std::size_t k = 0; k < layout.parameters; ++k) {
    const std::string name = k == layout.h   ? std::string("H")
                             : k == layout.d ? std::string("D")
                             : static_cast<int>(k) == layout.xd
                                 ? std::string("X'd")
                                 : "parametro " + std::to_string(k + 1) + " de " + model;
    Parameter(b, r, k, name.c_str());
  }
  // Looked up only after the numbers were read, so an unreadable number fails even when the
  // generator is out of service or not in the case. The range checks below apply to matched
  // generators only.
  const int g = GeneratorOfRecord(b, r, bus, model);
  if (g < 0) return;
  // The same index g serves generators (ZX) and network.generators (MBASE), so the two lists must
  // run in parallel. D is kept as the record gives it.
  MachineConstants c{.h = Parameter(b, r, layout.h, "H"),
                     .xd = layout.xd < 0 ? b.raw->generators[g].zx
                                         : Parameter(b, r, static_cast<std::size_t>(layout.xd), "X'd"),
                     .d = Parameter(b, r, layout.d, "D"),
                     .rating_mva = b.raw->network.generators[g].mbase};
  const std::string who = model + " de la barra " + std::to_string(bus);
  // Written as !(x > 0) so that a NaN is refused along with zero and negatives. An empty H or X'd
  // field was read as 0 and stops here, whereas an empty D passes as 0.
  if (!(c.h > 0.0)) Refuse(b.text, r.line, who + ": H " + Number(c.h) + " no es positiva");
  if (!(c.xd > 0.0)) {
    Refuse(b.text, r.line, who + ": X'd " + Number(c.xd) +
                               (layout.xd < 0 ? " (ZX del generador en el caso de red)" : "") + " no es positiva");
  }
  if (c.d < 0.0) Refuse(b.text, r.line, who + ": D " + Number(c.d) + " es negativa");
  // GENCLS is already the classical machine, so it does not count as reduced.
  if (layout.xd >= 0) ++b.out.reduced[model];
  b.out.machines.push_back(DyrMachine{.generator = g, .model = model, .line = r.line, .constants = c});
}

void ReadRecord(DyrBuild& b, const DyrRecord& r) {
  const PsseLine head{.number = r.line, .fields = r.fields};
  // A model record has an unquoted bus and a quoted model name. Anything else is listed with an
  // empty model, the mark by which UnknownRecordsNote and UnknownRecordOf tell it apart. The test
  // precedes IntegerField, which would throw on a word in place of the bus number.
  if (r.fields.size() < 3 || r.fields[0].quoted || !r.fields[1].quoted) {
    b.out.unknown.push_back(DyrUnknown{.model = {}, .bus = 0, .id = {}, .line = r.line});
    return;
  }
  const long bus = IntegerField(b.text, head, 0, "BUS", 0);
  const std::string model = TextField(head, 1);
  ++b.out.records[model];
  if (const MachineLayout* layout = MachineOf(model)) {
    AddMachine(b, r, bus, model, *layout);
  } else if (kConverterUnits.contains(model)) {
    ++b.out.converter_models[model];
    const int g = GeneratorOfRecord(b, r, bus, model);
    if (g >= 0) b.out.converters.push_back(DyrUnit{.generator = g, .model = model, .line = r.line});
  } else if (kConverterControls.contains(model)) {
    ++b.out.converter_models[model];
  } else if (kControls.contains(model)) {
    ++b.out.ignored[model];
  } else {
    const PsseLine id{.number = r.line, .fields = {r.fields[2]}};
    b.out.unknown.push_back(
        DyrUnknown{.model = model, .bus = bus, .id = TextField(id, 0, "1"), .line = r.line});
  }
}

// The RAW reader keeps in-service generators only; a network of another
// reader may keep them all (out-of-service ones also listed as such).
bool InService(const RawCase& raw, std::size_t g) {
  return g >= raw.network.generators.size() || raw.network.generators[g].in_service;
}

}  // namespace

DyrCase ReadDyrCase(std::string_view text, const std::string& file, const RawCase& raw) {
  DyrBuild b;
  b.text = PsseText{.text = text, .file = file};
  b.raw = &raw;
  // Sized for all generators, out-of-service ones included, so that the case's indices can be used
  // directly.
  b.unit_record.assign(raw.generators.size(), 0);
  for (std::size_t g = 0; g < raw.generators.size(); ++g) {
    if (!InService(raw, g)) continue;
    b.generator_of[{raw.generators[g].bus, raw.generators[g].id}] = static_cast<int>(g);
  }
  DyrRecord record;
  while (ReadDyrRecord(b.text, record)) ReadRecord(b, record);
  // Must follow the last record, since a generator's record may stand anywhere in the file.
  // Converter units fill unit_record too and so are not listed here.
  for (std::size_t g = 0; g < raw.generators.size(); ++g) {
    if (b.unit_record[g] == 0 && InService(raw, g)) {
      b.out.without_machine.push_back(static_cast<int>(g));
    }
  }
  // out is a member of b, so without std::move it would be copied.
  return std::move(b.out);
}

DyrCase ReadDyrFile(const std::string& path, const RawCase& raw) {
  return ReadDyrCase(ReadDyrText(path), path, raw);
}

std::string ReadDyrText(const std::string& path) { return ReadWholeFile(path, kMaxDyrFileBytes); }

std::string UnknownRecordsNote(const DyrCase& dyr) {
  // Sorted by model name. The unknown records are in file order, so the line kept at the first
  // count is the lowest.
  std::map<std::string, std::pair<int, long>> models;  // count, first line
  int others = 0;
  long first_other = 0;
  for (const DyrUnknown& u : dyr.unknown) {
    if (u.model.empty()) {
      if (others++ == 0) first_other = u.line;
      continue;
    }
    auto& [count, line] = models[u.model];
    if (count++ == 0) line = u.line;
  }
  std::string note;
  if (!models.empty()) {
    note = "modelos desconocidos omitidos:";
    bool first = true;
    for (const auto& [model, seen] : models) {
      note += std::string(first ? " " : ", ") + model + " " + std::to_string(seen.first) +
              " (primero en la linea " + std::to_string(seen.second) + ")";
      first = false;
    }
  }
  if (others > 0) {
    note += std::string(note.empty() ? "" : "; ") + std::to_string(others) +
            " registros que no son de un modelo omitidos (primero en la linea " +
            std::to_string(first_other) + ")";
  }
  return note;
}

const DyrUnknown* UnknownRecordOf(const DyrCase& dyr, long bus, const std::string& id) {
  for (const DyrUnknown& u : dyr.unknown) {
    // Records that are not models carry bus 0 and no ID, and must not match a generator.
    if (!u.model.empty() && u.bus == bus && u.id == id) return &u;
  }
  return nullptr;
}

// At 60 Hz a D of 2 gives 2 / 376.99 = 0.0053; frequency must not be 0.
double DampingPerRadian(double per_unit_speed, double frequency) {
  return per_unit_speed / (2.0 * std::numbers::pi * frequency);
}

std::string DampingNote(double frequency) {
  char omega[32];
  std::snprintf(omega, sizeof omega, "%.2f", 2.0 * std::numbers::pi * frequency);
  return std::string("la D de cada maquina (pu de potencia por pu de velocidad) dividida por 2 pi "
                     "f = ") +
         omega + " rad/s";
}

std::vector<MachineConstants> MachineConstantsOfCase(const RawCase& raw, const DyrCase& dyr,
                                                     const EnergizedPart& part, double frequency) {
  // constants runs parallel to part.generators, whose entries index the case's generators.
  // Converter units have no DyrMachine, so they keep the typical constants here.
  std::vector<MachineConstants> constants = TypicalMachineConstants(raw.network, part);
  std::map<int, const MachineConstants*> machine_of;
  for (const DyrMachine& m : dyr.machines) machine_of[m.generator] = &m.constants;
  for (std::size_t k = 0; k < part.generators.size(); ++k) {
    const auto found = machine_of.find(part.generators[k]);
    if (found == machine_of.end()) continue;
    constants[k] = *found->second;
    // Taken from the untouched value in dyr, so calling again with the same DyrCase does not
    // divide twice.
    constants[k].d = DampingPerRadian(found->second->d, frequency);
  }
  return constants;
}

}  // namespace kirvo
