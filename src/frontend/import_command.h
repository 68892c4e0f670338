// `kirvo import CASE.m --machines MACHINES.csv [options]`: a MATPOWER case
// and its machine data become a case file NAME.EST that the study runs as
// it stands, starting in equilibrium.
//
// Steps: read the MATPOWER case (matpower_reader.h) and the machine table
// (machine_table.h); build the study's view of the network
// (imported_case.h); solve the load flow on the network the study will
// build (load_flow.h); describe the case as the study will read it
// (imported_description.h) and write NAME.EST with the case-file writer
// (casedata/case_writer.h) to a temporary file renamed into place, so that
// a failure leaves no partial case file; print a summary on standard output.
//
// Exit status: 0 written; 1 bad input (the message names the file, the line
// and what is wrong) or a load flow that does not converge; 2 counts past
// the study's capacities; 3 a bad command line.
#ifndef KIRVO_FRONTEND_IMPORT_COMMAND_H_
#define KIRVO_FRONTEND_IMPORT_COMMAND_H_

#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"

namespace kirvo {

struct ImportOptions {
  std::string case_path;
  std::string machines_path;
  std::string dyr_path;  // a PSS/E case's dynamic data
  long fault_bus = 0;  // 0: no fault
  double fault_time = 0.1;
  double clear_time = -1.0;  // < 0: not given
  std::vector<std::pair<long, long>> opens;
  double end_time = 3.0;
  double step = 0.001;
  double frequency = 60.0;
  std::string output;  // NAME, without .EST
  bool enforce_q_limits = false;
  bool help = false;
};

extern const char* const kImportUsage;

// Parses argv[2] .. argv[argc - 1] (argv[1] is "import"); "" or what is wrong.
std::string ParseImportArguments(int argc, char** argv, ImportOptions& options);

// The default case name: the file's stem in capitals, cut to 30 characters.
std::string DefaultCaseName(const std::string& case_path);

ExitStatus RunImport(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_IMPORT_COMMAND_H_
