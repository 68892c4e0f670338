/*
 * Builds a CaseDescription in one forward pass over the case file: each helper takes its section's
 * records from the same units, checks them and appends them. The order of calls is therefore the
 * order of the file. Bus and machine names gathered on the way are what later records are checked
 * against, so buses must be read before anything that refers to them.
 */
#include "casedata/case_reader.h"

#include <vector>

#include "casedata/event_records.h"
#include "casedata/network_reader.h"

namespace kirvo {
namespace {

// Drops the padding at the end but keeps leading blanks, so "B1      " becomes "B1" and a blank
// field an empty string.
std::string Text(std::string_view field) { return std::string(field.substr(0, TrimmedLength(field))); }

// Whether a name is among those read so far, compared as the study
// compares its node names (blank-padded, case and leading blanks count).
bool Holds(const std::vector<Name>& names, const Name& name) {
  for (const Name& n : names) {
    if (n == name) return true;
  }
  return false;
}

void RequireBus(const StudyUnits& units, const std::vector<Name>& buses,
                std::string_view record, int position, const Name& name) {
  if (!Holds(buses, name)) RefuseUnknownBus(units, record, position, name.view());
}

// The names in their padded form, kept beside the trimmed strings of the description because Holds
// compares Names.
struct NetworkNames {
  std::vector<Name> buses;
  std::vector<Name> machines;
};

void ReadBuses(const StudyUnits& units, std::int32_t count, CaseDescription& c,
               NetworkNames& names) {
  for (int i = 1; i <= count; ++i) {
    const BusRecord r = ReadBusRecord(units, i);
    names.buses.push_back(r.name);
    c.buses.push_back({Text(r.name.view()), r.v, r.th, r.pg, r.qg, r.pl, r.ql});
  }
}

void ReadLines(const StudyUnits& units, std::int32_t count, CaseDescription& c,
               const NetworkNames& names) {
  for (int k = 1; k <= count; ++k) {
    const LineRecord r = ReadLineRecord(units, k);
    // The from end is checked first, so when both ends are unknown the refusal names that one.
    RequireBus(units, names.buses, kLineRecord, k, r.from_name);
    RequireBus(units, names.buses, kLineRecord, k, r.to_name);
    c.lines.push_back({Text(r.from_name.view()), Text(r.to_name.view()), r.r, r.x, r.g, r.b});
  }
}

void ReadTransformers(const StudyUnits& units, std::int32_t count, CaseDescription& c,
                      const NetworkNames& names) {
  for (int k = 1; k <= count; ++k) {
    const TransformerRecord r = ReadTransformerRecord(units, k);
    RequireBus(units, names.buses, kTransformerRecord, k, r.from_name);
    RequireBus(units, names.buses, kTransformerRecord, k, r.to_name);
    c.transformers.push_back(
        {Text(r.from_name.view()), Text(r.to_name.view()), r.r, r.x, r.n1, r.n2, r.phi});
  }
}

void ReadMachines(const StudyUnits& units, std::int32_t count, double f, CaseDescription& c,
                  NetworkNames& names) {
  for (int k = 1; k <= count; ++k) {
    const GeneratorRecord r = ReadGeneratorRecord(units, k);
    // Inertia is checked before the bus, which decides the refusal shown when a record fails both.
    RefuseDegenerateInertia(units, k, r.h, f);
    RequireBus(units, names.buses, kGeneratorRecord, k, r.bus_name);
    names.machines.push_back(r.name);
    c.machines.push_back({Text(r.name.view()), Text(r.bus_name.view()), r.xd, r.h, r.d});
  }
}

CaseEvent AsEvent(const EventRecordFields& r) {
  return {r.tinicio, r.paso, r.nimpre, r.nvuelco, Text(r.evento.view()),
          Text(r.barra1.view()), Text(r.barra2.view()), r.rfalla, r.xfalla};
}

}  // namespace

CaseDescription ReadCaseDescription(const StudyUnits& units) {
  CaseDescription c;
  const CaseTitles titles = ReadTitles(units);
  for (std::size_t i = 0; i < titles.lines.size(); ++i) c.titles[i] = Text(titles.lines[i].view());
  // ReadTitles has already consumed the free line after the titles, so no ReadFreeLine call
  // belongs here.
  c.heading(CaseHeading::kSizes) = Text(titles.free_line.view());
  const SystemSizes sizes = ReadSizesRecord(units);
  c.frequency = sizes.written_f;
  c.heading(CaseHeading::kBuses) = Text(ReadFreeLine(units).view());
  NetworkNames names;
  ReadBuses(units, sizes.nb, c, names);
  c.heading(CaseHeading::kLines) = Text(ReadFreeLine(units).view());
  ReadLines(units, sizes.nl, c, names);
  c.heading(CaseHeading::kTransformers) = Text(ReadFreeLine(units).view());
  ReadTransformers(units, sizes.ntr, c, names);
  c.heading(CaseHeading::kMachines) = Text(ReadFreeLine(units).view());
  // The inertia check gets sizes.f, not the frequency as written that the description keeps, which
  // may be 0.
  ReadMachines(units, sizes.ng, sizes.f, c, names);

  LineBuffer heading;
  // An event may name a machine or a bus, so both lists must be complete by now.
  auto is_node = [&names](const Name& name) {
    return Holds(names.machines, name) || Holds(names.buses, name);
  };
  // The closing record comes back as the return value, not through the callback; appending it
  // afterwards keeps it last in c.events.
  const EventRecordFields closing = ReadEventRecords(
      units, is_node, [&c](int, const EventRecordFields& r) { c.events.push_back(AsEvent(r)); },
      &heading);
  c.events.push_back(AsEvent(closing));
  c.heading(CaseHeading::kEvents) = Text(heading.view());
  return c;
}

CaseDescription ReadCaseFromText(std::string text, std::string unit) {
  // The units belong to trial, which must live until the read ends; the result holds its own
  // strings and can outlast it.
  TrialUnits trial(std::move(unit), std::move(text));
  return ReadCaseDescription(trial.units);
}

}  // namespace kirvo
