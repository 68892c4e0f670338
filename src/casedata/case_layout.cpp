/*
 * Turns a case's sizes into record counts per section and, from those, into line numbers in the
 * file.
 */
#include "casedata/case_layout.h"

namespace kirvo {

std::int32_t RecordCount(CaseSection section, const CaseCounts& counts) {
  switch (section) {
    case CaseSection::kTitles: return 2;
    case CaseSection::kBuses: return counts.nb;
    case CaseSection::kLines: return counts.nl;
    case CaseSection::kTransformers: return counts.ntr;
    case CaseSection::kGenerators: return counts.ng;
    case CaseSection::kEvents: return kCaseFileLimits.event_records;
    default: return 1;
  }
}

// Adds up the sections ahead in file order: with nb = 3, line record 1 follows 2+1+1+1+3+1 = 9
// lines, giving 10.
long LineOf(CaseSection section, int index, const CaseCounts& counts) {
  long line = 0;
  for (const SectionLayout& layout : kCaseSections) {
    if (layout.section == section) break;
    line += RecordCount(layout.section, counts);
  }
  return line + index;
}

}  // namespace kirvo
