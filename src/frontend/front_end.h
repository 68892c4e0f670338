// The front ends of the program, each a complete run from its start to its
// exit status.
//
// RunInteractive is the program's console dialogue: banner, prompt,
// name check, file set, preamble, pause, study.  RunBatch runs the same
// study on a case given on the command line: no banner, prompt, file list
// or pauses on the console, every file the same; its console is standard
// error, where only the study's own messages appear (a refusal, an abort, a
// warning), and standard output carries the closing summary alone
// (batch_summary.h), as text or as JSON.  The case is
// taken as typed (cli/case_path.h): a folder part runs it in that folder,
// where every output goes, the trace included, and a ".EST" is dropped.
// The verdict is judged at every step (study/swing_watch.h); with strict,
// a study that loses synchronism ends with kExitUnstable.
#ifndef KIRVO_FRONTEND_FRONT_END_H_
#define KIRVO_FRONTEND_FRONT_END_H_

#include <string>

#include "cli/exit_status.h"
#include "study/swing_watch.h"

namespace kirvo {

struct BatchOptions {
  std::string case_name;      // as typed
  double threshold = kDefaultThresholdDegrees;  // of the verdict
  bool strict = false;        // a loss of synchronism ends with kExitUnstable
  bool json = false;          // the summary as one JSON object
};

ExitStatus RunInteractive();
ExitStatus RunBatch(const BatchOptions& options);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_FRONT_END_H_
