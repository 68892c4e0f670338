// The fixed-length texts of the case file and of the file names formed from
// the case name, and the largest counts a case file holds.
//
// Names of buses, lines' ends, machines and nodes are eight columns, event
// words fifteen, heading lines at most eighty; the seven file names of a
// run are printed in 34 or 36 columns.  A case file holds at most 19
// machines, 99 nodes (machines plus buses) and 200 lines and transformers,
// the counts that every run-time format of its report writes with two
// digits, and at most ten event records, the closing one included.  The
// exact engine's record (casedata/case_data.h) is sized by these limits; a
// front end that writes or makes case files (the importer, the
// contingencies of a screening) keeps to them.
#ifndef KIRVO_CASEDATA_CASE_FIELDS_H_
#define KIRVO_CASEDATA_CASE_FIELDS_H_

#include <array>

#include "recordio/fixed_text.h"

namespace kirvo {

using Name = FixedText<8>;
using EventWord = FixedText<15>;
using FileName34 = FixedText<34>;
using FileName36 = FixedText<36>;
using LineBuffer = FixedText<80>;  // a title, free or heading line of the case file

struct CaseFileLimits {
  int generators;
  int nodes;
  int links;
  int event_records;  // the closing record included
};
inline constexpr CaseFileLimits kCaseFileLimits{19, 99, 200, 10};

// The seven names formed from the case name, padded to their print widths.
struct FileNames {
  FileName34 case_file;  // NAME.EST
  FileName34 report;     // NAME.SAL
  std::array<FileName36, 5> results;  // _d, _w, _a, _E, _P, in opening order
};

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_FIELDS_H_
