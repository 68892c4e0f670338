// How `kirvo run` names the network's elements in its events, on the
// command line and in an events file, and the events file itself.
//
// Elements:
//   a bus        its number (or B and its number: "B16");
//   a branch     F-T: every circuit between buses F and T; F-T:ID the
//                circuit of that ID (sparse/network_model.h: PSS/E's CKT,
//                or K for the K-th branch between the two buses of a
//                MATPOWER case); the ID may be quoted: 151-152:'1';
//   a generator  BUS: every generator of the bus; BUS:ID the one of that
//                ID (PSS/E's ID, or K for the K-th row of the bus in a
//                MATPOWER case), quoted or not: 3011:'A'.
//
// The events file: CSV text, the header line
//   time,kind,element,r,x
// then one event a line, in time order (events at the same instant act in
// the file's order):
//   time     the instant, s, a positive decimal number;
//   kind     fault, clear, open, reclose or trip;
//   element  a bus for fault and clear, a branch for open and reclose, a
//            bus or generator for trip;
//   r, x     a fault's impedance, pu on the system base; both empty for a
//            solid fault (one empty: 0); empty for the other kinds, and
//            they may be left off the line.
// Blanks around a field are dropped; blank lines and lines whose first
// character is '#' are skipped, and so is a UTF-8 byte order mark at the
// start (a spreadsheet's).  Example:
//   time,kind,element,r,x
//   0.100,fault,16,,
//   0.200,clear,16,,
//   0.200,open,16-17,,
//   0.800,reclose,16-17:1,,
//   1.000,trip,30:1,,
//
// ReadEventTable checks what needs no network: the header, the columns, the
// kind, the numbers, the element's form and the time order.  Each refusal
// is an IoFailure at its line, naming the column and the value:
//   eventos.csv:4: columna kind: 'faul' no es fault, clear, open, reclose ni trip
// What the events mean for a network (a bus that is not energized, a
// clearing with no fault on) is frontend/network_setup.h's.
#ifndef KIRVO_FRONTEND_NETWORK_EVENTS_H_
#define KIRVO_FRONTEND_NETWORK_EVENTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kirvo {

// F-T or F-T:ID.
struct BranchChoice {
  long from = 0, to = 0;
  std::string id;    // "": every in-service branch between the two buses
  std::string text;  // as given, for the messages
};

// Reads F-T[:ID] (text kept in b.text); false when text is not one.
bool ReadBranchName(std::string_view text, BranchChoice& b);

// Reads BUS[:ID]; id "" when there is no ":ID".  False when text is not one
// (an empty ID among them).
bool ReadGeneratorName(std::string_view text, long& bus, std::string& id);

enum class ListedEventKind { kFault, kClear, kOpen, kReclose, kTrip };

// One line of an events file.
struct ListedEvent {
  long line = 0;
  double time = 0.0;
  ListedEventKind kind = ListedEventKind::kFault;
  std::string element;      // as written, blanks dropped
  long bus = 0;             // fault, clear, trip
  BranchChoice branch;      // open, reclose
  std::string generator;    // trip: the ID, "" for every generator of the bus
  double r = 0.0, x = 0.0;  // fault
};

// The events of a file's text; file names it in the refusals.
std::vector<ListedEvent> ReadEventTable(std::string_view text, const std::string& file);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_EVENTS_H_
