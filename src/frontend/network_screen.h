// `kirvo cct NETWORK` and `kirvo screen NETWORK`: the critical clearing
// time of faults on a MATPOWER or PSS/E network, on the sparse engine
// (study/network_clearing.h), with the outputs of cct and screen on a case
// file (frontend/clearing_report.h, frontend/screen_outputs.h).
//
//   kirvo cct NETWORK --fault BUS [--open F-T,...] [options of kirvo run]
//                     [--tolerance S] [--scan] [--json]
//   kirvo screen NETWORK [--all] [--bus A,B,...] [--list FILE] [--no-open]
//                        [--contab TABLE.m]
//                        [options of kirvo run] [--jobs N] [--target S]
//                        [--tolerance S] [--scan] [--json]
//
// The options of kirvo run give the machines, the fault time, the step,
// the end, the criterion (relative by default) and the threshold; the
// search moves the clearing over whole steps from the fault time to the
// last step before the end, opening the --open branches (cct) or the
// contingency's (screen), and tripping its generators, at the clearing.
// The contingencies (study/network_contingencies.h): every bus with each
// neighbour (--all, the default, or --bus), every bus without opening
// (--no-open), a list file (--list) or MATPOWER's contingency table
// (--contab).  screen writes NAME_screen.csv
// and NAME_screen.html in the current folder (NAME: the network file's
// name without its folder and suffix); the searches run on --jobs threads
// and, under mpirun -np N (a build with MPI), on the N processes of the
// job (frontend/screen_processes.h): process 0 reads every input and sends
// its text to the others, deals the contingencies out and alone writes and
// prints.  The results are the same bytes for any count of threads and
// processes.
//
// Exit status as for cct and screen on a case file; a network the engine
// refuses is status 2, a load flow that does not converge status 1.
#ifndef KIRVO_FRONTEND_NETWORK_SCREEN_H_
#define KIRVO_FRONTEND_NETWORK_SCREEN_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "energy/clearing_estimate.h"
#include "frontend/network_run.h"
#include "frontend/network_setup.h"
#include "frontend/screen_outputs.h"
#include "recordio/file_open.h"
#include "study/clearing_search.h"
#include "study/network_clearing.h"
#include "study/network_contingencies.h"

namespace kirvo {

extern const char* const kNetworkCctUsage;
extern const char* const kNetworkScreenUsage;

// argv[1] is "cct" or "screen", argv[2] the network file.
ExitStatus RunNetworkCct(int argc, char** argv);
ExitStatus RunNetworkScreen(int argc, char** argv);

// Whether argv[2] names a network file (.m, .raw).
bool NamesNetwork(int argc, char** argv);

// The search of kirvo cct on a network, for any caller that has read it.
//
// The times a search needs: a positive fault time and one step at least
// before the end (else UsageError).
void CheckSearchTimes(const NetworkRunOptions& o);

struct NetworkFaultClearing {
  ClearingSearchResult result;
  EnergyEstimate energy;
  std::vector<std::string> opened;  // the branches opened at the clearing, F-T or F-T:ID
};

// The critical clearing of o's fault, opening plan's opened branches at
// the clearing; plan carries the events of o with the clearing one step
// after the fault (the search moves it).  tolerance_given: the tolerance
// was asked for, and must fit in the range of durations (else
// UsageError).  before_trial is called before every trial (a stop it
// throws passes through).  A network the engine refuses throws as
// RefuseNetworkStudy does.
NetworkFaultClearing SearchNetworkFault(const NetworkRunOptions& o,
                                        const PlannedNetworkStudy& plan,
                                        const SearchSettings& settings, bool tolerance_given,
                                        const std::function<void()>& before_trial);

// The text of kirvo cct NETWORK --json for it.
std::string NetworkClearingJson(const NetworkFaultClearing& c, VerdictCriterion criterion);

// The screening of kirvo screen on a network, for any caller that has read
// it: the contingencies (at most one of buses, list_file and
// contingency_table; buses as --bus takes them, "16,B17"), then every
// contingency's search.
struct NetworkScreenRequest {
  const std::string* buses = nullptr;  // none: every energized bus
  bool no_open = false;
  const std::string* list_file = nullptr;
  const std::string* contingency_table = nullptr;
  SearchSettings settings;
  bool tolerance_given = false;
  std::optional<double> target;  // s; the summary's default when none
};

struct NetworkScreening {
  ScreenSummary summary;  // the contingencies; their outcomes once searched
  std::vector<FileIdentity> read;  // the files the screening read
  std::vector<NetworkOutage> list;
  std::unique_ptr<NetworkClearingStudy> study;
  SearchSettings settings;
};

// Lists the contingencies of o's network (plan, read without events) and
// prepares the study they share; throws UsageError, IoFailure (a list or
// table that cannot be read) or as RefuseNetworkStudy does.  texts, when
// given, has the list's or table's text in place of its file, or keeps it
// once read (network_setup.h).
NetworkScreening PlanNetworkScreening(const NetworkRunOptions& o,
                                      const PlannedNetworkStudy& plan,
                                      const NetworkScreenRequest& request,
                                      NetworkInputTexts* texts = nullptr);

// The words of kirvo screen NETWORK (argv[1] is "screen", argv[2] the
// network file) read and checked as the command reads them; throws
// UsageError.  options.help: the usage was asked for, nothing else is set.
struct NetworkScreenCommand {
  NetworkScreenCommand() = default;
  NetworkScreenCommand(const NetworkScreenCommand&) = delete;
  NetworkScreenCommand& operator=(const NetworkScreenCommand&) = delete;

  NetworkRunOptions options;
  CommandLine line;
  NetworkScreenRequest request;  // its texts point into line
  int jobs = 1;
};
void ReadNetworkScreenCommand(int argc, char** argv, NetworkScreenCommand& command);

// Every contingency's search on jobs threads, its outcome (or why it could
// not run) into summary.outcomes; the results are the same for any count
// of threads.  Once stop_requested() is true, no more trials start and the
// outcomes not searched are left empty; finished (when given) is called
// with the count done after each.
void SearchNetworkScreening(NetworkScreening& screening, const PlannedNetworkStudy& plan,
                            int jobs, const std::function<bool()>& stop_requested,
                            const std::function<void(std::size_t)>& finished);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_SCREEN_H_
