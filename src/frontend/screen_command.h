// `kirvo screen CASE [options]`: the critical fault duration of every
// contingency of a case (contingencies.h), each found by the clearing-time
// search (clearing_search.h), run on several threads and over the
// processes of an MPI job (screen_processes.h; one study per trial, results
// kept in list order, so the output does not depend on the number of
// threads or processes), then ranked and written (screen_outputs.h,
// screen_table.h).
//
// Exit status: 0 when every search finished, whatever the verdicts (a
// contingency whose split network cannot be solved is listed as such);
// 1 on an input/output failure (among them a contingency list naming a bus
// or a link the case does not have); 2 when the case itself is refused or a
// search failed; 3 for a bad command line.  In an MPI job, a process that
// fails or dies once the work is shared out ends every process with a
// failure status, and nothing is written.
#ifndef KIRVO_FRONTEND_SCREEN_COMMAND_H_
#define KIRVO_FRONTEND_SCREEN_COMMAND_H_

#include "cli/exit_status.h"

namespace kirvo {

// The usage text of the screen command.
extern const char* const kScreenUsage;

// argv[1] is "screen".
ExitStatus RunScreen(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREEN_COMMAND_H_
