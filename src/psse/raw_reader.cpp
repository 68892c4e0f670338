/*
 * Turns the text of a RAW case into a network model and the side tables that go with it. The
 * identification comes first, since it fixes the version and the system base on which the later
 * steps depend: the version picks the list of sections, and each data line goes to the reader of
 * the section the text has reached. These readers share one RawBuild, which holds the place in the
 * text, the case so far and the map from bus number to index. Buses are read before what stands on
 * them, because loads, generators and branches find their bus through that map. The lookups at the
 * end work on the finished case.
 */
#include "psse/raw_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "psse/raw_build.h"
#include "recordio/io_failure.h"
#include "recordio/whole_file.h"
#include "units/study_units.h"

namespace kirvo {

namespace {

constexpr std::size_t kMaxRawFileBytes = std::size_t{256} << 20;

// Ten significant digits, trailing zeros dropped, so a message shows 0.1 where std::to_string
// would give 0.100000.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// The sections in the order the file gives them. A record does not name its section, so its place
// in this list alone decides how it is read; an entry out of place would misread the sections from
// there on.
std::vector<RawSection> SectionsOf(int version) {
  using S = RawSection;
  if (version == 23) {
    return {S::kBus, S::kGenerator, S::kBranch, S::kTransformerAdjustment, S::kArea,
            S::kTwoTerminalDc, S::kSwitchedShunt, S::kImpedanceCorrection, S::kMultiTerminalDc,
            S::kMultiSection, S::kZone, S::kInterArea, S::kOwner, S::kFacts};
  }
  std::vector<S> sections = {S::kBus, S::kLoad, S::kFixedShunt, S::kGenerator, S::kBranch,
                             S::kTransformer, S::kArea, S::kTwoTerminalDc, S::kVscDc,
                             S::kImpedanceCorrection, S::kMultiTerminalDc, S::kMultiSection,
                             S::kZone, S::kInterArea, S::kOwner, S::kFacts, S::kSwitchedShunt,
                             S::kGne};
  if (version == 33) sections.push_back(S::kInductionMachine);
  return sections;
}

bool LooksLikeNumber(const PsseField& field) {
  if (field.quoted || field.text.empty()) return false;
  char* end = nullptr;
  std::strtod(field.text.c_str(), &end);
  // strtod must have used up the whole text: "1.5" passes, while "12A" stops at the A and fails.
  return end != nullptr && *end == '\0';
}

// A bus record in version 23's layout: I, IDE, PL, QL, GL, BL, IA, VM, VA,
// 'NAME', ...: the type a plain number where version 33 has the quoted
// name, and the name (quoted, or at least not a number) tenth.
bool Version23BusLayout(const PsseLine& l) {
  // The size test comes first because it guards fields[9]. A record 1,3,0,0,0,0,1,1.0,0,'NORTE'
  // passes; 1,'NORTE',138,1,... fails, its second field being quoted.
  return l.fields.size() >= 10 && LooksLikeNumber(l.fields[1]) &&
         (l.fields[9].quoted || !LooksLikeNumber(l.fields[9]));
}

// A case that does not give REV is version 33 unless its first bus record
// plainly has version 23's layout (old version 23 files often leave REV
// out); the reading stays where it was.
void InferVersion(RawBuild& b) {
  // The copy has its own position and line count, so ReadSections still meets this bus record; the
  // text itself is only a view and is not duplicated.
  PsseText ahead = b.text;
  PsseLine first;
  while (ReadPsseLine(ahead, first)) {
    if (first.fields.empty()) continue;
    if (!IsSectionEnd(first) && !IsDataEnd(first) && Version23BusLayout(first)) {
      b.out.version = 23;
      b.out.version_from_layout = true;
    }
    // Only the first line with data decides. If it ends the section or the data, or has another
    // layout, the version stays as ReadIdentification set it.
    return;
  }
}

// Case identification: IC, SBASE, REV, XFRRAT, NXFRAT, BASFRQ; then the
// two title lines, kept as they stand.
void ReadIdentification(RawBuild& b) {
  PsseLine line;
  // Blank lines are not skipped here as they are between data records: the first line must hold
  // the identification.
  if (!ReadPsseLine(b.text, line) || line.fields.empty()) {
    throw IoFailure::AtLine(FileLabel(b.text.file), b.text.line,
                            "falta el registro de identificacion del caso (IC, SBASE, REV)");
  }
  const long ic = IntegerField(b.text, line, 0, "IC", 0);
  if (ic != 0) {
    RefuseRecord(b, line.number, "IC " + std::to_string(ic) +
                                     ": el archivo cambia un caso existente; solo se leen "
                                     "casos completos (IC 0)");
  }
  b.sbase = RealField(b.text, line, 1, "SBASE", 100.0);
  if (!(b.sbase > 0.0)) RefuseRecord(b, line.number, "SBASE " + Number(b.sbase) + " no es positivo");
  // Kept apart from rev, because a missing REV also reads as 33; only a missing one lets
  // InferVersion change the version or AddBus add its hint.
  b.rev_given = !FieldMissing(line, 2);
  const long rev = IntegerField(b.text, line, 2, "REV", 33);
  // The option passes the same checks as REV, so asking for 34 is refused just as a file that
  // gives 34 is.
  const long version = b.options.version != 0 ? b.options.version : rev;
  if (version == 34 || version == 35) {
    RefuseRecord(b, line.number, "version " + std::to_string(version) +
                                     " del formato RAW: no se lee (solo 23, 32 y 33)");
  }
  if (version != 23 && version != 32 && version != 33) {
    RefuseRecord(b, line.number, "version " + std::to_string(version) +
                                     " del formato RAW: solo se leen 23, 32 y 33");
  }
  b.out.version = static_cast<int>(version);
  b.out.frequency = RealField(b.text, line, 5, "BASFRQ", 60.0);
  // A zero or negative BASFRQ is taken as 60, like a missing one, where a bad SBASE is refused.
  if (!(b.out.frequency > 0.0)) b.out.frequency = 60.0;
  for (std::string& title : b.out.titles) {
    std::string_view raw;
    // A text that ends here leaves the remaining titles empty; ReadSections then reports the
    // missing data.
    if (!ReadPsseRawLine(b.text, raw)) break;
    SplitPsseFields(b.text, raw, b.text.line);  // refuses control bytes, like every line
    title = Trim(raw);
  }
  // Has to follow the titles, as the look-ahead starts from the current position and expects bus
  // records next.
  if (!b.rev_given && b.options.version == 0) InferVersion(b);
}

// Common end of both bus layouts. It adds to network.buses and out.buses together, so one index
// serves both. An isolated bus is kept only as a number, which lets BusIndexOf tell it from an
// unknown bus and the readers drop what is connected to it.
void AddBus(RawBuild& b, const PsseLine& line, long type, NetworkBus bus, RawBusData data) {
  if (bus.number <= 0) RefuseRecord(b, line.number, "numero de barra " + std::to_string(bus.number) + " no valido");
  if (type < 1 || type > 4) {
    std::string why = "barra " + std::to_string(bus.number) + ": tipo IDE " + std::to_string(type) +
                      " no es 1, 2, 3 ni 4";
    // In the version 33 layout IDE is the fourth field, where version 23 has QL. A version 23
    // record with a QL of 50 would thus show up as type 50, and the hint points to the likely
    // cause.
    if (b.out.version != 23 && !b.rev_given && line.fields.size() > 9 && line.fields[9].quoted) {
      why += " (el registro tiene la forma de la version 23 y el caso no da REV: indique la version)";
    }
    RefuseRecord(b, line.number, why);
  }
  if (b.bus_index.contains(bus.number) || b.isolated.contains(bus.number)) {
    RefuseRecord(b, line.number, "barra " + std::to_string(bus.number) + " repetida");
  }
  // Done before isolated buses return, so a number past the largest cannot match one of those
  // either.
  b.largest_bus = std::max(b.largest_bus, bus.number);
  if (type == 4) {
    b.isolated.insert(bus.number);
    return;
  }
  // Types 1 to 3 reach this cast, which needs BusType's values to equal the file's codes.
  bus.type = static_cast<BusType>(type);
  data.line = line.number;
  b.bus_index[bus.number] = static_cast<int>(b.out.network.buses.size());
  b.out.network.buses.push_back(bus);
  b.out.buses.push_back(std::move(data));
}

// Version 33 and 32: I, 'NAME', BASKV, IDE, AREA, ZONE, OWNER, VM, VA.
void ReadBus33(RawBuild& b, const PsseLine& l) {
  const PsseText& t = b.text;
  // Load and shunt are not set here: in these versions they have sections of their own, whose
  // readers add to the bus later.
  NetworkBus bus{.number = IntegerField(t, l, 0, "I", 0),
                 .vm = RealField(t, l, 7, "VM", 1.0),
                 .va = RealField(t, l, 8, "VA", 0.0),
                 .base_kv = RealField(t, l, 2, "BASKV", 0.0)};
  RawBusData data{.name = TextField(l, 1),
                  .area = IntegerField(t, l, 4, "AREA", 1),
                  .zone = IntegerField(t, l, 5, "ZONE", 1),
                  .owner = IntegerField(t, l, 6, "OWNER", 1)};
  AddBus(b, l, IntegerField(t, l, 3, "IDE", 1), bus, std::move(data));
}

// Version 23: I, IDE, PL, QL, GL, BL, IA, VM, VA, 'NAME', BASKV, ZONE.
void ReadBus23(RawBuild& b, const PsseLine& l) {
  const PsseText& t = b.text;
  NetworkBus bus{.number = IntegerField(t, l, 0, "I", 0),
                 .pd = RealField(t, l, 2, "PL", 0.0),
                 .qd = RealField(t, l, 3, "QL", 0.0),
                 .gs = RealField(t, l, 4, "GL", 0.0),
                 .bs = RealField(t, l, 5, "BL", 0.0),
                 .vm = RealField(t, l, 7, "VM", 1.0),
                 .va = RealField(t, l, 8, "VA", 0.0),
                 .base_kv = RealField(t, l, 10, "BASKV", 0.0)};
  // This layout has no owner field, so the owner is 1, the same default ReadBus33 uses.
  RawBusData data{.name = TextField(l, 9),
                  .area = IntegerField(t, l, 6, "IA", 1),
                  .zone = IntegerField(t, l, 11, "ZONE", 1),
                  .owner = 1};
  AddBus(b, l, IntegerField(t, l, 1, "IDE", 1), bus, std::move(data));
}

// I, ID, STATUS, AREA, ZONE, PL, QL, IP, IQ, YP, YQ, OWNER, SCALE, INTRPT.
void ReadLoad(RawBuild& b, const PsseLine& l) {
  const PsseText& t = b.text;
  const int bus = BusIndexOf(b, l, 0, "I");
  // The bus is looked up before the status, so even a load out of service is refused at an unknown
  // bus.
  if (bus < 0 || IntegerField(t, l, 2, "STATUS", 1) == 0) return;
  NetworkBus& n = b.out.network.buses[bus];
  // Added, not assigned, as a bus may have several load records, and in these versions each has
  // its own ID.
  n.pd += RealField(t, l, 5, "PL", 0.0);
  n.qd += RealField(t, l, 6, "QL", 0.0);
  const double ip = RealField(t, l, 7, "IP", 0.0), iq = RealField(t, l, 8, "IQ", 0.0);
  if (ip != 0.0 || iq != 0.0) {
    // VM is about to be a divisor. The test applies only when there is a constant-current part, so
    // other loads do not need a positive VM.
    if (!(n.vm > 0.0)) {
      RefuseRecord(b, l.number, "carga de intensidad constante en la barra " +
                                    std::to_string(n.number) + " de tension VM " + Number(n.vm));
    }
    // With VM 1.25, an IP of 50 MW adds 40 to GS, which draws 40 x 1.25^2 = 62.5 MW, the same as
    // 50 x 1.25. An IQ of 20 takes 16 from BS, whose sign is that of MVAr supplied.
    n.gs += ip / n.vm;
    n.bs -= iq / n.vm;
  }
  n.gs += RealField(t, l, 9, "YP", 0.0);
  n.bs += RealField(t, l, 10, "YQ", 0.0);
}

// I, ID, STATUS, GL, BL.
void ReadFixedShunt(RawBuild& b, const PsseLine& l) {
  const int bus = BusIndexOf(b, l, 0, "I");
  if (bus < 0 || IntegerField(b.text, l, 2, "STATUS", 1) == 0) return;
  // GL and BL are already MW and MVAr at 1 pu, so they are not multiplied by SBASE as a branch's
  // line shunts are.
  AddBusShunt(b, bus, RealField(b.text, l, 3, "GL", 0.0), RealField(b.text, l, 4, "BL", 0.0));
}

// Versions 32, 33: I, MODSW, ADJM, STAT, VSWHI, VSWLO, SWREM, RMPCT,
// 'RMIDNT', BINIT, N1, B1, ...; version 23: I, MODSW, VSWHI, VSWLO, SWREM,
// BINIT, N1, B1, ...
void ReadSwitchedShunt(RawBuild& b, const PsseLine& l) {
  const int bus = BusIndexOf(b, l, 0, "I");
  const bool v23 = b.out.version == 23;
  // Version 23 has no STAT, its fourth field being VSWLO, so there each record counts as in
  // service.
  if (bus < 0 || (!v23 && IntegerField(b.text, l, 3, "STAT", 1) == 0)) return;
  AddBusShunt(b, bus, 0.0, RealField(b.text, l, v23 ? 5 : 9, "BINIT", 0.0));
}

// I, ID, PG, QG, QT, QB, VS, IREG, MBASE, ZR, ZX, RT, XT, GTAP, STAT,
// RMPCT, PT, PB (both layouts begin alike).
void ReadGenerator(RawBuild& b, const PsseLine& l) {
  const PsseText& t = b.text;
  const int bus = BusIndexOf(b, l, 0, "I");
  // The number comes from the record, not from the network, because bus may be -1 here; the sign
  // is dropped as in BusIndexOf.
  RawGeneratorData data{.bus = std::labs(IntegerField(t, l, 0, "I", 0)),
                        .id = TextField(l, 1, "1"),
                        .zr = RealField(t, l, 9, "ZR", 0.0),
                        .zx = RealField(t, l, 10, "ZX", 1.0),
                        .line = l.number};
  // Set aside rather than dropped, so that HasOutOfServiceGenerator can find it. As this comes
  // before the RT, XT test, a step-up transformer refuses only a generator in service.
  if (bus < 0 || IntegerField(t, l, 14, "STAT", 1) == 0) {
    b.out.out_of_service_generators.push_back(std::move(data));
    return;
  }
  if (RealField(t, l, 11, "RT", 0.0) != 0.0 || RealField(t, l, 12, "XT", 0.0) != 0.0) {
    RefuseRecord(b, l.number, "generador " + std::to_string(data.bus) + " '" + data.id +
                                  "': transformador elevador en el registro del generador "
                                  "(RT, XT): no se modela");
  }
  // A missing MBASE takes the system base and missing limits become 9999 or -9999. The ID is
  // copied, since data is still to be stored with it.
  const NetworkGenerator gen{.bus = data.bus,
                             .pg = RealField(t, l, 2, "PG", 0.0),
                             .qg = RealField(t, l, 3, "QG", 0.0),
                             .qmax = RealField(t, l, 4, "QT", 9999.0),
                             .qmin = RealField(t, l, 5, "QB", -9999.0),
                             .vg = RealField(t, l, 6, "VS", 1.0),
                             .mbase = RealField(t, l, 8, "MBASE", b.sbase),
                             .in_service = true,
                             .pmax = RealField(t, l, 16, "PT", 9999.0),
                             .id = data.id};
  if (!(gen.mbase > 0.0)) {
    RefuseRecord(b, l.number, "generador " + std::to_string(data.bus) + " '" + data.id +
                                  "': MBASE " + Number(gen.mbase) + " no es positivo");
  }
  // Both lists grow together, so the index FindRawGenerator returns fits either one.
  b.out.network.generators.push_back(gen);
  b.out.generators.push_back(std::move(data));
}

// Versions 32, 33: I, J, CKT, R, X, B, RATEA, RATEB, RATEC, GI, BI, GJ, BJ,
// ST; version 23: I, J, CKT, R, X, B, RATEA, RATEB, RATEC, RATIO, ANGLE,
// GI, BI, GJ, BJ, ST (a RATIO not 0: a transformer, ratio on the I side).
void ReadBranch(RawBuild& b, const PsseLine& l) {
  const PsseText& t = b.text;
  const bool v23 = b.out.version == 23;
  // Index of GI. RATIO and ANGLE push it from 9 to 11 in version 23, and with it ST, four fields
  // on, from 13 to 15.
  const std::size_t shunts = v23 ? 11 : 9;
  const int from = BusIndexOf(b, l, 0, "I"), to = BusIndexOf(b, l, 1, "J");
  if (from < 0 || to < 0 || IntegerField(t, l, shunts + 4, "ST", 1) == 0) return;
  // The ends take their numbers from the network, not from the record, where a J of -152 means bus
  // 152.
  NetworkBranch branch{.from = b.out.network.buses[from].number,
                       .to = b.out.network.buses[to].number,
                       .r = RealField(t, l, 3, "R", 0.0),
                       .x = RealField(t, l, 4, "X", 0.0),
                       .b = RealField(t, l, 5, "B", 0.0),
                       .id = TextField(l, 2, "1")};
  if (v23) {
    branch.tap = RealField(t, l, 9, "RATIO", 0.0);
    branch.shift = RealField(t, l, 10, "ANGLE", 0.0);
    // A RATIO of 0 marks a plain line; any other value, 1 included, counts as a transformer.
    if (branch.tap != 0.0) ++b.out.transformers;
  }
  // Line shunts are in pu, while the network's are in MW and MVAr: on a base of 100, a GI of 0.02
  // becomes 2 MW at bus I.
  AddBusShunt(b, from, RealField(t, l, shunts, "GI", 0.0) * b.sbase,
              RealField(t, l, shunts + 1, "BI", 0.0) * b.sbase);
  AddBusShunt(b, to, RealField(t, l, shunts + 2, "GJ", 0.0) * b.sbase,
              RealField(t, l, shunts + 3, "BJ", 0.0) * b.sbase);
  b.out.network.branches.push_back(branch);
}

// Area (I, ISW, PDES, PTOL, 'ARNAME'), zone (I, 'ZONAME'), owner (I,
// 'OWNAME'): their names.
void ReadName(RawBuild& b, const PsseLine& l, std::map<long, std::string>& names,
              std::size_t index) {
  // If a number comes twice, the later name replaces the earlier one.
  names[IntegerField(b.text, l, 0, "I", 0)] = TextField(l, index);
}

// Hands over the first line of a record. The readers of transformers and unsupported devices take
// any further lines from b.text themselves, so on return the text stands at the next record.
void ReadRecord(RawBuild& b, RawSection section, const PsseLine& l) {
  using S = RawSection;
  switch (section) {
    case S::kBus: return b.out.version == 23 ? ReadBus23(b, l) : ReadBus33(b, l);
    case S::kLoad: return ReadLoad(b, l);
    case S::kFixedShunt: return ReadFixedShunt(b, l);
    case S::kGenerator: return ReadGenerator(b, l);
    case S::kBranch: return ReadBranch(b, l);
    case S::kTransformer: return ReadTransformer(b, l);
    case S::kArea: return ReadName(b, l, b.out.area_names, 4);
    case S::kZone: return ReadName(b, l, b.out.zone_names, 1);
    case S::kOwner: return ReadName(b, l, b.out.owner_names, 1);
    case S::kSwitchedShunt: return ReadSwitchedShunt(b, l);
    case S::kTransformerAdjustment:
    case S::kImpedanceCorrection:
    case S::kMultiSection:
    case S::kInterArea: return;  // control data: nothing of the network
    case S::kTwoTerminalDc:
    case S::kVscDc:
    case S::kMultiTerminalDc:
    case S::kFacts:
    case S::kGne:
    case S::kInductionMachine: return ReadUnsupportedDevice(b, section, l);
  }
}

// The next line with data, blank and comment-only lines skipped.
bool ReadDataLine(RawBuild& b, PsseLine& line) {
  while (ReadPsseLine(b.text, line)) {
    if (!line.fields.empty()) return true;
  }
  return false;
}

void ReadSections(RawBuild& b) {
  const std::vector<RawSection> sections = SectionsOf(b.out.version);
  const RawSection last_network = b.out.version == 23 ? RawSection::kTransformerAdjustment
                                                      : RawSection::kTransformer;
  // Index of the last section that must be closed before the text may end: 5 for versions 32 and
  // 33, 3 for version 23.
  const auto needed = std::find(sections.begin(), sections.end(), last_network) - sections.begin();
  std::size_t s = 0;
  PsseLine line;
  while (s < sections.size()) {
    if (!ReadDataLine(b, line)) {
      // s counts the sections already closed, so it exceeds needed only once the record 0 of that
      // section has been read; in version 33 that is from s = 6 on.
      if (static_cast<long>(s) > needed) return;
      throw IoFailure::AtLine(FileLabel(b.text.file), b.text.line,
                              "fin del archivo antes del fin de los datos de la red "
                              "(falta el registro 0 de una seccion)");
    }
    if (IsDataEnd(line)) return;
    // Only the first line of a record gets here, so a 0 line inside a transformer's record is not
    // mistaken for the end of the section.
    if (IsSectionEnd(line)) {
      ++s;
      continue;
    }
    ReadRecord(b, sections[s], line);
  }
}

std::string Trimmed(std::string_view s) { return Trim(s); }

}  // namespace

[[noreturn]] void RefuseRecord(const RawBuild& b, long line, const std::string& what) {
  throw StudyStopped{StudyStopped::Kind::kRefused, RecordPlace(b.text, line) + ": " + what};
}

int BusIndexOf(const RawBuild& b, const PsseLine& line, std::size_t index, const char* name) {
  // A missing field reads as 0, a number AddBus does not admit, so it ends in the refusal below.
  const long number = std::labs(IntegerField(b.text, line, index, name, 0));
  const auto found = b.bus_index.find(number);
  if (found != b.bus_index.end()) return found->second;
  if (b.isolated.contains(number)) return -1;
  RefuseRecord(b, line.number, std::string("campo ") + name + ": la barra " +
                                   std::to_string(number) + " no esta en el caso");
}

PsseLine ReadRecordLine(RawBuild& b, const char* record) {
  PsseLine line;
  // Unlike ReadDataLine, this does not skip blank lines: within a record an empty line counts as
  // one of its lines.
  if (!ReadPsseLine(b.text, line)) {
    throw IoFailure::AtLine(FileLabel(b.text.file), b.text.line,
                            std::string("fin del archivo dentro de un registro de ") + record);
  }
  return line;
}

// bus has to be an index from BusIndexOf already checked against -1; it is not tested here.
void AddBusShunt(RawBuild& b, int bus, double gs, double bs) {
  NetworkBus& n = b.out.network.buses[bus];
  n.gs += gs;
  n.bs += bs;
}

RawCase ReadRawCase(std::string_view text, const std::string& file, const RawReadOptions& options) {
  RawBuild b;
  b.text = PsseText{.text = text, .file = file};
  b.options = options;
  b.out.file = file;
  ReadIdentification(b);
  b.out.network.name = file;
  b.out.network.base_mva = b.sbase;
  ReadSections(b);
  // b.out is a member, not a local of its own, so without the move the whole case would be copied.
  return std::move(b.out);
}

RawCase ReadRawFile(const std::string& path, const RawReadOptions& options) {
  // The text is a temporary that lasts until ReadRawCase returns, which is as long as the view
  // into it is used.
  return ReadRawCase(ReadRawText(path), path, options);
}

std::string ReadRawText(const std::string& path) { return ReadWholeFile(path, kMaxRawFileBytes); }

// Only the ID asked for is trimmed, as the stored ones already are: " 1 " finds "1". The first
// match wins.
int FindRawGenerator(const RawCase& raw, long bus, std::string_view id) {
  const std::string key = Trimmed(id);
  for (std::size_t g = 0; g < raw.generators.size(); ++g) {
    if (raw.generators[g].bus == bus && raw.generators[g].id == key) return static_cast<int>(g);
  }
  return -1;
}

// False does not mean the generator is in service: it may not be in the case at all, which
// FindRawGenerator settles.
bool HasOutOfServiceGenerator(const RawCase& raw, long bus, std::string_view id) {
  const std::string key = Trimmed(id);
  return std::any_of(raw.out_of_service_generators.begin(), raw.out_of_service_generators.end(),
                     [&](const RawGeneratorData& g) { return g.bus == bus && g.id == key; });
}

}  // namespace kirvo
