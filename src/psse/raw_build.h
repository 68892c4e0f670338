// The RAW reader's state while it builds a case, shared by its sources
// (raw_reader.cpp: identification, sections, buses, loads, shunts,
// generators, branches; raw_transformer.cpp: transformers;
// raw_devices.cpp: the devices the engine does not model).  Not for other
// callers.
#ifndef KIRVO_PSSE_RAW_BUILD_H_
#define KIRVO_PSSE_RAW_BUILD_H_

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "psse/psse_text.h"
#include "psse/raw_reader.h"

namespace kirvo {

enum class RawSection {
  kBus, kLoad, kFixedShunt, kGenerator, kBranch, kTransformer, kTransformerAdjustment, kArea,
  kTwoTerminalDc, kVscDc, kImpedanceCorrection, kMultiTerminalDc, kMultiSection, kZone,
  kInterArea, kOwner, kFacts, kSwitchedShunt, kGne, kInductionMachine
};

struct RawBuild {
  PsseText text;
  RawReadOptions options;
  RawCase out;
  double sbase = 100.0;
  bool rev_given = false;
  std::unordered_map<long, int> bus_index;  // number -> index in out.network.buses
  std::unordered_set<long> isolated;        // type 4 buses, dropped
  long largest_bus = 0;
};

// Stops the read: StudyStopped{kRefused, "FILE:LINE: what"}.
[[noreturn]] void RefuseRecord(const RawBuild& b, long line, const std::string& what);

// The index of the bus in field `index` of line (its sign dropped: a
// negative J marks the metered end), -1 for an isolated bus; an unknown bus
// is refused.
int BusIndexOf(const RawBuild& b, const PsseLine& line, std::size_t index, const char* name);

// The next line of a record that spans lines; the end of the text inside a
// record is an IoFailure naming the record.
PsseLine ReadRecordLine(RawBuild& b, const char* record);

// Adds a shunt (MW, MVAr drawn at 1 pu as the network's GS, BS) at a bus.
void AddBusShunt(RawBuild& b, int bus, double gs, double bs);

// One transformer record of versions 32 and 33 (four or five lines), its
// first line given.
void ReadTransformer(RawBuild& b, const PsseLine& first);

// One record of a section of devices the engine does not model (DC lines,
// VSC lines, multi-terminal DC, FACTS, GNE, induction machines), its
// first line given: refused when in service unless ignore_unsupported.
void ReadUnsupportedDevice(RawBuild& b, RawSection section, const PsseLine& first);

}  // namespace kirvo

#endif  // KIRVO_PSSE_RAW_BUILD_H_
