/*
 * Runs one study as a fixed sequence of phases over the same case data and units; an exception
 * from one phase skips all later ones, the flush and end message included.
 */
#include "driver/run_study.h"

#include "casedata/output_flush.h"
#include "network/network_sections.h"
#include "driver/dialogue.h"
#include "events/event_section.h"
#include "events/network_states.h"
#include "network/prefault_report.h"
#include "simulation/result_files.h"

namespace kirvo {

void RunStudy(CaseData& data, const StudyUnits& units) {
  ReadNetworkSections(data, units);
  PrefaultReport(data, units);
  WriteResultHeaders(data, units);
  ReadEventSection(data, units);
  BuildSchedule(data, units);
  RunPeriods(data, units);
  FlushOutputsBeforeEnd(units);
  WriteEndMessage(units, data.file_names);
}

}  // namespace kirvo
