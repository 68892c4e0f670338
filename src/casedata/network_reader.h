// The network sections of the case file (NAME.EST), from its first line
// through the last generator record, read strictly forward, one line per
// read, each with the format of its section (casedata/case_layout.h):
//
//   line 1, 2   titles                   (A75)        echoed
//   line 3      free line                (A75)
//   line 4      NB NL NTR NG F           (4I8,F8.2)   F = 0 means 50.0 Hz
//   line 5      free line                (A75)
//   NB          bus records              (A8,6F8.2)   name V TH PG QG PL QL
//   1           free line                (A75)        (also when NL = 0)
//   NL          line records             (2A8,4F8.4)  from to R X G B
//   1           free line                (A75)        (also when NTR = 0)
//   NTR         transformer records      (2A8,5F8.4)  from to R X N1 N2 PHI
//   1           free line                (A75)
//   NG          generator records        (2A8,3F8.2)  name bus Xd' H D
//
// after which the event section follows.  Blank numeric fields read as 0,
// reals without a point take the format's implied decimals.
//
// Each read function below checks its record right after reading it and
// refuses the case (RefuseCase) before anything of the record is written or
// stamped: counts outside the capacities, a bus voltage of 0, a line whose
// single-precision R and X are both 0, a transformer whose single-precision
// X is 0, a generator whose single-precision Xd' is 0 or whose H is 0, a
// real field that is not finite, a frequency that is not positive after its
// default.  The refusal names the record, its line in the case file and the
// value.
//
// ReadNetworkSections (network/network_sections.h), which processes every
// record as it is read (bus table, stamps, generator table), belongs to the
// prefault network solution and lives with it.
#ifndef KIRVO_CASEDATA_NETWORK_READER_H_
#define KIRVO_CASEDATA_NETWORK_READER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "casedata/case_fields.h"
#include "units/study_units.h"

namespace kirvo {

// How each record is named in a refusal.
inline constexpr std::string_view kSizesRecord = "DIMENSIONES DEL SISTEMA";
inline constexpr std::string_view kBusRecord = "BARRA";
inline constexpr std::string_view kLineRecord = "LINEA DE TRANSMISION";
inline constexpr std::string_view kTransformerRecord = "TRANSFORMADOR";
inline constexpr std::string_view kGeneratorRecord = "GENERADOR";

struct BusRecord {
  Name name;
  double v = 0.0;   // prefault voltage magnitude, per unit
  double th = 0.0;  // prefault voltage angle, degrees
  double pg = 0.0;
  double qg = 0.0;
  double pl = 0.0;
  double ql = 0.0;
};

struct LineRecord {
  Name from_name;
  Name to_name;
  double r = 0.0;
  double x = 0.0;
  double g = 0.0;  // total shunt conductance, half at each end
  double b = 0.0;  // total shunt susceptance, half at each end
};

struct TransformerRecord {
  Name from_name;  // impedance side
  Name to_name;    // ratio side
  double r = 0.0;
  double x = 0.0;
  double n1 = 0.0;
  double n2 = 0.0;
  double phi = 0.0;  // degrees
};

struct GeneratorRecord {
  Name name;
  Name bus_name;
  double xd = 0.0;  // Xd', per unit
  double h = 0.0;   // seconds
  double d = 0.0;
};

// The two title lines of the case and the free line after them, as the
// (A75) edit reads them.
struct CaseTitles {
  std::array<LineBuffer, 2> lines;
  LineBuffer free_line;
};

// The TITULOS echo, lines 1 and 2 echoed, line 3 read; returns the three.
CaseTitles ReadTitles(const StudyUnits& units);

// The sizes record: the counts as written and the frequency after its
// default (F = 0 means 50 Hz).
struct SystemSizes {
  std::int32_t nb = 0;
  std::int32_t nl = 0;
  std::int32_t ntr = 0;
  std::int32_t ng = 0;
  double written_f = 0.0;  // F as the case writes it
  double f = 0.0;          // the frequency of the study
};

// Line 4 (frequency default, capacity check), the system-information table;
// does not read the free line after it.
SystemSizes ReadSizesRecord(const StudyUnits& units);

// Reads one free line of the case file; returns its text as (A75) reads it.
LineBuffer ReadFreeLine(const StudyUnits& units);

// Record i, k of its section (1-based), checked as above.
BusRecord ReadBusRecord(const StudyUnits& units, int i);
LineRecord ReadLineRecord(const StudyUnits& units, int k);
TransformerRecord ReadTransformerRecord(const StudyUnits& units, int k);
GeneratorRecord ReadGeneratorRecord(const StudyUnits& units, int k);

// Refuses the case when generator k's H gives, with the frequency f, an
// inertia coefficient that is not a positive normal number
// (casedata/field_checks.h); generator k is the record just read.
void RefuseDegenerateInertia(const StudyUnits& units, int k, double h, double f);

// Refuses the case because the record `position` of section `record`, just
// read, names a bus that does not exist.
[[noreturn]] void RefuseUnknownBus(const StudyUnits& units, std::string_view record, int position,
                                   std::string_view bus_name);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_NETWORK_READER_H_
