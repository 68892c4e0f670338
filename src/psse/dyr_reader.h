// PSS/E dynamic data (DYR) for the machines of a RAW case
// (psse/raw_reader.h), as the classical machines of the sparse engine
// (sparse/classical_machines.h): H, X'd and D on the machine's MBASE.
//
// Free-format records BUS 'MODEL' ID p1 p2 ... /, which may span lines
// (psse/psse_text.h; what follows '/' is a comment).  By model:
//  - GENCLS: H, D from the record, X'd the generator's ZX in the RAW;
//  - GENROU, GENROE, GENTPJ (T'do T''do T'qo T''qo H D Xd Xq X'd ...),
//    GENSAL, GENSAE (T'do T''do T''qo H D Xd Xq X'd ...) and GENTRA
//    (T'do H D Xd Xq X'd ...): reduced to the classical machine, their H, D
//    and X'd, and counted;
//  - exciters, governors, stabilizers, compensators, limiters: ignored,
//    counted by model;
//  - converter models (REGCA1, REECA1, REPCA1 and the like): counted by
//    model; a unit whose generator model is a converter's (REGCA1 ...) is
//    listed, for the study to take as a negative constant-admittance load
//    at its prefault P and Q.
// The case may also come from another network reader (a MATPOWER case's
// generators, each with its ID and no ZX, so that GENCLS has no X'd): its
// generators out of service (in_service false) count as the RAW case's
// out-of-service ones.
// A record of a generator that the RAW case has out of service is counted
// and left out; one of a generator the case does not have at all (a DYR
// written for a larger case) is listed and left out.  An in-service
// generator with neither a machine nor a converter record is listed.  What
// to make of the lists is the caller's choice.
//
// A model the reader does not know (a tool's own, a user-written one) and
// a record that is not a model at all (no bus number or no quoted model
// name: some tools add their own records) are listed with their line and
// left out; a generator whose only record is such a one has no machine.
//
// Refused (StudyStopped, kRefused, "FILE:LINE: reason"): two machine
// records for one generator, too few parameters, H or X'd not positive, D
// negative.  Unreadable text, a record never ended by '/', a record of more
// than kMaxDyrRecordFields fields: IoFailure at the line.
#ifndef KIRVO_PSSE_DYR_READER_H_
#define KIRVO_PSSE_DYR_READER_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "psse/raw_reader.h"
#include "sparse/classical_machines.h"

namespace kirvo {

inline constexpr std::size_t kMaxDyrRecordFields = 4096;

struct DyrMachine {
  int generator = 0;  // index into RawCase::network.generators
  std::string model;  // "GENCLS", "GENROU", ...
  long line = 0;      // the record's first line
  // H and X'd on the generator's MBASE; d as the record gives it, pu power
  // per pu speed deviation (DampingPerRadian turns it into the study's).
  MachineConstants constants;
};

struct DyrUnit {
  int generator = 0;
  std::string model;
  long line = 0;
};

// A machine or converter record of a generator the RAW case does not have.
struct DyrUnmatched {
  long bus = 0;
  std::string id;
  std::string model;
  long line = 0;
};

// A record left out because the reader does not know it.
struct DyrUnknown {
  std::string model;  // "" for a record that is not a model
  long bus = 0;       // 0 for a record that is not a model
  std::string id;
  long line = 0;
};

struct DyrCase {
  std::vector<DyrMachine> machines;          // file order
  std::map<std::string, int> records;        // every record, by model
  std::map<std::string, int> reduced;        // in-service machines reduced to classical, by model
  std::map<std::string, int> ignored;        // controls, by model
  std::map<std::string, int> converter_models;
  std::vector<DyrUnit> converters;           // in-service units with a converter's generator model
  int out_of_service_records = 0;            // records of generators the RAW has out of service
  std::vector<DyrUnmatched> unmatched;        // records of generators the RAW does not have
  std::vector<int> without_machine;          // in-service generators with no record, RAW order
  std::vector<DyrUnknown> unknown;           // unknown models and records that are not models
};

DyrCase ReadDyrCase(std::string_view text, const std::string& file, const RawCase& raw);

// Reads the file (at most 64 MiB) and its records.
DyrCase ReadDyrFile(const std::string& path, const RawCase& raw);

// The file's text as ReadDyrFile reads it (the same limit and failures),
// for a caller that keeps the text.
std::string ReadDyrText(const std::string& path);

// What the unknown records were, in Spanish for a summary: "modelos
// desconocidos omitidos: FOO1 2 (primero en la linea 7); 1 registros que
// no son de un modelo omitidos (primero en la linea 3)"; "" when none.
std::string UnknownRecordsNote(const DyrCase& dyr);

// The unknown model record of a generator (bus and ID), or null.
const DyrUnknown* UnknownRecordOf(const DyrCase& dyr, long bus, const std::string& id);

// A DYR damping D, pu power per pu speed deviation, as the swing
// equation's, pu power per electrical rad/s of speed deviation at
// frequency Hz: D / (2 pi f).
double DampingPerRadian(double per_unit_speed, double frequency);

// What DampingPerRadian did, in words: "la D de cada maquina (pu de
// potencia por pu de velocidad) dividida por 2 pi f = 376.99 rad/s".
std::string DampingNote(double frequency);

// The constants of part.generators from the machines (their D per rad/s
// at frequency Hz), typical ones (TypicalMachineConstants) for the
// generators without a machine.
std::vector<MachineConstants> MachineConstantsOfCase(const RawCase& raw, const DyrCase& dyr,
                                                     const EnergizedPart& part, double frequency);

}  // namespace kirvo

#endif  // KIRVO_PSSE_DYR_READER_H_
