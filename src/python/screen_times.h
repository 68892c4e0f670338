// The times of a screening's contingencies, chosen as `kirvo screen` chooses
// them: the case's first event, its first F3's time and step and its end,
// unless given; the period before the fault started later, and the end
// brought sooner, when either would pass 32767 steps (with a note saying
// so).  A given time must fit the case file's F8.4 field: 0 to 999.9999 s,
// at most four decimals.  Faults are UsageErrors (driver/search_options.h)
// naming the argument.
#ifndef KIRVO_PYTHON_SCREEN_TIMES_H_
#define KIRVO_PYTHON_SCREEN_TIMES_H_

#include <optional>
#include <string>
#include <vector>

#include "study/contingencies.h"

namespace kirvo::python {

struct GivenTimes {
  std::optional<double> fault_time, end, step;
};

ScreenTimes ChooseScreenTimes(const CaseOutline& outline, const GivenTimes& given,
                              std::vector<std::string>& notes);

// The width of every contingency's range of fault durations: from the
// fault to the end.
double ContingencyRangeWidth(const ScreenTimes& t);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SCREEN_TIMES_H_
