// The energy estimate of a fault's critical clearing time from the study's
// own values: the fault-on trajectory is the one the study integrates, the
// post-fault network the reduced matrix of the period that clears the
// fault, with the study's internal voltages, inertias and shaft powers
// (modes/machine_network.h).  Each text runs as a study of its own on memory
// units, its report, result files and trace going nowhere.
//
//   sustained_text   the case with the fault lasting as long as it can (the
//                    longest fault of a clearing-time search): its fault
//                    period gives the trajectory, sampled at the period's
//                    start and after each of its steps.
//   post_fault_text  a case whose clearing period (the one right after the
//                    fault) is integrated, for that period's network when
//                    the sustained run leaves it without a step.
//
// The post-fault network is that of the clearing period alone: a later
// opening or reclosing is not part of the estimate.
#ifndef KIRVO_ENERGY_STUDY_ESTIMATE_H_
#define KIRVO_ENERGY_STUDY_ESTIMATE_H_

#include <string>

#include "energy/clearing_estimate.h"

namespace kirvo {

// fault_period: k of the fault in the case's schedule (1-based).  Throws
// IoFailure when a text cannot be read and StudyStopped (kRefused) when the
// study refuses it; a run the study aborts keeps what it integrated.
EnergyEstimate EstimateClearingFromStudy(const std::string& case_file_name, int fault_period,
                                         const std::string& sustained_text,
                                         const std::string& post_fault_text);

}  // namespace kirvo

#endif  // KIRVO_ENERGY_STUDY_ESTIMATE_H_
