/*
 * Carries one case from its network sections to the end message, on the record a Study owns and
 * the units the caller passes. The phases hand their results on through that one CaseData, so
 * their order is fixed. RunPrefault stops after the first two, while RunStudy goes on to the
 * schedule and the time loop.
 */
#include "study/run_study.h"

#include "events/event_section.h"
#include "events/event_words.h"
#include "events/network_states.h"
#include "network/network_sections.h"
#include "network/prefault_report.h"
#include "network/record_outline.h"
#include "simulation/record_view.h"
#include "recordio/record_format.h"
#include "simulation/result_files.h"
#include "simulation/sample_schedule.h"
#include "simulation/sample_writers.h"
#include "units/output_flush.h"

namespace kirvo {
namespace {

constexpr std::string_view kEndMessage = "(/' *** FIN DEL CASO TRATADO EN EL ARCHIVO ','\"',A34,'\".')";

}  // namespace

Study::Study(const FileNames& names) : data(std::make_unique<CaseData>()) {
  data->file_names = names;
}
// Defaulted here because the header only declares CaseData, and destroying the unique_ptr needs
// the complete type. A moved-from Study has no record, so its accessors must not be called.
Study::Study(Study&&) noexcept = default;
Study& Study::operator=(Study&&) noexcept = default;
Study::~Study() = default;

const FileNames& Study::file_names() const { return data->file_names; }

RunView Study::view() const { return ViewOfRecord(*data); }

NetworkOutline Study::outline() const { return OutlineOfRecord(*data); }

void RunPeriods(CaseData& data, const StudyUnits& units) {
  ResultFormats texts;
  BuildResultFormats(texts, data.ng);
  ResultRowFormats formats = CompileResultRowFormats(texts);
  SampleWriters writers(units, *formats.report_data, *formats.file_data, data.ng);
  // formats keeps only the addresses of writers and view; both are locals of this function and
  // must outlive the loop, where PeriodTail receives formats.
  formats.writers = &writers;
  const RunView view = ViewOfRecord(data);
  formats.view = &view;
  for (int k = 1; k <= data.schedule.nestados; ++k) {
    StartSampleSchedule(data.schedule, k);
    // The event's change to the network comes before PeriodTail, which works on the state it
    // leaves.
    switch (KindOfEvent(data.schedule.evento[k])) {
      case PeriodKind::kNormal: EnterNormalConfiguration(data, units, k); break;
      case PeriodKind::kFault: ApplyThreePhaseFault(data, units, k); break;
      case PeriodKind::kExtinction: ExtinguishFault(data, units, k); break;
      case PeriodKind::kOpening: OpenLink(data, units, k); break;
      case PeriodKind::kReclosing: RecloseLink(data, units, k); break;
    }
    PeriodTail(data, units, k, texts, formats);
  }
}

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
  // Flushed first, so that a failure thrown here leaves the report without its end message.
  FlushOutputsBeforeEnd(units);
  WriteEndMessage(units, data.file_names);
}

void RunPrefault(Study& study, const StudyUnits& units) {
  ReadNetworkSections(*study.data, units);
  PrefaultReport(*study.data, units);
}

}  // namespace kirvo
