// Reader of the machine table of `kirvo import`: a CSV file with a header
// row naming its columns (any order, case ignored) and one row per
// in-service generator of the MATPOWER case:
//
//   bus,H,xd,D[,mbase][,id]
//
// bus is the MATPOWER bus number, H the inertia constant in seconds, xd
// the transient reactance Xd' and D the damping, in per unit on the case's
// system base, or on mbase (MVA) when that column is there.  id, when
// there, tells a bus's generators apart for `kirvo run` (text, blanks
// around it dropped; an empty cell names none); `kirvo import` combines a
// bus's generators into one machine and has no use for it.  Blank lines
// are skipped, and so is a UTF-8 byte-order mark before the header.  A bad
// number is refused with the file, line and column.
#ifndef KIRVO_IMPORTER_MACHINE_TABLE_H_
#define KIRVO_IMPORTER_MACHINE_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kirvo {

struct MachineRow {
  long bus = 0;
  double h = 0.0;
  double xd = 0.0;
  double d = 0.0;
  double mbase = 0.0;  // 0: the values are on the system base
  std::string id;      // "" when the table has no id column or the cell is empty
  long line = 0;
  bool used = false;  // set when a generator takes the row
};

struct MachineTable {
  std::string file;
  std::vector<MachineRow> rows;
};

MachineTable ReadMachineTable(std::string_view text, const std::string& file);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_MACHINE_TABLE_H_
