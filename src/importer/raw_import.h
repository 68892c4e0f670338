// A PSS/E case (psse/raw_reader.h) and its dynamic data (psse/dyr_reader.h)
// as the importer's inputs, so that `kirvo import CASE.raw --dyr CASE.dyr`
// writes its case file through the same builder, load flow and writer as a
// MATPOWER case with its machine table (importer/imported_case.h):
//
//   mpc.bus     one row per bus of the RAW's network (the star buses of its
//               three-winding transformers among them), in its order:
//               number, type, PD, QD, GS, BS, area, VM, VA, base kV, zone;
//   mpc.gen     one row per in-service generator, in the RAW's order:
//               PG, QG, QT, QB, VS, MBASE, status, PT; a converter-interfaced
//               unit (REGCA1 and the like) is no machine: its row is out of
//               service and its PG + j QG is taken off its bus's load, so
//               that the written load is the unit's negative load at the
//               prefault point;
//   mpc.branch  the RAW's lines and transformers, ratio on the from side;
//   machines    one row per machine record, on the generator's MBASE (H,
//               X'd and D), in the order of mpc.gen, so that each generator
//               takes its own.
// Each row carries the RAW line of its record (branches: none).
//
// The readers' failures come out as they are (IoFailure, StudyStopped:
// psse/raw_reader.h, psse/dyr_reader.h); ImportError names the DYR file and
// the generator when an in-service generator has neither a machine nor a
// converter record.  (The header names no PSS/E type: the importer's load
// flow and the sparse engine's share names.)
#ifndef KIRVO_IMPORTER_RAW_IMPORT_H_
#define KIRVO_IMPORTER_RAW_IMPORT_H_

#include <string>
#include <vector>

#include <string_view>

#include "importer/machine_table.h"
#include "importer/matpower_reader.h"

namespace kirvo {

struct RawImport {
  MatpowerCase mpc;
  MachineTable machines;
  std::vector<std::string> notes;  // in Spanish: the converters, the models reduced and left out
};

// The machines' D per rad/s at frequency Hz (DampingPerRadian).
RawImport ReadPsseImport(std::string_view raw_text, const std::string& raw_file,
                         std::string_view dyr_text, const std::string& dyr_file,
                         double frequency);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_RAW_IMPORT_H_
