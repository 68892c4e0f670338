/*
 * Drives the reading of the network part of a case: titles, sizes, buses, lines, transformers and
 * generators, in that order. Each record goes straight from the reader to the code that stores,
 * prints or stamps it, so no list of records is kept. The order matters: the sizes set the loop
 * limits and the node numbering, and the bus loop fills the names by which the later records find
 * their nodes.
 */
#include "network/network_sections.h"

#include "casedata/network_reader.h"
#include "network/admittance_matrix.h"
#include "network/generator_voltage.h"
#include "network/load_conversion.h"

namespace kirvo {

namespace {

// Looks up the node of a bus named in a record. FindBusNode gives 0 when the name is not found;
// the record kind and its position are passed along only so that the refusal can say where the
// name was used.
int FindRecordBus(const CaseData& data, const StudyUnits& units, std::string_view record,
                  int position, const Name& name) {
  const int node = FindBusNode(data, name.view());
  if (node == 0) RefuseUnknownBus(units, record, position, name.view());
  return node;
}

// Line 4 into the case record's sizes, then line 5.
void ReadSystemSizes(CaseData& data, const StudyUnits& units) {
  // The sizes must be in data before any bus is processed, because ng shifts the bus nodes and nb,
  // nl, ntr and ng bound the loops that follow.
  const SystemSizes sizes = ReadSizesRecord(units);
  data.nb = sizes.nb;
  data.nl = sizes.nl;
  data.ntr = sizes.ntr;
  data.ng = sizes.ng;
  data.f = sizes.f;
  ReadFreeLine(units);
}

}  // namespace

void ReadNetworkSections(CaseData& data, const StudyUnits& units) {
  RecordUnit& report = *units.report;
  ReadTitles(units);
  ReadSystemSizes(data, units);

  WriteBusTableHeading(report);
  for (int i = 1; i <= data.nb; ++i) {
    const BusRecord bus = ReadBusRecord(units, i);
    // Buses are numbered after the generators' internal nodes: with ng = 3, bus 1 becomes node 4.
    // The Kron reduction relies on this, since it keeps the leading nodes 1 .. ng.
    ProcessBusRecord(data, report, data.ng + i, bus);
  }
  WriteBusTableClosing(report);

  ReadFreeLine(units);
  for (int k = 1; k <= data.nl; ++k) {
    const LineRecord line = ReadLineRecord(units, k);
    // The sending end is looked up first, so if both names are unknown the refusal names that one.
    const int f = FindRecordBus(data, units, kLineRecord, k, line.from_name);
    const int t = FindRecordBus(data, units, kLineRecord, k, line.to_name);
    StampLine(data, k, f, t, line.r, line.x, line.g, line.b);
  }

  ReadFreeLine(units);
  for (int k = 1; k <= data.ntr; ++k) {
    const TransformerRecord transformer = ReadTransformerRecord(units, k);
    const int f = FindRecordBus(data, units, kTransformerRecord, k, transformer.from_name);
    const int t = FindRecordBus(data, units, kTransformerRecord, k, transformer.to_name);
    // Transformers share the link numbering with the lines and follow them: with nl = 6,
    // transformer 1 is link 7. Passing k alone would give it the number of a line.
    StampTransformer(data, data.nl + k, f, t, transformer.r, transformer.x, transformer.n1,
                     transformer.n2, transformer.phi);
  }

  WriteGeneratorTableHeading(report);
  ReadFreeLine(units);
  for (int k = 1; k <= data.ng; ++k) {
    const GeneratorRecord generator = ReadGeneratorRecord(units, k);
    // The inertia is checked before the bus lookup and before anything of this machine is
    // processed, so it is the first of the two problems to be reported.
    RefuseDegenerateInertia(units, k, generator.h, data.f);
    const int b = FindRecordBus(data, units, kGeneratorRecord, k, generator.bus_name);
    // Here k is both the position of the record and the number of the machine's internal node,
    // while b is the node of its bus.
    ProcessGeneratorRecord(data, report, k, b, generator);
  }
  WriteGeneratorTableClosing(report);
}

}  // namespace kirvo
