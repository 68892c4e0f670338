// The one reader of the case file (NAME.EST) into a CaseDescription.
//
// It reads the file strictly forward, one line per record, each with the
// format of its section (casedata/case_layout.h), and checks every record
// right after reading it with the same functions, the same refusal texts
// and in the same order as the study's own reading of the case
// (casedata/network_reader.h, casedata/event_records.h): counts outside the
// capacities, a bus voltage of 0, a line of zero impedance, a transformer
// or generator of zero reactance, a zero, negative or degenerate inertia,
// a field that is not finite, a line, transformer or machine at a bus that
// does not exist, and the event section's checks.  A refusal is
// RefuseCase's (" *** CASO RECHAZADO: ..." on the units' console and report,
// then StudyStopped); an unreadable field or an early end of the file is an
// IoFailure naming the unit and record.
//
// What the study checks only when it computes (a singular network, a
// reduction that fails) is the study's, not the reader's.
#ifndef KIRVO_CASEDATA_CASE_READER_H_
#define KIRVO_CASEDATA_CASE_READER_H_

#include <string>

#include "casedata/case_description.h"
#include "units/study_units.h"

namespace kirvo {

// Reads the whole case from units.case_file.  The reader writes to the
// units only what a refusal writes (the echo of the titles and the table of
// the system sizes go to units.report, as in a run).
CaseDescription ReadCaseDescription(const StudyUnits& units);

// Reads a case text held in memory, with nothing written anywhere; unit
// names the text in an IoFailure (e.g. "case file 'CASO1.EST'").  A refusal
// is a StudyStopped whose reason is the refusal's detail.
CaseDescription ReadCaseFromText(std::string text, std::string unit);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_READER_H_
