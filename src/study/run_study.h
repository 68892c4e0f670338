// The study core: the phases of one run after the dialogue, on a set of
// units of the caller's choice (files, memory, nothing).
//
//   ReadNetworkSections  titles, sizes, buses, lines, transformers, generators
//   PrefaultReport       complete matrix, Kron reduction, NOTA 2, PMEC
//   WriteResultHeaders   the two header lines of each result file
//   ReadEventSection, BuildSchedule
//   RunPeriods           state change, reduction, integration per period
//   FlushOutputsBeforeEnd  trace and result files written out and checked
//   end message
//
// Ends early by throwing: IoFailure (input/output) or StudyStopped (refused
// case or one of the program's own aborts, messages already written).
//
// A Study is one run's own state: the case record, created fresh for the
// run and owned by the value, which the front end keeps to read what it
// wants once the run has ended (the batch summary, a trial's schedule)
// through the run's view.  The record lives on the heap, for its matrices
// are large, and is the exact engine's own: outside the engine it is only
// named.  Two Studies share nothing: two runs may go on at once on two
// threads.
#ifndef KIRVO_STUDY_RUN_STUDY_H_
#define KIRVO_STUDY_RUN_STUDY_H_

#include <memory>

#include "casedata/case_fields.h"
#include "casedata/network_outline.h"
#include "casedata/run_view.h"
#include "units/study_units.h"

namespace kirvo {

struct CaseData;

struct Study {
  // A fresh case record for the run of the case with these file names.
  explicit Study(const FileNames& names);
  Study(Study&&) noexcept;
  Study& operator=(Study&&) noexcept;
  ~Study();

  const FileNames& file_names() const;
  // What the run has reached so far: its sizes, schedule, machine states
  // and current reduced network (casedata/run_view.h), good while the Study
  // lives.
  RunView view() const;
  // The network as the run built it (once the network sections are read).
  NetworkOutline outline() const;

  std::unique_ptr<CaseData> data;  // the engine's record
};

// The time loop: periods 1 .. NESTADOS in order, each one as the start of
// its sample schedule, the network change of its event and PeriodTail
// (events/network_states.h).
void RunPeriods(CaseData& data, const StudyUnits& units);

// Runs every phase of the study on the units.
void RunStudy(Study& study, const StudyUnits& units);

// Runs the study's network phases only (the network sections and the
// prefault report): the view then holds the prefault network reduced to the
// machines, their prefault angles and shaft powers.
void RunPrefault(Study& study, const StudyUnits& units);

// The end message in the report.
void WriteEndMessage(const StudyUnits& units, const FileNames& names);

}  // namespace kirvo

#endif  // KIRVO_STUDY_RUN_STUDY_H_
