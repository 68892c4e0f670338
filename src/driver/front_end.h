// The front ends of the program, each a complete run from its start to its
// exit status.
//
// RunInteractive is the program's console dialogue: banner, prompt,
// name check, file set, preamble, pause, study.  RunBatch runs the same
// study on a name given on the command line: no banner or prompt on the
// console and no pauses, every file and every other line the same.
#ifndef KIRVO_DRIVER_FRONT_END_H_
#define KIRVO_DRIVER_FRONT_END_H_

#include <string_view>

#include "study/exit_status.h"

namespace kirvo {

ExitStatus RunInteractive();
ExitStatus RunBatch(std::string_view case_name);

}  // namespace kirvo

#endif  // KIRVO_DRIVER_FRONT_END_H_
