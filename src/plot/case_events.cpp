#include "plot/case_events.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "casedata/case_reader.h"
#include "casedata/event_word_table.h"
#include "casedata/step_count.h"
#include "recordio/io_failure.h"
#include "textio/text_file.h"

namespace kirvo {

// The clock starts at minus the first step and every period k adds the
// steps it integrates, MAXIT(k) of PASO(k).  Event k takes effect where
// period k-1 left the clock (the first event at 0, where the first row is).
void PlaceOnTheClock(std::vector<EventMark>& marks) {
  if (marks.empty()) return;
  double clock = -marks.front().step;
  marks.front().clock = 0.0;
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    const double axit = StepQuotient(marks[k].time, marks[k + 1].time, marks[k].step);
    clock += static_cast<double>(IntegratedSteps(axit)) * marks[k].step;
    marks[k + 1].clock = std::max(clock, 0.0);
  }
}

CaseEvents EventsOfCase(const CaseDescription& c) {
  CaseEvents events;
  for (std::size_t i = 0; i < c.titles.size(); ++i) events.titles[i] = c.titles[i];
  for (const CaseMachine& m : c.machines) events.generators.push_back({m.name, m.h});
  for (const CaseEvent& e : c.events) {
    EventMark mark;
    mark.code = std::string(EventCodeOf(e.word));
    mark.time = e.start;
    mark.step = e.step;
    mark.nvuelco = e.file_interval == 0 ? 1 : e.file_interval;
    mark.bus1 = e.bus1;
    mark.bus2 = e.bus2;
    events.marks.push_back(std::move(mark));
  }
  PlaceOnTheClock(events.marks);
  return events;
}

CaseEvents ParseCaseEvents(std::string_view text, const std::string& file_name) {
  try {
    return EventsOfCase(ReadCaseFromText(std::string(text), FileLabel(file_name)));
  } catch (const IoFailure& failure) {
    // The case file is one of the run's text files: its place is a line.
    throw IoFailure::AtLine(failure.unit(), failure.record(), failure.reason(), failure.value());
  }
}

}  // namespace kirvo
