// How a clearing-time search result is shown: the text of `kirvo cct`, one
// JSON object for scripts, and the numbers with as many decimals as they
// need.
//
// JSON keys: fault_bus, fault_time, critical_duration (the last stable
// simulated fault duration, null when even the shortest is unstable),
// critical_clearing_time (fault_time + critical_duration), stable_duration,
// unstable_duration (null when absent), step, tolerance, resolution, threshold,
// verdict ("bracketed", "unstable_at_once", "stable_throughout"),
// monotone (true, false, null when not checked), scanned, range {low,
// high}, narrowed, narrowing, stable_intervals [[first, last], ...] (after
// a scan), trials [{duration, steps, clearing_time, verdict ("stable",
// "unstable"), largest_separation, time_of_largest, leading, lagging}], and
// opened (the links opened, "FROM-TO") when given.  Seconds and degrees,
// shortest exact decimal form; a separation that is not a number is null.
// With an energy estimate (energy/clearing_estimate.h) also
// energy_estimate (the estimated critical clearing time, null when there is
// none), energy_duration (the same less fault_time) and energy_note (why
// there is none, else null).
#ifndef KIRVO_FRONTEND_CLEARING_REPORT_H_
#define KIRVO_FRONTEND_CLEARING_REPORT_H_

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "casedata/refusal_text.h"  // ShowNumber
#include "energy/clearing_estimate.h"
#include "study/clearing_search.h"

namespace kirvo {


// The shortest decimal text that reads back as value ("null" when not finite).
std::string JsonNumber(double value);
std::string JsonString(const std::string& text);

const char* VerdictWord(ClearingVerdict verdict);

// The last stable duration, when there is one.
std::optional<double> CriticalDuration(const ClearingSearchResult& r);

// The `kirvo cct` text: the answer line first, the fault and the search's
// criterion, the trials that bound the answer, then monotony and the energy
// estimate.
void PrintClearingText(std::FILE* out, const ClearingSearchResult& r,
                       const EnergyEstimate* energy = nullptr);

// The answer line: the critical clearing instant and fault duration as the
// bracket [last stable, first unstable], or the one side the search found.
void PrintClearingAnswer(std::FILE* out, const ClearingSearchResult& r);

// The energy estimate's lines of the text: the estimate beside the
// time-domain value and their difference, or why there is none.
void PrintEnergyText(std::FILE* out, const ClearingSearchResult& r, const EnergyEstimate& energy);

// One JSON object (no line end).
std::string ClearingJson(const ClearingSearchResult& r,
                         const std::vector<std::string>* opened = nullptr,
                         const EnergyEstimate* energy = nullptr);

// The estimated critical fault duration, when there is an estimate.
std::optional<double> EnergyDuration(const ClearingSearchResult& r, const EnergyEstimate& energy);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_CLEARING_REPORT_H_
