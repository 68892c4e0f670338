// The energy estimate of a fault's critical clearing time from the study's
// own values: the fault-on trajectory is the one the study integrates, the
// post-fault network the reduced matrix of the first period after the fault
// that the study integrates (after every event at the clearing instant:
// an extinction and the openings that go with it), with the study's
// internal voltages, inertias and shaft powers (modes/machine_network.h).
// Each case runs as a study of its own in memory (study/case_run.h).
//
//   sustained_case   the case with the fault lasting as long as it can (the
//                    longest fault of a clearing-time search): its fault
//                    period gives the trajectory, sampled at the period's
//                    start and after each of its steps.
//   post_fault_case  a case with an integrated period after the fault, for
//                    the post-fault network when the sustained run has none.
//
// A later opening or reclosing, one step or more after the clearing, is not
// part of the estimate.
#ifndef KIRVO_ENERGY_STUDY_ESTIMATE_H_
#define KIRVO_ENERGY_STUDY_ESTIMATE_H_

#include <string>

#include "casedata/case_description.h"
#include "energy/clearing_estimate.h"
#include "study/clearing_time.h"

namespace kirvo {

// fault_period: k of the fault in the case's schedule (1-based).  Throws
// IoFailure when a case cannot be read and StudyStopped (kRefused) when the
// study refuses it; a run the study aborts keeps what it integrated.
EnergyEstimate EstimateClearingFromStudy(const std::string& case_file_name, int fault_period,
                                         const CaseDescription& sustained_case,
                                         const CaseDescription& post_fault_case);

struct SearchWithEstimate {
  ClearingSearchResult result;
  EnergyEstimate energy;
};

// A clearing-time search and the energy estimate of its fault: the
// trajectory of the search's own trial of the longest fault (run for the
// estimate when the search does not run it), the post-fault network of
// that trial or else of the shortest (cleared at once, so that the periods
// after the fault are the longest).  The search throws as
// ClearingTimeCase::Search does; a run the estimate alone makes that the
// study refuses gives no estimate, with its reason.
SearchWithEstimate SearchWithEnergyEstimate(ClearingTimeCase& search,
                                            const SearchSettings& settings);

}  // namespace kirvo

#endif  // KIRVO_ENERGY_STUDY_ESTIMATE_H_
