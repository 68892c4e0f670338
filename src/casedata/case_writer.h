// The one writer of the case file (NAME.EST): a CaseDescription as the text
// its reader (casedata/case_reader.h) reads back to the same description.
//
// Records go in the layout's order and columns (casedata/case_layout.h):
// names in eight columns, counts as I8, and every real with its decimal
// point (which overrides the field's implied decimals) and as many decimals
// as its eight columns hold, trailing zeros dropped and the leading zero of
// a value below 1 dropped only where that gains a decimal:
//
//   0.0 -> "     0.0"   1.025 -> "   1.025"   -0.0000671 -> "-.000067"
//
// Where that form does not read back to the value, eight digits without a
// point (the implied decimals placing them: F8.2 "12345678" is 123456.78) or
// an exponent form may ("1.E-300"; "1.015-83", the sign alone starting the
// exponent; "12345-99", digits the implied decimals place): the first form
// that does is written.
// Any value read from an eight-column field is thus written back to the same
// double; a value with more digits than its field holds is written in the
// first form, rounded, and RealField says what it reads back as.  The
// event records write PASO, NIMPRE and NVUELCO only where one of them is
// not zero (the closing record leaves them blank), and RFALLA and XFALLA
// only where one of them is not zero.  Trailing blanks are dropped; heading
// lines left empty in the description, or the usual ones as the (A75) edit
// reads them, get the usual column headings whole.
#ifndef KIRVO_CASEDATA_CASE_WRITER_H_
#define KIRVO_CASEDATA_CASE_WRITER_H_

#include <span>
#include <string>

#include "casedata/case_description.h"

namespace kirvo {

// The eight columns of a real field and the value the field reader gets
// back from them with the field's implied decimals.
struct RealField {
  enum class Fault { kNone, kNotFinite, kTooWide };
  std::string text;  // right-aligned, eight characters; empty on a fault
  double value = 0.0;
  Fault fault = Fault::kNone;
};

RealField WriteRealField(double value, int implied_decimals);

// value as a case file holds it in a field written with the given edit
// (an F edit such as "(F8.4)") and read back: the time a clearing-time
// trial or a contingency gives an event.
double AsWrittenWith(double value, std::string_view edit, int implied_decimals);

// The whole case text.  Throws IoFailure naming the record (by its line in
// the text) and the value when a value does not fit its field.
std::string WriteCaseText(const CaseDescription& c);

// The two parts of that text: the titles and the network, up to the event
// section; the event section (its heading and records) with these events
// in place of the description's.  A search that only moves events writes
// the network once.
std::string WriteNetworkText(const CaseDescription& c);
std::string WriteEventText(const CaseDescription& c, std::span<const CaseEvent> events);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_WRITER_H_
