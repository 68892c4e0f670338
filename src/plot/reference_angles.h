// The reference of the relative-angle chart: a machine, given by its
// number (1 = the first generator) or by its name as the result files write
// it, or the centre of inertia of the machines ("coi").
//
// The centre of inertia at each sample is
//   DELTA_coi = sum_m H(m) DELTA(m) / sum_m H(m)
// with H the inertia constants of the case file; a gap in any machine is a
// gap in the centre.
#ifndef KIRVO_PLOT_REFERENCE_ANGLES_H_
#define KIRVO_PLOT_REFERENCE_ANGLES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "plot/case_events.h"
#include "plot/result_series.h"

namespace kirvo {

struct AngleReference {
  bool centre_of_inertia = false;
  std::size_t machine = 0;  // 0-based, when not the centre of inertia
};

// Reads text ("2", "GEN1", "coi" in any case) against the machines of
// angles; events is null when the case file is missing (no H for the
// centre of inertia).  Returns "" on success, else what is wrong, in
// Spanish.
std::string ResolveReference(std::string_view text, const ResultSeries& angles,
                             const CaseEvents* events, AngleReference& out);

// The angles relative to the reference.
ResultSeries AnglesRelativeTo(const ResultSeries& angles, const AngleReference& reference,
                              const CaseEvents* events);

// "GEN_1" or "el centro de inercia".
std::string ReferenceName(const ResultSeries& angles, const AngleReference& reference);

}  // namespace kirvo

#endif  // KIRVO_PLOT_REFERENCE_ANGLES_H_
