// The devices of a RAW case that the sparse engine does not model: each
// record is read whole (its lines counted from its own fields) and its
// status looked at.  In service: refused, or with ignore_unsupported left
// out and listed.
//   two-terminal DC (3 lines): 'NAME' (version 23: I), MDC, ...   MDC 0: blocked
//   VSC DC (3 lines):          'NAME', MDC, ...                   MDC 0: out
//   multi-terminal DC:         'NAME' (23: I), NCONV, NDCBS, NDCLN, MDC, ...
//                              then NCONV + NDCBS + NDCLN lines   MDC 0: blocked
//   FACTS (1 line):            'NAME' (23: N), I, J, MODE, ...    MODE 0: out
//   GNE:                       'NAME', 'MODEL', NTERM, BUS1 .. BUSNTERM, NREAL,
//                              NINTG, NCHAR, STATUS, ...; then NREAL reals,
//                              NINTG integers, NCHAR strings, each group
//                              from a new line                    STATUS 0: out
//   induction machine (1 line): I, ID, STAT, ...                  STAT 0: out
#include <string>

#include "psse/raw_build.h"

namespace kirvo {

namespace {

constexpr long kMaxDeviceLines = 100000;

const char* KindOf(RawSection section) {
  switch (section) {
    case RawSection::kTwoTerminalDc: return "linea CC de dos terminales";
    case RawSection::kVscDc: return "linea CC VSC";
    case RawSection::kMultiTerminalDc: return "red CC multiterminal";
    case RawSection::kFacts: return "dispositivo FACTS";
    case RawSection::kGne: return "dispositivo GNE";
    default: return "maquina de induccion";
  }
}

long CountField(RawBuild& b, const PsseLine& l, std::size_t index, const char* name) {
  const long count = IntegerField(b.text, l, index, name, 0);
  if (count < 0 || count > kMaxDeviceLines) {
    RefuseRecord(b, l.number, std::string(name) + " " + std::to_string(count) + " fuera de rango");
  }
  return count;
}

void SkipLines(RawBuild& b, long count, const char* record) {
  for (long k = 0; k < count; ++k) ReadRecordLine(b, record);
}

// Values of a group of count fields from a new line, across as many lines.
void SkipValues(RawBuild& b, long count, const char* record) {
  for (long read = 0; read < count;) read += static_cast<long>(ReadRecordLine(b, record).fields.size());
}

// The GNE record's status, its later lines read.
bool GneInService(RawBuild& b, const PsseLine& first) {
  const long terminals = IntegerField(b.text, first, 2, "NTERM", 1);
  if (terminals < 0 || terminals > 100) {
    RefuseRecord(b, first.number, "dispositivo GNE: NTERM " + std::to_string(terminals) + " fuera de rango");
  }
  const std::size_t at = 3 + static_cast<std::size_t>(terminals);
  const long counts[3] = {CountField(b, first, at, "NREAL"), CountField(b, first, at + 1, "NINTG"),
                          CountField(b, first, at + 2, "NCHAR")};
  for (const long count : counts) {
    if (count > 0) SkipValues(b, count, KindOf(RawSection::kGne));
  }
  return IntegerField(b.text, first, at + 3, "STATUS", 1) != 0;
}

bool InService(RawBuild& b, RawSection section, const PsseLine& first) {
  const char* kind = KindOf(section);
  switch (section) {
    case RawSection::kTwoTerminalDc:
    case RawSection::kVscDc:
      SkipLines(b, 2, kind);
      return IntegerField(b.text, first, 1, "MDC", 0) != 0;
    case RawSection::kMultiTerminalDc: {
      const long lines = CountField(b, first, 1, "NCONV") + CountField(b, first, 2, "NDCBS") +
                         CountField(b, first, 3, "NDCLN");
      SkipLines(b, lines, kind);
      return IntegerField(b.text, first, 4, "MDC", 0) != 0;
    }
    case RawSection::kFacts: return IntegerField(b.text, first, 3, "MODE", 1) != 0;
    case RawSection::kGne: return GneInService(b, first);
    default: return IntegerField(b.text, first, 2, "STAT", 1) != 0;
  }
}

}  // namespace

void ReadUnsupportedDevice(RawBuild& b, RawSection section, const PsseLine& first) {
  if (!InService(b, section, first)) return;
  // A name as the file quotes it; an induction machine by bus and ID.
  std::string label = "'" + TextField(first, 0) + "'";
  if (section == RawSection::kInductionMachine) {
    label = TextField(first, 0) + " '" + TextField(first, 1, "1") + "'";
  } else if (!first.fields.empty() && !first.fields[0].quoted) {
    label = TextField(first, 0);
  }
  if (!b.options.ignore_unsupported) {
    RefuseRecord(b, first.number, std::string(KindOf(section)) + " " + label +
                                      " en servicio: no se modela (--ignore-unsupported lo deja "
                                      "fuera del caso)");
  }
  b.out.ignored.push_back(RawIgnoredDevice{.kind = KindOf(section), .label = label,
                                           .line = first.number});
}

}  // namespace kirvo
