// The event times of a case, from its description (casedata/case_reader.h
// reads the case file, with every check the study makes of it), to mark them
// on the swing curves.
//
// The simulation clock starts at 0 whatever the first event's time, and
// period k starts when the steps of the periods before it have been taken:
// MAXIT(j) steps of PASO(j) each (casedata/step_count.h: one more than the
// written duration holds, none for a period shorter than one step).  An
// event is placed where its period starts on that clock; its label keeps
// the time the case file gives.
//
// Of the machines the name and H are kept: the centre of inertia weighs
// the angles by H, and the names tell whether result files belong to the
// case.
#ifndef KIRVO_PLOT_CASE_EVENTS_H_
#define KIRVO_PLOT_CASE_EVENTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "casedata/case_description.h"

namespace kirvo {

struct EventMark {
  std::string code{};// the two-letter code of the event word: "CN", "F3", "EF", "AE", "RE", "FS"
  double time = 0.0;  // TINICIO as the case file gives it, seconds
  double step = 0.0;  // PASO as the case file gives it, seconds
  double clock = 0.0; // where its period starts on the simulation clock
  int nvuelco = 1;    // NVUELCO: steps between result-file rows (0 read as 1)
  std::string bus1{};// BARRA1, trailing blanks removed
  std::string bus2{};// BARRA2, trailing blanks removed
};

struct CaseGenerator {
  std::string name;  // columns 1-8, trailing blanks removed
  double h = 0.0;    // inertia constant H, seconds
};

struct CaseEvents {
  std::string titles[2];          // the two title lines, trailing blanks removed
  std::vector<CaseGenerator> generators;  // in the order of the records
  std::vector<EventMark> marks;   // in the order of the records
};

// The titles, machines and event marks of a case.
CaseEvents EventsOfCase(const CaseDescription& c);

// Reads the whole text of a case file (file_name for the messages) into its
// events.  Throws IoFailure naming the file and line for a field that does
// not read or a file that ends early, and StudyStopped (the reason naming
// the record) for a case the study would refuse.
CaseEvents ParseCaseEvents(std::string_view text, const std::string& file_name);

}  // namespace kirvo

#endif  // KIRVO_PLOT_CASE_EVENTS_H_
