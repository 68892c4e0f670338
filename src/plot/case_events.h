// The event times of a case, read from its case file (CASE.EST) to mark
// them on the swing curves.
//
// The case file is walked line by line: two titles, a free line, the sizes
// NB NL NTR NG (4I8), a free line, NB bus records, a free line, NL lines, a
// free line, NTR transformers, a free line, NG generators, the event
// heading, then up to ten event records (2F8.4,2I8,A15,2A8,2F8.4): TINICIO,
// PASO, NIMPRE, NVUELCO, EVENTO, BARRA1, BARRA2, RFALLA, XFALLA.  Numeric
// fields are read as the case reader reads them (recordio/field_read.h):
// blanks ignored, a blank field is 0, a real without a point takes the
// descriptor's decimals, a comma ends a field early; a time or step that is
// not finite does not read here.  Reading stops after the closing word ("FS",
// "FIN  SIMULACION"), at an unrecognised word (the run ended there), or
// after ten records.
//
// The simulation clock starts at 0 whatever the first event's time, and
// period k starts when the steps of the periods before it have been taken:
// MAXIT(j) = trunc(AXIT(j)) + 1 steps of PASO(j) each, one more than the
// written duration holds.  An event is placed where its period starts on
// that clock; its label keeps the time the case file gives.
//
// Of the generator records (2A8,3F8.2) the name and H are kept: the centre
// of inertia weighs the angles by H, and the names tell whether result
// files belong to the case.
#ifndef KIRVO_PLOT_CASE_EVENTS_H_
#define KIRVO_PLOT_CASE_EVENTS_H_

#include <string>
#include <string_view>
#include <vector>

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

// Parses the whole text of a case file; file_name is used in messages.
// Throws IoFailure naming the file and line for a field that does not read
// or a file that ends before its event section does.
CaseEvents ParseCaseEvents(std::string_view text, const std::string& file_name);

}  // namespace kirvo

#endif  // KIRVO_PLOT_CASE_EVENTS_H_
