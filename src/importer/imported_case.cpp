/*
 * Builds a study case from the rows of a MATPOWER case and a table of machine data. In-service
 * buses get consecutive indices, and generators and branches are then selected by those indices
 * and turned into links and machines. Link and machine values pass through WrittenValue, so what
 * is stored is the value the study will read. Later steps rely on the fields filled by earlier
 * ones, bus.machine and c.reference above all, so the order in BuildImportedCase matters. The
 * first fault throws and no case is returned.
 */
#include "importer/imported_case.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "casedata/case_fields.h"
#include "casedata/case_writer.h"
#include "importer/import_error.h"

namespace kirvo {
namespace {

// Column numbers (1-based) of the MATPOWER matrices.
enum BusColumn { BUS_I = 1, BUS_TYPE, PD, QD, GS, BS, BUS_AREA, VM, VA };
enum GenColumn { GEN_BUS = 1, PG, QG, QMAX, QMIN, VG, MBASE, GEN_STATUS };
enum BranchColumn { F_BUS = 1, T_BUS, BR_R, BR_X, BR_B, RATE_A, RATE_B, RATE_C, TAP, SHIFT,
                    BR_STATUS };

// Takes a column from the enums above, which count from 1, hence the minus one; the row must hold
// at least that many values, since the subscript is not checked.
double At(const MatpowerRow& row, int column) {
  return row.values[static_cast<std::size_t>(column - 1)];
}

// "B" and the number, or the number alone when it needs all 8 columns.
std::string NameFromNumber(char letter, long number, const std::string& file, long line) {
  std::string digits = std::to_string(number);
  if (digits.size() <= 7) return letter + digits;
  if (digits.size() == 8) return digits;
  FailAt(file, line, 0, "el numero de barra " + digits + " no cabe en un nombre de 8 caracteres");
}

long BusNumber(const MatpowerRow& row, int column, const std::string& file, const char* field) {
  const double v = At(row, column);
  // NaN differs from its own floor, so it fails here as well; the upper bound keeps the integer
  // exact in a double and the cast within range.
  if (v != std::floor(v) || v < 1 || v > 1e15) {
    FailAt(file, row.line, 0,
           std::string(field) + ": " + std::to_string(v) + " no es un numero de barra");
  }
  return static_cast<long>(v);
}

// The buses: the MATPOWER numbers of the in-service ones with their
// index, and those of the type-4 buses, kept to tell "left out" from "not
// defined".
struct BusIndex {
  std::map<long, int> index_of;
  std::map<long, long> isolated;

  // The index of the bus a row names in column, -1 for an isolated bus.
  int Find(const MatpowerRow& row, int column, const std::string& file, const char* field) const {
    const long number = BusNumber(row, column, file, field);
    auto found = index_of.find(number);
    if (found != index_of.end()) return found->second;
    if (isolated.count(number)) return -1;
    FailAt(file, row.line, 0,
           std::string(field) + ": la barra " + std::to_string(number) + " no esta definida");
  }
};

// row points into the MatpowerCase, which must outlive the selection; bus is an index into
// ImportedCase::buses.
struct Generator {
  const MatpowerRow* row;
  int bus;
};

// f and t are bus indices in the direction of the row, from F_BUS to T_BUS; AddTransformers
// reverses them in its links.
struct Branch {
  const MatpowerRow* row;
  int f, t;
};

// What the case keeps of mpc.gen and mpc.branch: the in-service
// generators, the buses that get a machine (in the order of their first
// generators), and the in-service branches between in-service buses.
struct Selection {
  std::vector<Generator> generators;
  std::vector<int> machine_buses;
  std::vector<Branch> lines, transformers;
};

// Type-4 buses get no index, so the indices stay consecutive and equal to positions in c.buses,
// whichever rows are left out.
BusIndex AddBuses(const MatpowerCase& mpc, ImportedCase& c) {
  const std::string& file = mpc.file;
  BusIndex index;
  for (const MatpowerRow& row : mpc.bus.rows) {
    const long number = BusNumber(row, BUS_I, file, "BUS_I");
    if (index.index_of.count(number) || index.isolated.count(number)) {
      FailAt(file, row.line, 0, "la barra " + std::to_string(number) + " esta definida dos veces");
    }
    const double type = At(row, BUS_TYPE);
    if (type == 4) {
      index.isolated[number] = row.line;
      continue;
    }
    if (type != 1 && type != 2 && type != 3) {
      FailAt(file, row.line, 0, "BUS_TYPE " + std::to_string(type) + " no es 1, 2, 3 ni 4");
    }
    ImportedBus bus;
    bus.number = number;
    bus.name = NameFromNumber('B', number, file, row.line);
    bus.kind = type == 3 ? BusKind::kReference : type == 2 ? BusKind::kPV : BusKind::kPQ;
    bus.pd = At(row, PD) / mpc.base_mva;
    bus.qd = At(row, QD) / mpc.base_mva;
    bus.gs = At(row, GS) / mpc.base_mva;
    bus.bs = At(row, BS) / mpc.base_mva;
    bus.vm = At(row, VM);
    bus.va_degrees = At(row, VA);
    bus.line = row.line;
    index.index_of[number] = static_cast<int>(c.buses.size());
    c.buses.push_back(bus);
  }
  return index;
}

// The in-service generators, summed into their buses, and the branches.
Selection Select(const MatpowerCase& mpc, const BusIndex& index, ImportedCase& c) {
  const double base = mpc.base_mva;
  Selection s;
  for (const MatpowerRow& row : mpc.gen.rows) {
    // Find comes before the status test, so a row naming an undefined bus fails even when the
    // generator is out of service.
    const int b = index.Find(row, GEN_BUS, mpc.file, "GEN_BUS");
    // Written as a negation so that a NaN status also counts as out of service.
    if (b < 0 || !(At(row, GEN_STATUS) > 0)) continue;
    ImportedBus& bus = c.buses[static_cast<std::size_t>(b)];
    // The first generator kept at a bus gives it a machine index and the voltage setpoint; later
    // ones only add their powers and limits, and their VG is not read.
    if (bus.machine < 0) {
      bus.machine = static_cast<int>(s.machine_buses.size());
      s.machine_buses.push_back(b);
      bus.v_set = At(row, VG);
    }
    bus.pg += At(row, PG) / base;
    bus.qg += At(row, QG) / base;
    bus.qmax += At(row, QMAX) / base;
    bus.qmin += At(row, QMIN) / base;
    s.generators.push_back({&row, b});
  }
  for (const MatpowerRow& row : mpc.branch.rows) {
    const int f = index.Find(row, F_BUS, mpc.file, "F_BUS");
    const int t = index.Find(row, T_BUS, mpc.file, "T_BUS");
    if (f < 0 || t < 0 || !(At(row, BR_STATUS) > 0)) continue;
    // A TAP of 1 already makes a transformer; a line has both TAP and SHIFT at 0.
    const bool transformer = At(row, TAP) != 0.0 || At(row, SHIFT) != 0.0;
    (transformer ? s.transformers : s.lines).push_back({&row, f, t});
  }
  return s;
}

// The study's capacities, before anything else is built.
void CheckCapacities(const MatpowerCase& mpc, const ImportedCase& c, const Selection& s) {
  const std::string& file = mpc.file;
  const long nb = static_cast<long>(c.buses.size());
  // Counts buses with machines, not generators: three generators at one bus are one machine. Each
  // machine also takes a node of its own, so 10 buses with 3 machines are 13 nodes.
  const long ng = static_cast<long>(s.machine_buses.size());
  const long nlinks = static_cast<long>(s.lines.size() + s.transformers.size());
  if (ng > kCaseFileLimits.generators) {
    FailCapacity(file, std::to_string(ng) + " maquinas (barras con generadores en servicio): " +
                           "el estudio admite a lo sumo " + std::to_string(kCaseFileLimits.generators));
  }
  if (nb + ng > kCaseFileLimits.nodes) {
    FailCapacity(file, std::to_string(nb) + " barras y " + std::to_string(ng) + " maquinas son " +
                           std::to_string(nb + ng) + " nudos: el estudio admite a lo sumo " +
                           std::to_string(kCaseFileLimits.nodes));
  }
  if (nlinks > kCaseFileLimits.links) {
    FailCapacity(file, std::to_string(nlinks) + " ramas en servicio: el estudio admite a lo sumo " +
                           std::to_string(kCaseFileLimits.links) + " enlaces");
  }
  if (nb == 0) FailAt(file, mpc.bus.line, 0, "no hay barras en servicio");
  if (ng == 0) FailAt(file, mpc.gen.line, 0, "no hay generadores en servicio");
}

// Bus kinds: a PV or reference bus without a machine is a load bus; the
// first reference bus with a machine is the slack, any other one is PV.
void ChooseReference(const MatpowerCase& mpc, ImportedCase& c) {
  c.reference = -1;
  for (std::size_t i = 0; i < c.buses.size(); ++i) {
    ImportedBus& bus = c.buses[i];
    if (bus.machine < 0) {
      bus.kind = BusKind::kPQ;
    } else if (bus.kind == BusKind::kReference) {
      if (c.reference < 0) {
        c.reference = static_cast<int>(i);
      } else {
        bus.kind = BusKind::kPV;
      }
    }
  }
  if (c.reference < 0) {
    FailAt(mpc.file, mpc.bus.line, 0,
           "no hay barra de referencia (BUS_TYPE 3) con un generador en servicio");
  }
}

// Links, lines first.  Values are taken as the study reads them.
void AddLines(const std::string& file, const std::vector<Branch>& lines, ImportedCase& c) {
  for (const Branch& b : lines) {
    const MatpowerRow& row = *b.row;
    const std::string where = file + ":" + std::to_string(row.line);
    ImportedLink link;
    link.f = b.f;
    link.t = b.t;
    link.r = WrittenValue(At(row, BR_R), 4, where + ": BR_R");
    link.x = WrittenValue(At(row, BR_X), 4, where + ": BR_X");
    // The test is made in single precision, where a nonzero double as small as 1e-50 is 0.
    if (static_cast<float>(link.r) == 0.0f && static_cast<float>(link.x) == 0.0f) {
      FailAt(file, row.line, 0, "rama de impedancia nula (BR_R = BR_X = 0)");
    }
    link.g_or_n1 = 0.0;
    link.b_or_n2 = WrittenValue(At(row, BR_B), 4, where + ": BR_B");
    link.mp_from = c.buses[static_cast<std::size_t>(b.f)].number;
    link.mp_to = c.buses[static_cast<std::size_t>(b.t)].number;
    link.line = row.line;
    c.links.push_back(link);
  }
  // Readers of c.links take the first c.lines entries as the lines, so this count holds only while
  // no transformer is added before them.
  c.lines = static_cast<int>(lines.size());
}

// A row's TAP becomes the second ratio, on the from side, with the first fixed at 1 on the other.
// The link has no place for charging, so that goes to the bus shunts.
void AddTransformers(const std::string& file, const std::vector<Branch>& transformers,
                     ImportedCase& c) {
  for (const Branch& b : transformers) {
    const MatpowerRow& row = *b.row;
    const std::string where = file + ":" + std::to_string(row.line);
    const double tap = At(row, TAP) == 0.0 ? 1.0 : At(row, TAP);
    if (!(tap > 0)) FailAt(file, row.line, 0, "TAP = " + std::to_string(tap) + " no es positivo");
    ImportedLink link;
    link.transformer = true;
    link.f = b.t;  // impedance side
    link.t = b.f;  // ratio side
    link.r = WrittenValue(At(row, BR_R), 4, where + ": BR_R");
    link.x = WrittenValue(At(row, BR_X), 4, where + ": BR_X");
    if (static_cast<float>(link.x) == 0.0f) {
      FailAt(file, row.line, 0, "transformador de reactancia nula (BR_X = 0)");
    }
    link.g_or_n1 = 1.0;
    link.b_or_n2 = WrittenValue(tap, 4, where + ": TAP");
    // The sign turns because the ends were swapped above; zero is kept apart so that it does not
    // become -0.0.
    link.phi = WrittenValue(At(row, SHIFT) == 0.0 ? 0.0 : -At(row, SHIFT), 4, where + ": SHIFT");
    link.mp_from = c.buses[static_cast<std::size_t>(b.f)].number;
    link.mp_to = c.buses[static_cast<std::size_t>(b.t)].number;
    link.line = row.line;
    const double charging = At(row, BR_B);
    if (charging != 0.0) {
      const double n2 = link.b_or_n2;
      // Half the charging goes to each end, and the half on the ratio side is divided by n2
      // squared: 0.2 with a tap of 0.5 adds 0.1 / 0.25 = 0.4 to the from bus and 0.1 to the to
      // bus.
      c.buses[static_cast<std::size_t>(b.f)].bs += charging / 2.0 / (n2 * n2);
      c.buses[static_cast<std::size_t>(b.t)].bs += charging / 2.0;
    }
    c.links.push_back(link);
  }
  c.transformers = static_cast<int>(transformers.size());
}

// Every bus must reach the slack.
void CheckConnected(const std::string& file, const ImportedCase& c) {
  std::vector<std::vector<int>> neighbours(c.buses.size());
  for (const ImportedLink& link : c.links) {
    neighbours[static_cast<std::size_t>(link.f)].push_back(link.t);
    neighbours[static_cast<std::size_t>(link.t)].push_back(link.f);
  }
  std::vector<bool> reached(c.buses.size(), false);
  // A depth-first walk from the slack; a bus is marked when pushed, so it enters the stack once
  // even if parallel links lead to it. ChooseReference has made sure that c.reference is a valid
  // index.
  std::vector<int> stack = {c.reference};
  reached[static_cast<std::size_t>(c.reference)] = true;
  while (!stack.empty()) {
    const int b = stack.back();
    stack.pop_back();
    for (int n : neighbours[static_cast<std::size_t>(b)]) {
      if (!reached[static_cast<std::size_t>(n)]) {
        reached[static_cast<std::size_t>(n)] = true;
        stack.push_back(n);
      }
    }
  }
  for (std::size_t i = 0; i < c.buses.size(); ++i) {
    if (reached[i]) continue;
    const ImportedBus& bus = c.buses[i];
    // A bus without a link is told apart from one whose links do not lead to the slack.
    if (neighbours[i].empty()) {
      FailAt(file, bus.line, 0,
             "la barra " + std::to_string(bus.number) + " no tiene ninguna rama en servicio");
    }
    FailAt(file, bus.line, 0,
           "la red forma islas: la barra " + std::to_string(bus.number) +
               " no esta unida a la barra de referencia " +
               std::to_string(c.buses[static_cast<std::size_t>(c.reference)].number));
  }
}

// The sums of one bus's generators on the system base.
struct MachineSum {
  // Reciprocals are summed because reactances in parallel add that way; AddMachines inverts the
  // total.
  double h = 0.0, inverse_xd = 0.0, d = 0.0;
  int count = 0;
};

// Each generator takes the first unused row of its bus; every row must be
// taken.
std::vector<MachineSum> SumMachineRows(const MatpowerCase& mpc, const Selection& s,
                                       const ImportedCase& c, MachineTable& table) {
  std::vector<MachineSum> sums(s.machine_buses.size());
  for (const Generator& g : s.generators) {
    const ImportedBus& bus = c.buses[static_cast<std::size_t>(g.bus)];
    MachineRow* row = nullptr;
    // Taking the first unused row pairs several generators at one bus with its rows in table
    // order: the second generator gets the second row.
    for (MachineRow& r : table.rows) {
      if (!r.used && r.bus == bus.number) {
        row = &r;
        break;
      }
    }
    if (row == nullptr) {
      FailAt(table.file, 0, 0,
             "no hay fila para el generador de la barra " + std::to_string(bus.number) + " (" +
                 mpc.file + ":" + std::to_string(g.row->line) + ")");
    }
    // The mark stays in the caller's table, so one table serves one build.
    row->used = true;
    // To the system base: H and D scale with the machine's rating, Xd' inversely.
    const double scale = row->mbase > 0 ? row->mbase / mpc.base_mva : 1.0;
    // With mbase 200 on a base of 100 the scale is 2: H = 3 counts as 6 and Xd' = 0.3 as 0.15. An
    // mbase of 0 or less leaves the values as they are.
    MachineSum& sum = sums[static_cast<std::size_t>(bus.machine)];
    sum.h += row->h * scale;
    sum.inverse_xd += 1.0 / (row->xd / scale);
    sum.d += row->d * scale;
    ++sum.count;
  }
  for (const MachineRow& r : table.rows) {
    if (!r.used) {
      FailAt(table.file, r.line, 1,
             "la fila de la barra " + std::to_string(r.bus) +
                 " no corresponde a ningun generador en servicio");
    }
  }
  return sums;
}

// Machines are added in the order of s.machine_buses, so bus.machine is also the index in
// c.machines.
void AddMachines(const MatpowerCase& mpc, const Selection& s, MachineTable& table,
                 ImportedCase& c) {
  const std::vector<MachineSum> sums = SumMachineRows(mpc, s, c, table);
  for (std::size_t k = 0; k < s.machine_buses.size(); ++k) {
    const ImportedBus& bus = c.buses[static_cast<std::size_t>(s.machine_buses[k])];
    const std::string where = table.file + ": maquina de la barra " + std::to_string(bus.number);
    ImportedMachine m;
    m.name = NameFromNumber('G', bus.number, mpc.file, bus.line);
    m.bus = s.machine_buses[k];
    m.generators = sums[k].count;
    // Two generators of 0.3 and 0.6 give 1 / (3.333 + 1.667) = 0.2.
    m.xd = WrittenValue(1.0 / sums[k].inverse_xd, 2, where + ": xd");
    m.h = WrittenValue(sums[k].h, 2, where + ": H");
    m.d = WrittenValue(sums[k].d, 2, where + ": D");
    if (m.generators > 1) {
      c.notes.push_back("barra " + std::to_string(bus.number) + ": " +
                        std::to_string(m.generators) +
                        " generadores combinados en una maquina equivalente " + m.name +
                        " (H sumadas, Xd' en paralelo, D sumadas)");
    }
    c.machines.push_back(m);
  }
}

}  // namespace

// Gives back the value the field holds, not the argument, so calculations made with it agree with
// the file. what names the quantity in the error message.
double WrittenValue(double value, int implied_decimals, const std::string& what) {
  const RealField field = WriteRealField(value, implied_decimals);
  if (field.fault == RealField::Fault::kNotFinite) {
    throw ImportError(kExitIoFailure, what + ": valor no finito");
  }
  // The form with a point is the only one taken rounded.  Where it cannot
  // hold even the value's integer part, the other forms are taken only
  // when they hold the value exactly: rounded, they would lose digits
  // before the point.
  const bool with_point = field.text.find('.') != std::string::npos &&
                          field.text.find('E') == std::string::npos;
  if (field.fault != RealField::Fault::kNone || (field.value != value && !with_point)) {
    throw ImportError(kExitIoFailure, what + ": " + std::to_string(value) +
                                          " no cabe en las 8 columnas de su campo");
  }
  return field.value;
}

int FindImportedBus(const ImportedCase& c, long number) {
  for (std::size_t i = 0; i < c.buses.size(); ++i) {
    if (c.buses[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

ImportedCase BuildImportedCase(const MatpowerCase& mpc, MachineTable& table) {
  ImportedCase c;
  c.file = mpc.file;
  c.title = mpc.title;
  c.base_mva = mpc.base_mva;
  const BusIndex index = AddBuses(mpc, c);
  const Selection s = Select(mpc, index, c);
  CheckCapacities(mpc, c, s);
  // The reference needs the machines of Select, lines must precede transformers, and the
  // connection check needs both the links and the reference.
  ChooseReference(mpc, c);
  AddLines(mpc.file, s.lines, c);
  AddTransformers(mpc.file, s.transformers, c);
  CheckConnected(mpc.file, c);
  AddMachines(mpc, s, table, c);
  return c;
}

}  // namespace kirvo
