// `kirvo run NETWORK [options]` (also `kirvo NETWORK.m ...` and
// `kirvo NETWORK.raw ...`): a MATPOWER or PSS/E network studied by the
// sparse engine (sparse/sparse_study.h), with a summary and a verdict on
// standard output (frontend/network_summary.h) and nothing written.
//
// Steps: read the options; read the network and the machines' data and
// place the events (frontend/network_setup.h); run the study; judge it;
// print the summary or its JSON.
//
// Exit status: 0 the study ran (4 with --strict when it loses
// synchronism); 1 a file that cannot be read or a load flow that does not
// converge; 2 a network or study the engine refuses; 3 a bad command line
// or a bus, branch or generator the network does not have energized.
#ifndef KIRVO_FRONTEND_NETWORK_RUN_H_
#define KIRVO_FRONTEND_NETWORK_RUN_H_

#include <span>
#include <string>

#include "cli/exit_status.h"
#include "frontend/network_setup.h"
#include "sparse/sparse_error.h"

namespace kirvo {

extern const char* const kNetworkRunUsage;

// Reads the words after the command's name; "" or what is wrong.
std::string ParseNetworkRunArguments(std::span<char* const> words, NetworkRunOptions& options);

// What the options ask that the network's format or the times do not
// allow (the checks of ParseNetworkRunArguments after the words are read);
// "" or what is wrong.
std::string CheckNetworkRunOptions(const NetworkRunOptions& options);

// A refusal of the sparse engine as the command's failure: IoFailure (a
// load flow that does not converge) or StudyStopped.
[[noreturn]] void RefuseNetworkStudy(const SparseError& error);

// argv[1] is "run".
ExitStatus RunNetworkRun(int argc, char** argv);

// argv[1] is the network file itself.
ExitStatus RunNetworkFile(int argc, char** argv);

// Whether a first word names a network file (.m or .raw) for RunNetworkFile.
bool IsNetworkFileName(const char* word);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_RUN_H_
