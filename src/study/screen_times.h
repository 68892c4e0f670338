// The times of a screening's contingencies: the case's first event time,
// the time and step of its first F3 and its end time, each unless given.
// The period before the fault starts later, and the end comes sooner, where
// either would pass 32767 steps (casedata/step_count.h), each with a note
// saying so; without that, the study would refuse every contingency.
// Faults are UsageErrors naming the argument as the caller calls it
// ("--fault-time" on the command line, "fault_time" in Python).
#ifndef KIRVO_STUDY_SCREEN_TIMES_H_
#define KIRVO_STUDY_SCREEN_TIMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/contingencies.h"

namespace kirvo {

struct GivenTimes {
  std::optional<double> fault_time, end, step;
};

// How the caller names the fault time and the step in a message.
struct TimeArguments {
  std::string_view fault_time;
  std::string_view step;
};

ScreenTimes ChooseScreenTimes(const CaseOutline& outline, const GivenTimes& given,
                              const TimeArguments& arguments, std::vector<std::string>& notes);

// The width of every contingency's range of fault durations: each moves its
// extinction and openings, all at one instant, between the fault and the end.
double ContingencyRangeWidth(const ScreenTimes& t);

}  // namespace kirvo

#endif  // KIRVO_STUDY_SCREEN_TIMES_H_
