// The times of a screening's contingencies from Python: each given time must
// fit the case file's F8.4 field (0 to 999.9999 s, at most four decimals),
// then they are chosen as `kirvo screen` chooses them (study/screen_times.h).
#ifndef KIRVO_PYTHON_SCREEN_TIMES_H_
#define KIRVO_PYTHON_SCREEN_TIMES_H_

#include <optional>
#include <string>
#include <vector>

#include "study/screen_times.h"

namespace kirvo::python {

// The times as given to kirvo.screen, each checked to fit the case file's
// F8.4 field, then chosen as the command chooses them.
ScreenTimes ChooseTimes(const CaseOutline& outline, const GivenTimes& given,
                        std::vector<std::string>& notes);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_SCREEN_TIMES_H_
