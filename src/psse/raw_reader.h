// PSS/E power-flow data (RAW), versions 33, 32 and 23, read into the
// sparse engine's network (sparse/network_model.h) in MATPOWER's units:
// MW and MVAr, per unit on the system base SBASE, degrees.
//
// The case identification IC, SBASE, REV, XFRRAT, NXFRAT, BASFRQ (a
// missing REV read as 33, unless the first bus record plainly has version
// 23's layout: the bus type, a number, second and the quoted name tenth;
// a missing BASFRQ as 60 Hz; RawReadOptions' version, when given,
// overrides REV and that guess), two title lines, then the data
// sections, each ended by a record "0"; a record "Q" ends the data, and so
// does the end of the text once the transformer data (version 23: the
// transformer adjustment data) has ended.  Versions 33 and 32: buses,
// loads, fixed shunts, generators, branches, transformers, areas, two-
// terminal DC, VSC DC, impedance correction, multi-terminal DC, multi-
// section lines, zones, inter-area transfers, owners, FACTS, switched
// shunts, GNE devices, induction machines (33 only).  Version 23: buses
// (each with its load PL, QL and shunt GL, BL), generators, branches
// (transformers among them: RATIO, ANGLE), transformer adjustment data,
// areas, two-terminal DC, switched shunts, impedance correction, multi-
// terminal DC, multi-section lines, zones, inter-area transfers, owners,
// FACTS.
//
// What becomes of each element (out of service ones are dropped, and so
// are isolated buses, type 4, with everything on them):
//  - loads: the constant-power part PL + j QL goes to PD, QD; the constant-
//    current part IP, IQ (MW, MVAr at 1 pu) becomes an admittance at the
//    bus's stored voltage VM, GS += IP / VM, BS -= IQ / VM, so that it draws
//    IP VM + j IQ VM there, as the case solved it; the constant-admittance
//    part YP, YQ (YQ negative for an inductive load) adds GS += YP,
//    BS += YQ;
//  - fixed shunts GL, BL, switched shunts at their present value BINIT, a
//    branch's line shunts GI, BI, GJ, BJ (pu) and a transformer's
//    magnetising admittance, at bus I: bus shunts GS, BS;
//  - a two-winding transformer: one branch with the ratio on the from (I)
//    side.  Its windings' ratios t1, t2 in pu of the bus base voltages
//    (CW 1: WINDV; CW 2: WINDV kV / bus base kV; CW 3: WINDV NOMV / bus base
//    kV, NOMV 0 meaning the bus base), its impedance Z on the system base
//    (CZ 1: as given; CZ 2: on the winding base SBASE1-2, times SBASE /
//    SBASE1-2; CZ 3: R the load loss in W, X the magnitude |Z| on the
//    winding base).  The model bus I -(t1:1)- Z -(1:t2)- bus J is the
//    MATPOWER branch TAP = t1 / t2, SHIFT = ANG1, r + j x = Z t2^2.
//    Magnetising admittance (CM 1: G, B on the system base; CM 2: MAG1 the
//    no-load loss in W, MAG2 the exciting current in pu on SBASE1-2 and
//    NOMV1) at bus I;
//  - a three-winding transformer: its star equivalent, a bus added (number
//    past the largest of the case, named "ESTRELLA " and the transformer's
//    name or its buses and circuit, at VMSTAR, ANSTAR) and one branch per
//    winding in service from the winding's bus to the star, ratio t_k and
//    shift ANGk on the winding side, Z_k = (Z_kl + Z_km - Z_lm) / 2;
//  - generators: PG, QG, QT, QB, VS, MBASE, PT; their ID, ZR and ZX (the
//    classical machine's X'd for GENCLS, pu on MBASE) kept beside them.
//    A step-up transformer in the generator record (RT, XT not 0) is
//    refused.
//
// Refused (StudyStopped, kRefused, "FILE:LINE: reason"): versions other
// than 23, 32, 33 (34 and 35 by name), IC 1, an element at a bus that is
// not in the case, a bus number twice, a code out of its range, and any
// in-service DC line, VSC line, multi-terminal DC, FACTS device, GNE device
// or induction machine, unless ignore_unsupported, which drops them and
// lists them.  Unreadable text (psse/psse_text.h), a number that is not
// one, a record cut off by the end of the text: IoFailure at the line.
#ifndef KIRVO_PSSE_RAW_READER_H_
#define KIRVO_PSSE_RAW_READER_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sparse/network_model.h"

namespace kirvo {

struct RawReadOptions {
  int version = 0;                  // 0: REV of the case identification
  bool ignore_unsupported = false;  // drop in-service devices the engine does not model
};

struct RawBusData {
  std::string name;  // trailing blanks dropped
  long area = 1, zone = 1, owner = 1;
  long line = 0;     // 0 for a star bus
};

struct RawGeneratorData {
  long bus = 0;
  std::string id;           // trailing blanks dropped
  double zr = 0.0, zx = 1.0;  // ZSOURCE, pu on MBASE
  long line = 0;
};

// A device left out by ignore_unsupported.
struct RawIgnoredDevice {
  std::string kind;   // "linea CC de dos terminales", "FACTS", ...
  std::string label;  // its name or number as the file gives it
  long line = 0;
};

struct RawCase {
  std::string file;
  int version = 33;
  bool version_from_layout = false;  // no REV: version 23 taken from the bus records' layout
  double frequency = 60.0;
  std::string titles[2];
  NetworkModel network;                       // in-service elements only
  std::vector<RawBusData> buses;              // per network.buses
  std::vector<RawGeneratorData> generators;   // per network.generators
  std::vector<RawGeneratorData> out_of_service_generators;
  int star_buses = 0;                         // buses added for three-winding transformers
  int transformers = 0;                       // in service, two- and three-winding
  std::vector<RawIgnoredDevice> ignored;
  std::map<long, std::string> area_names, zone_names, owner_names;
};

RawCase ReadRawCase(std::string_view text, const std::string& file,
                    const RawReadOptions& options = {});

// Reads the file (at most 256 MiB) and its case.
RawCase ReadRawFile(const std::string& path, const RawReadOptions& options = {});

// The file's text as ReadRawFile reads it (the same limit and failures),
// for a caller that keeps the text.
std::string ReadRawText(const std::string& path);

// Index into network.generators of the in-service generator at bus with
// that ID (blanks around it ignored), or -1.
int FindRawGenerator(const RawCase& raw, long bus, std::string_view id);

// Whether the case has that generator out of service (or on an isolated bus).
bool HasOutOfServiceGenerator(const RawCase& raw, long bus, std::string_view id);

}  // namespace kirvo

#endif  // KIRVO_PSSE_RAW_READER_H_
