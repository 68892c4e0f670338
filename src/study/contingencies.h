// The contingencies of a screening and the case file of each.
//
// A contingency is a three-phase fault at a bus, cleared by the fault's
// extinction followed, at the same instant, by the opening of the links it
// names (none: the fault cleared without opening anything).  Its case is
// the user's case with other events:
//
//   CN  at the case's first event time       normal configuration
//   F3  at the fault time, at the bus        solid (RFALLA and XFALLA blank)
//   EF  at the fault time                    moved by the search
//   AE  at the fault time, one per link      moved with the extinction
//   FS  at the end time
//
// all with the screening's step, so the clearing-time search moves the
// extinction and the openings together (a zero-length period between them
// integrates nothing).  At most six links per contingency: ten event records.
//
// The automatic list: for each bus (in the order of the bus records, or as
// given), one contingency per link at the bus (lines then transformers, in
// their record order; parallel links between the same two buses are one
// contingency, as an opening event always takes the last of them), then
// the fault cleared without opening.  An opening that splits the network
// (a bus or a machine no longer connected to the rest) is kept and marked.
#ifndef KIRVO_STUDY_CONTINGENCIES_H_
#define KIRVO_STUDY_CONTINGENCIES_H_

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "casedata/case_description.h"
#include "casedata/case_fields.h"
#include "casedata/network_outline.h"

namespace kirvo {

// CN, F3, EF and FS take four of the case file's event records.
inline constexpr int kMaxOpenedLinks = kCaseFileLimits.event_records - 4;

// What a screening needs of a case, from a run of it as written: the
// network's outline and the case itself.
struct CaseOutline : NetworkOutline {
  CaseDescription description;  // the case as written
};

struct Contingency {
  Name fault_bus;
  std::vector<std::pair<Name, Name>> opened;  // (from, to) as in the link records
  bool isolates = false;                      // the openings split the network
};

// "FROM-TO" by trimmed bus names.
std::string LinkLabel(const std::pair<Name, Name>& link);
std::string OpenedLabel(const Contingency& c);  // links joined by "; ", or "-"

// True when the openings leave a node of the network unconnected to the rest.
bool SplitsNetwork(const CaseOutline& outline, const std::vector<std::pair<Name, Name>>& opened);

struct ContingencyChoice {
  std::vector<Name> buses;  // empty: every bus
  bool no_open = true;      // include the fault cleared without opening
};

// Throws UsageError naming a bus of the choice (of the command line) that
// the case does not have.
std::vector<Contingency> ListContingencies(const CaseOutline& outline,
                                           const ContingencyChoice& choice);

// The contingencies of a list file: one per line, the fault bus then the
// links to open, each FROM-TO, separated by blanks; blank lines and lines
// starting with '#' are skipped.  A line naming a bus or a link the case
// does not have is an input failure (IoFailure) at that line of the file,
// showing at most 80 bytes of the word.
std::vector<Contingency> ReadContingencyList(const CaseOutline& outline, const std::string& text,
                                             const std::string& file_name);

// The bounds of a list file as it is read (recordio/whole_file.h): its
// size, and the length of a line (that of a case file's record).
inline constexpr std::size_t kMaxContingencyListBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxContingencyListLine = std::size_t{1} << 20;

struct ScreenTimes {
  double start = 0.0;       // the first event's time
  double fault_time = 0.0;
  double step = 0.0;
  double end = 0.0;
};

// The case of one contingency: the event times as the case file holds them
// (four decimals).
CaseDescription ContingencyCase(const CaseOutline& outline, const Contingency& c,
                            const ScreenTimes& times);

}  // namespace kirvo

#endif  // KIRVO_STUDY_CONTINGENCIES_H_
