// Reader of a MATPOWER case file, version 2: the system base `mpc.baseMVA`
// and the matrices `mpc.bus`, `mpc.gen` and `mpc.branch`, each row kept
// with the line it starts on.  Other fields (`mpc.gencost`, `mpc.areas`,
// `mpc.bus_name`, ...) may be present and are skipped.  The syntax is the
// subset MATPOWER writes: `%` comments to the end of the line, `...`
// continuations, rows ended by `;` or a line end, elements separated by
// blanks, tabs or commas, numbers as MATLAB writes them.  Inf and -Inf are
// taken where MATPOWER writes them for "no limit" (QMAX, QMIN, PMAX, PMIN,
// RATE_A-C, ANGMIN, ANGMAX, VMAX, VMIN) and in the columns not read; NaN
// only in the latter.  Anywhere else either is refused as not finite.
//
// Columns used (1-based, as MATPOWER's caseformat numbers them):
//   bus    1 BUS_I  2 BUS_TYPE  3 PD  4 QD  5 GS  6 BS  8 VM  9 VA   (13 at least)
//   gen    1 GEN_BUS  2 PG  3 QG  4 QMAX  5 QMIN  6 VG  7 MBASE  8 GEN_STATUS (10 at least)
//   branch 1 F_BUS  2 T_BUS  3 BR_R  4 BR_X  5 BR_B  9 TAP  10 SHIFT  11 BR_STATUS (11 at least)
// Powers are in MW and MVAr, angles in degrees.
#ifndef KIRVO_IMPORTER_MATPOWER_READER_H_
#define KIRVO_IMPORTER_MATPOWER_READER_H_

#include <string>
#include <string_view>
#include <vector>

namespace kirvo {

struct MatpowerRow {
  std::vector<double> values;
  long line = 0;  // where the row starts in the file
};

struct MatpowerMatrix {
  std::vector<MatpowerRow> rows;
  long line = 0;  // the line of the assignment; 0 when the field is absent
};

struct MatpowerCase {
  std::string file;   // as given, for the messages
  std::string title;  // the first comment line's text, "" when none
  double base_mva = 0.0;
  MatpowerMatrix bus, gen, branch;
};

inline constexpr int kBusColumns = 13;
inline constexpr int kGenColumns = 10;
inline constexpr int kBranchColumns = 11;

// Parses text (the contents of file).  Throws ImportError naming the file,
// the line and the column of what is wrong.
MatpowerCase ReadMatpowerCase(std::string_view text, const std::string& file);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_MATPOWER_READER_H_
