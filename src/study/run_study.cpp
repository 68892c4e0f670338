#include "study/run_study.h"

#include "events/event_section.h"
#include "events/network_states.h"
#include "network/network_sections.h"
#include "network/prefault_report.h"
#include "recordio/record_format.h"
#include "simulation/result_files.h"
#include "study/output_flush.h"

namespace kirvo {
namespace {

constexpr std::string_view kEndMessage = "(/' *** FIN DEL CASO TRATADO EN EL ARCHIVO ','\"',A34,'\".')";

}  // namespace

void WriteEndMessage(const StudyUnits& units, const FileNames& names) {
  WriteRecord(*units.report, kEndMessage, {names.case_file});
}

void RunStudy(Study& study, const StudyUnits& units) {
  CaseData& data = *study.data;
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
