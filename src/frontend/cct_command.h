// `kirvo cct CASE [--bus NAME] [--tolerance SECONDS] [--threshold DEGREES]
// [--scan] [--json]`: the critical-clearing-time search as a command (see
// study/clearing_time.h and study/clearing_search.h).
#ifndef KIRVO_FRONTEND_CCT_COMMAND_H_
#define KIRVO_FRONTEND_CCT_COMMAND_H_

#include <string>

#include "cli/exit_status.h"

namespace kirvo {

// The usage text of the cct command.
extern const char* const kCctUsage;

// argv[1] is "cct".
ExitStatus RunCct(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_CCT_COMMAND_H_
