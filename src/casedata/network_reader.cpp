/*
 * Reads the network part of the case, one record per call, and returns each record only after its
 * checks have passed. All calls advance the same case_file unit, so they must be made in the order
 * of the sections. A refusal takes its line number from that unit's count of records read, so it
 * has to be raised before the next read. The titles and the sizes are also written to the report;
 * the bus, line, transformer and generator readers write nothing there.
 */
#include "casedata/network_reader.h"

#include <string>

#include "casedata/case_layout.h"
#include "casedata/field_checks.h"
#include "casedata/refusal_text.h"
#include "recordio/record_format.h"

namespace kirvo {

namespace {

// The line just read, for the refusal of its record.
long LineJustRead(const StudyUnits& units) { return units.case_file->records_read(); }

// Refuses the case at the record placed by place (see RecordPlace).
[[noreturn]] void RefuseAt(const StudyUnits& units, std::string place, std::string_view what) {
  place += ": ";
  place.append(what);
  RefuseCase(units, place);
}

// The line number is fetched at the moment of refusal, so it is right only while the faulty record
// is still the last one read.
[[noreturn]] void RefuseRecord(const StudyUnits& units, std::string_view record, int position,
                               std::string_view what) {
  RefuseAt(units, RecordPlace(record, position, LineJustRead(units)), what);
}

// Gives the value part of a refusal: V and 0 make "V = 0.0000", which RefuseAt puts after the
// place and a colon.
std::string Assignment(std::string_view field, double value) {
  std::string text(field);
  text += " = ";
  text += RefusalValue(value);
  return text;
}

// The counts against the capacities of the case record; "" when they fit.
std::string SizesFault(const SystemSizes& data) {
  auto count = [](std::string_view field, long value, std::string_view complaint) {
    std::string text(field);
    text += " = ";
    text += std::to_string(value);
    text += ' ';
    text.append(complaint);
    return text;
  };
  // Only the first fault found is reported. The negative counts are refused before the sums are
  // formed, since one could otherwise hide an excess in the other: NL = -50 with NTR = 240 adds up
  // to 190, under the 200 links allowed.
  if (data.nb < 1) return count("NB", data.nb, "(SE REQUIERE AL MENOS UNA BARRA)");
  if (data.ng < 1) return count("NG", data.ng, "(SE REQUIERE AL MENOS UN GENERADOR)");
  if (data.nl < 0) return count("NL", data.nl, "(NEGATIVO)");
  if (data.ntr < 0) return count("NTR", data.ntr, "(NEGATIVO)");
  // The maxima 19, 99 and 200 in these messages are literals and must be changed together with
  // kCaseFileLimits.
  if (data.ng > kCaseFileLimits.generators) return count("NG", data.ng, "SUPERA EL MAXIMO DE 19");
  // Machines' internal nodes and buses share one capacity: 19 generators leave room for 80 buses,
  // and an 81st makes 100 nodes and is refused.
  const long nodes = static_cast<long>(data.ng) + data.nb;
  if (nodes > kCaseFileLimits.nodes) return count("NG + NB", nodes, "SUPERA EL MAXIMO DE 99 NUDOS");
  const long links = static_cast<long>(data.nl) + data.ntr;
  if (links > kCaseFileLimits.links) return count("NL + NTR", links, "SUPERA EL MAXIMO DE 200 ENLACES");
  return {};
}

}  // namespace

CaseTitles ReadTitles(const StudyUnits& units) {
  WriteRecord(*units.report, "(/3X,'TITULOS:'/)");
  CaseTitles titles;
  for (LineBuffer& title_line : titles.lines) {
    ReadRecord(*units.case_file, LayoutOf(CaseSection::kTitles).format, {title_line});
    WriteRecord(*units.report, "(7X,A75)", {title_line});
  }
  // The third line is returned but not echoed; it has to be consumed here so that the sizes record
  // is the next one read.
  titles.free_line = ReadFreeLine(units);
  return titles;
}

SystemSizes ReadSizesRecord(const StudyUnits& units) {
  SystemSizes data;
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kSizes).format,
             {data.nb, data.nl, data.ntr, data.ng, data.written_f});
  const std::string place = RecordPlace(kSizesRecord, LineJustRead(units));
  // written_f keeps what the case says, while f goes on to take the default, so a caller can still
  // tell a blank F from a written 50.
  data.f = data.written_f;
  RefuseNonFiniteFields(units, place, {{"F", data.f}});
  // The default replaces only zero, which a blank field also gives; a negative F stays as it is
  // and is refused by the next check.
  if (data.f == 0.0) data.f = 50.0;
  RefuseNonPositiveFrequency(units, place, data.f);
  // The counts are checked after the frequency, so a record with both faults is refused for its
  // frequency.
  const std::string fault = SizesFault(data);
  if (!fault.empty()) RefuseAt(units, RecordPlace(kSizesRecord, LineJustRead(units)), fault);
  // The table is written once the whole record has passed, and shows the frequency in use: a blank
  // F appears as 50.0.
  WriteRecord(*units.report,
              "( /// 3X,'INFORMACION GENERAL DEL SISTEMA DE POTENCIA A MODELAR:',//"
              " 7X,'Cantidad de Barras ',30('.'),i5,/ 7X,'Cantidad de Lineas ',30('.'),i5,/"
              " 7X,'Cantidad de Transformadores ',21('.'),i5,/"
              " 7X,'Cantidad de Generadores ',25('.'),i5,/"
              " 7X,'Frecuencia Sincronica del Sistema ',15('.'),f5.1/)",
              {data.nb, data.nl, data.ntr, data.ng, data.f});
  return data;
}

LineBuffer ReadFreeLine(const StudyUnits& units) {
  LineBuffer line;
  // Free lines of other sections read through here also use this layout entry, so its format must
  // suit them all.
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kFreeBeforeSizes).format, {line});
  return line;
}

BusRecord ReadBusRecord(const StudyUnits& units, int i) {
  BusRecord bus;
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kBuses).format,
             {bus.name, bus.v, bus.th, bus.pg, bus.qg, bus.pl, bus.ql});
  RefuseNonFiniteFields(units, RecordPlace(kBusRecord, i, LineJustRead(units)),
                        {{"V", bus.v}, {"TH", bus.th}, {"PG", bus.pg}, {"QG", bus.qg},
                         {"PL", bus.pl}, {"QL", bus.ql}});
  if (bus.v == 0.0) RefuseRecord(units, kBusRecord, i, Assignment("V", bus.v));
  return bus;
}

LineRecord ReadLineRecord(const StudyUnits& units, int k) {
  LineRecord line;
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kLines).format,
             {line.from_name, line.to_name, line.r, line.x, line.g, line.b});
  RefuseNonFiniteFields(units, RecordPlace(kLineRecord, k, LineJustRead(units)),
                        {{"R", line.r}, {"X", line.x}, {"G", line.g}, {"B", line.b}});
  // The test is made after rounding to single precision, because a value such as 1.E-60 is not
  // zero as a double but becomes zero as a float. Either of the two may be zero as long as the
  // other is not.
  if (static_cast<float>(line.r) == 0.0f && static_cast<float>(line.x) == 0.0f) {
    RefuseRecord(units, kLineRecord, k, Assignment("R", line.r) + " Y " + Assignment("X", line.x));
  }
  return line;
}

TransformerRecord ReadTransformerRecord(const StudyUnits& units, int k) {
  TransformerRecord transformer;
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kTransformers).format,
             {transformer.from_name, transformer.to_name, transformer.r, transformer.x,
              transformer.n1, transformer.n2, transformer.phi});
  RefuseNonFiniteFields(units, RecordPlace(kTransformerRecord, k, LineJustRead(units)),
                        {{"R", transformer.r}, {"X", transformer.x}, {"N1", transformer.n1},
                         {"N2", transformer.n2}, {"PHI", transformer.phi}});
  // Unlike a line, a transformer is refused for a zero X even when its R is not zero.
  if (static_cast<float>(transformer.x) == 0.0f) {
    RefuseRecord(units, kTransformerRecord, k, Assignment("X", transformer.x));
  }
  return transformer;
}

GeneratorRecord ReadGeneratorRecord(const StudyUnits& units, int k) {
  GeneratorRecord generator;
  ReadRecord(*units.case_file, LayoutOf(CaseSection::kGenerators).format,
             {generator.name, generator.bus_name, generator.xd, generator.h, generator.d});
  RefuseNonFiniteFields(units, RecordPlace(kGeneratorRecord, k, LineJustRead(units)),
                        {{"XD'", generator.xd}, {"H", generator.h}, {"D", generator.d}});
  // A tiny negative value such as -1.E-60 rounds to a single-precision zero and is refused here,
  // not as a negative reactance below.
  if (static_cast<float>(generator.xd) == 0.0f) {
    RefuseRecord(units, kGeneratorRecord, k, Assignment("XD'", generator.xd));
  }
  // A negative reactance or inertia integrates to nonsense rather than failing.
  if (static_cast<float>(generator.xd) < 0.0f) {
    RefuseRecord(units, kGeneratorRecord, k,
                 "REACTANCIA TRANSITORIA NEGATIVA (XD = " + RefusalValue(generator.xd) + ")");
  }
  // H is judged alone here, since the frequency is not known to this function;
  // RefuseDegenerateInertia tests the two together and must be called before another record is
  // read.
  if (generator.h == 0.0) RefuseRecord(units, kGeneratorRecord, k, Assignment("H", generator.h));
  if (generator.h < 0.0) {
    RefuseRecord(units, kGeneratorRecord, k,
                 "CONSTANTE DE INERCIA NEGATIVA (H = " + RefusalValue(generator.h) + ")");
  }
  return generator;
}

// Forwards to the overload of field_checks.h that takes the place as text, adding the generator's
// number and the current line.
void RefuseDegenerateInertia(const StudyUnits& units, int k, double h, double f) {
  RefuseDegenerateInertia(units, RecordPlace(kGeneratorRecord, k, LineJustRead(units)), h, f);
}

void RefuseUnknownBus(const StudyUnits& units, std::string_view record, int position,
                      std::string_view bus_name) {
  RefuseRecord(units, record, position, "LA BARRA " + QuotedName(bus_name) + " NO EXISTE");
}

}  // namespace kirvo
