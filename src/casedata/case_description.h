// CaseDescription: a study case as plain typed values, of any size.
//
// It holds what a case file holds, record by record and in file order: the
// two titles and the free heading lines, the system frequency, the buses
// (name, prefault |V| and angle, PG, QG, PL, QL), the lines (R, X and the
// total shunt G, B), the transformers (R, X, N1, N2, PHI), the machines
// (name, bus, Xd', H, D) and the event records, the closing one last.
// Values are doubles exactly as written: a blank field is 0, a frequency
// of 0 stays 0 (the study reads it as 50 Hz), NIMPRE and NVUELCO of 0 stay 0
// (the schedule defaults them).  What the exact engine rounds to single
// precision it still rounds itself, where it always has.
//
// Every front end that reads, edits or writes a case goes through this
// value: the case-file reader and writer (casedata/case_reader.h,
// casedata/case_writer.h), the importer, the clearing-time trials and the
// contingencies of a screening, the plot's event marks.  The description
// carries no limits of its own; the case file and the exact engine have
// theirs (casedata/case_layout.h).
#ifndef KIRVO_CASEDATA_CASE_DESCRIPTION_H_
#define KIRVO_CASEDATA_CASE_DESCRIPTION_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kirvo {

struct CaseBus {
  std::string name{};
  double v = 0.0;   // prefault voltage magnitude, per unit
  double th = 0.0;  // prefault voltage angle, degrees
  double pg = 0.0;
  double qg = 0.0;
  double pl = 0.0;
  double ql = 0.0;
};

struct CaseLine {
  std::string from{};
  std::string to{};
  double r = 0.0;
  double x = 0.0;
  double g = 0.0;  // total shunt conductance, half at each end
  double b = 0.0;  // total shunt susceptance, half at each end
};

struct CaseTransformer {
  std::string from{};  // impedance side
  std::string to{};    // ratio side
  double r = 0.0;
  double x = 0.0;
  double n1 = 0.0;
  double n2 = 0.0;
  double phi = 0.0;  // degrees
};

struct CaseMachine {
  std::string name{};
  std::string bus{};
  double xd = 0.0;  // Xd', per unit
  double h = 0.0;   // inertia constant, seconds
  double d = 0.0;   // damping
};

// One event record: the period it starts (or, for the closing record, the
// end of the last period).
struct CaseEvent {
  double start = 0.0;  // TINICIO, seconds
  double step = 0.0;   // PASO, seconds
  std::int32_t report_interval = 0;  // NIMPRE: a report row every so many steps
  std::int32_t file_interval = 0;    // NVUELCO: a result-file row every so many steps
  std::string word{};  // EVENTO: a code (F3) or its long word (FALLA TRIFASICA)
  std::string bus1{};  // BARRA1
  std::string bus2{};  // BARRA2
  double fault_r = 0.0;  // RFALLA
  double fault_x = 0.0;  // XFALLA
};

// The heading lines of a case file, which its reader skips: the one before
// the system sizes, before the buses, the lines, the transformers, the
// machines, and the event section's heading.  A writer puts the usual
// column headings where a description leaves one empty.
enum class CaseHeading { kSizes, kBuses, kLines, kTransformers, kMachines, kEvents };
inline constexpr int kCaseHeadings = 6;

struct CaseDescription {
  std::array<std::string, 2> titles;
  std::array<std::string, kCaseHeadings> headings;
  double frequency = 0.0;  // F as written, Hz; 0 reads as 50 Hz
  std::vector<CaseBus> buses;
  std::vector<CaseLine> lines;
  std::vector<CaseTransformer> transformers;
  std::vector<CaseMachine> machines;
  std::vector<CaseEvent> events;  // the closing record (FS) last

  std::string& heading(CaseHeading which) { return headings[static_cast<int>(which)]; }
  const std::string& heading(CaseHeading which) const {
    return headings[static_cast<int>(which)];
  }
  // The frequency the study uses: 50 Hz where the case writes 0.
  double system_frequency() const { return frequency == 0.0 ? 50.0 : frequency; }
};

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_DESCRIPTION_H_
