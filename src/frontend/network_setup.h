// What `kirvo run` studies, made ready for the sparse engine
// (sparse/sparse_study.h): the network file read (MATPOWER through the
// importer's reader, PSS/E RAW through psse/raw_reader.h), the machines'
// constants (a machine table, a DYR file or typical ones), and the events
// of the command line found in the network's energized part.
//
// Names on the command line and in the summary:
//   a generator's ID  MATPOWER has none: the K-th generator row of its bus
//                     (1-based, in the file's order) is ID "K"; PSS/E: the
//                     generator's own ID;
//   a machine         "G" and its bus number, with ":ID" when the network is
//                     PSS/E's or the MATPOWER bus has more than one
//                     generator row ("G30", "G2:2", "G101:1");
//   a circuit ID      PSS/E: the branch's or transformer's own CKT;
//                     MATPOWER has none: the K-th of the network's branches
//                     between two buses, in the file's order, either way
//                     round, is circuit "K" (frontend/network_events.h).
//
// Events: from the options (a fault and its clearing, the branches opened
// at the clearing, reclosings, trips), or from an events file
// (events_path, frontend/network_events.h) in their place.  An events file
// must make sense in time: each event at or after the one before and before
// the end; a fault at a bus that has none on, a clearing of the fault on,
// an opening of a closed branch, a reclosing of an open one, a trip of a
// machine still in the network; and no element changed twice at one
// instant.  A refusal is an IoFailure at the file's line, naming the
// column and the value.
//
// The machine table (importer/machine_table.h) gives each in-service
// generator its row: the row of its bus with its ID, else the first row of
// its bus with no ID (the table may have no id column) not taken; every
// row must be taken.  H, Xd' and D are on the row's mbase, or on the system base.
//
// A DYR file gives each in-service generator its machine record (psse/
// dyr_reader.h); a converter-interfaced unit (REGCA1 and the like) is no
// machine but a negative load at its prefault P and Q
// (ConvertToNegativeLoad, sparse/network_model.h), taken before the
// energized part is chosen; the notes count them, the machine models
// reduced to the classical one and the control models left out.  An
// in-service generator without a record is refused (StudyStopped) naming
// it, unless machines is "typical", which gives it typical constants.  A
// MATPOWER case takes a DYR file too: each generator's ID is its row among
// its bus's rows, its constants on the case's MBASE.
//
// Failures: a file that cannot be read or parsed, a machine table that
// does not fit the network: IoFailure naming the file; a network the
// engine cannot study (a part with load and no generator): StudyStopped; a
// bus, branch or generator of the command line that the network does not
// have energized: UsageError naming the option, the value and the file.
#ifndef KIRVO_FRONTEND_NETWORK_SETUP_H_
#define KIRVO_FRONTEND_NETWORK_SETUP_H_

#include <optional>
#include <string>
#include <vector>

#include "frontend/network_events.h"
#include "sparse/classical_machines.h"
#include "sparse/network_model.h"
#include "sparse/sparse_study.h"

namespace kirvo {

struct TimedBranch {
  BranchChoice branch;
  double time = 0.0;
};

// BUS[:ID]@S.
struct GeneratorChoice {
  long bus = 0;
  std::string id;  // "": every in-service generator of the bus
  double time = 0.0;
  std::string text;
};

enum class VerdictCriterion { kRelative, kAbsolute };

struct NetworkRunOptions {
  std::string network_path;
  std::string machines;  // a table's path, "typical" (with dyr_path: for the generators
                         // without a machine record), or "" when not given
  std::string dyr_path;
  int raw_version = 0;   // 0: the RAW file's REV
  long fault_bus = 0;    // 0: no fault
  double fault_time = 0.1;
  double clear_time = -1.0;  // < 0: never cleared
  double fault_r = 0.0, fault_x = 0.0;
  std::vector<BranchChoice> opens;  // at the clearing
  std::vector<TimedBranch> recloses;
  std::vector<GeneratorChoice> trips;
  std::string events_path;  // the events file, in place of the event options above
  double end = 3.0;
  double step = 0.001;
  double frequency = 0.0;  // 0: the RAW file's, else 60 Hz
  double threshold = 180.0;
  VerdictCriterion criterion = VerdictCriterion::kRelative;
  bool strict = false;
  bool ignore_unsupported = false;  // a RAW case's DC lines, FACTS ... left out, not refused
  bool json = false;
  bool help = false;
  // The results file (frontend/network_results_file.h).
  std::string output;           // NAME of NAME.h5; "": the network file's stem
  bool no_results = false;      // --no-results: no file at all
  long save_every = 0;          // steps between samples; 0: those of 10 ms
  bool save_all_buses = false;  // --save-buses all
  std::vector<long> save_buses;  // --save-buses LIST
};

enum class NetworkFormat { kMatpower, kPsse };

enum class MachineSource { kTable, kTypical, kDyr };

// One event of the run, as the summary tells it.
struct PlannedEvent {
  NetworkEvent event;
  std::string kind;         // "fault", "clear_fault", "open_branch", "close_branch", "trip_generator"
  std::string description;  // in Spanish, without the time
  long bus = 0;             // faults
  long from = 0, to = 0;    // branches
  int circuit = 0;          // branches: 1-based among those between the two buses
  std::string circuit_id;   // branches: the circuit's ID
  std::string machine;      // a generator trip
};

struct PlannedNetworkStudy {
  NetworkFormat format = NetworkFormat::kMatpower;
  NetworkModel model;
  EnergizedPart part;
  std::vector<std::string> machine_names;  // per part.generators
  std::vector<MachineConstants> constants;  // per part.generators
  MachineSource source = MachineSource::kTable;
  int typical_machines = 0;     // machines that took typical constants
  std::vector<std::string> notes;  // what the readers left out or assumed, in Spanish
  std::vector<PlannedEvent> events;  // by time
  // Per machine, when it leaves the network (a trip), else a time past the end.
  std::vector<double> trip_time;
  std::vector<std::string> generator_ids;  // per model generator, as --trip-generator names it
  SparseStudyOptions study;
};

// The format of a network file by its suffix (.m, .raw, any case); false
// when it is neither.
bool NetworkFormatOf(const std::string& path, NetworkFormat& format);

// The texts of a study's input files, so that a process can study a
// network that another one read (the workers of an MPI job read no file):
// a text given stands for its file, whose name stays the options' for the
// messages; a text not given is read from its file, when the study needs
// it, and kept here.
struct NetworkInputTexts {
  std::optional<std::string> network;
  std::optional<std::string> machines;  // the machine table
  std::optional<std::string> dyr;
  std::optional<std::string> contingencies;  // a screening's list or table
};

// texts, when given: as NetworkInputTexts says.
PlannedNetworkStudy PlanNetworkStudy(const NetworkRunOptions& options,
                                     NetworkInputTexts* texts = nullptr);

// The same in two halves, for one network studied under several sets of
// events: the network and the machines read (no events), then the events
// of options placed in it, in place of any placed before.
PlannedNetworkStudy LoadNetworkStudy(const NetworkRunOptions& options,
                                     NetworkInputTexts* texts = nullptr);
void PlanNetworkEvents(const NetworkRunOptions& options, PlannedNetworkStudy& plan);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_SETUP_H_
