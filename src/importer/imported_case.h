// The study's view of a MATPOWER case: what `kirvo import` writes into the
// case file, in the study's own order and models.
//
//   buses      the in-service buses (type 4, isolated, left out) in the order
//              of mpc.bus, named "B" and the MATPOWER bus number;
//   links      the lines first, then the transformers, in the order of
//              mpc.branch; out-of-service branches left out;
//   machines   one per bus with in-service generators, named "G" and the bus
//              number, in the order of the buses' first generators.
//
// Models (per unit on the case's base, MATPOWER's from bus F, to bus T):
//
//   line         TAP = 0 and SHIFT = 0: from F to T, R, X, G = 0, B = BR_B.
//   transformer  TAP or SHIFT not 0 (TAP 0 meaning 1): written from T (the
//                impedance side) to F (the ratio side) with N1 = 1, N2 = TAP
//                and PHI = -SHIFT, so that the study's ratio a = e^{-j SHIFT}/TAP
//                gives MATPOWER's Y_TT = y, Y_FF = y/TAP^2 and Y_TF = -y/t
//                (t = TAP e^{j SHIFT}).  The study's model is symmetric:
//                Y_FT = -a y and Y_FF = a^2 y, where MATPOWER has -y/conj(t)
//                and y/|t|^2; the two agree when SHIFT = 0.  BR_B of a
//                transformer becomes shunts j BR_B/2/TAP^2 at F and j BR_B/2 at T.
//   bus shunt    GS + jBS (and transformer charging) is load admittance:
//                written into PL + jQL as (GS - jBS)|V|^2 at the solved voltage.
//   machines     several generators on one bus become one machine (the study
//                gives each machine its bus's whole current): H added,
//                Xd' in parallel, D added, all on the system base.
#ifndef KIRVO_IMPORTER_IMPORTED_CASE_H_
#define KIRVO_IMPORTER_IMPORTED_CASE_H_

#include <string>
#include <vector>

#include "importer/machine_table.h"
#include "importer/matpower_reader.h"

namespace kirvo {

// value as its eight-column field holds it (casedata/case_writer.h,
// WriteRealField) and the study reads it back: the network and the load
// flow are built from these values, so that they are the study's own.
// Throws ImportError naming what: "WHAT: valor no finito", or "WHAT: VALUE
// no cabe en las 8 columnas de su campo" when no form with a point holds
// the value and the digits without a point or an exponent form would only
// hold it rounded.
double WrittenValue(double value, int implied_decimals, const std::string& what);

enum class BusKind { kPQ, kPV, kReference };

struct ImportedBus {
  long number = 0;
  std::string name;
  BusKind kind = BusKind::kPQ;
  double pd = 0.0, qd = 0.0;  // load, pu
  double gs = 0.0, bs = 0.0;  // shunt admittance, pu (bus shunt and transformer charging)
  double vm = 1.0, va_degrees = 0.0;  // the case's stored solution
  double v_set = 1.0;                 // PV and reference buses: VG of the first generator
  double pg = 0.0, qg = 0.0;          // sum of the in-service generators, pu
  double qmax = 0.0, qmin = 0.0;      // sum of their limits, pu
  int machine = -1;                   // index into machines, -1 when none
  long line = 0;
};

struct ImportedLink {
  bool transformer = false;
  int f = 0, t = 0;  // bus indices in the order written (from, to)
  double r = 0.0, x = 0.0, g_or_n1 = 0.0, b_or_n2 = 0.0, phi = 0.0;  // as written
  long mp_from = 0, mp_to = 0;  // as in mpc.branch
  long line = 0;
};

struct ImportedMachine {
  std::string name;
  int bus = 0;
  double xd = 0.0, h = 0.0, d = 0.0;  // as written, on the system base
  int generators = 1;
};

struct ImportedCase {
  std::string file;  // the MATPOWER case, as given, for the messages
  std::string title;
  double base_mva = 100.0;
  std::vector<ImportedBus> buses;
  std::vector<ImportedLink> links;  // lines, then transformers
  int lines = 0, transformers = 0;
  std::vector<ImportedMachine> machines;
  int reference = 0;               // bus index of the slack
  std::vector<std::string> notes;  // printed in the summary
};

// Index of the bus with MATPOWER number n, or -1.
int FindImportedBus(const ImportedCase& c, long number);

// Builds the case; marks the machine rows used.  Throws ImportError: status
// 2 for counts past the study's capacities, 1 for everything else.
ImportedCase BuildImportedCase(const MatpowerCase& mpc, MachineTable& machines);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_IMPORTED_CASE_H_
