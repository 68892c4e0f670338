// `kirvo plot CASE [--reference N|NAME|coi] [--threshold DEGREES] [--force]`:
// the swing curves of a finished run.
//
// CASE as typed on the command line (cli/case_path.h): a folder part makes
// the command work in that folder, a ".EST" is dropped, and the name left
// is the case name as it would be typed at the prompt (at most 30
// characters, trailing blanks dropped).  Reads CASE_d.ADF, CASE_w.ADF,
// CASE_a.ADF, CASE_E.ADF and CASE_P.ADF, the report CASE.SAL and, when it
// is there, CASE.EST (run_record.h says what makes them a finished run of
// the case); writes CASE.html and CASE_d.svg, CASE_rel.svg, CASE_w.svg,
// CASE_a.svg, CASE_E.svg, CASE_P.svg, and lists them on standard output.
// With --reference the files are named CASE_ref_REF... (plot_page.h:
// PlotStem), so a page drawn from another reference keeps the default one.
// With --contingency N it draws instead the contingency of rank N of
// CASE_screen.csv at its two bracketing fault durations, each run in memory
// (frontend/contingency_curves.h).
// Runs no study and touches no other file.
//
// Exit status: 0 when the files are written; 1 when a result file is
// missing (the message says the case must be run first) or malformed, or an
// output cannot be written (the diagnostic on standard error names the file
// and the line); 2 for results that are not those of a finished run of the
// case file as it is now (without --force), or a name longer than 30
// characters, refused as the dialogue refuses it; 3 for a bad command line
// or a reference the run does not have.
#ifndef KIRVO_FRONTEND_PLOT_COMMAND_H_
#define KIRVO_FRONTEND_PLOT_COMMAND_H_

#include <cstddef>
#include <optional>
#include <string>

#include "cli/exit_status.h"

namespace kirvo {

struct PlotOptions {
  std::string case_name;       // as given
  std::string reference = "1"; // a 1-based machine number, a machine's name, or "coi"
  bool reference_given = false;  // the files then take the reference's stem (PlotStem)
  std::size_t contingency = 0;   // --contingency N (frontend/contingency_curves.h); 0: none
  std::optional<double> fault_time, end, step;  // the screening's times, when not the case's
  double threshold = 180.0;    // of the verdict, degrees
  bool threshold_given = false;
  bool force = false;          // draw results that do not pass the run checks
  bool help = false;
};

// The usage text of the plot command.
extern const char* const kPlotUsage;

// Parses argv[2] .. argv[argc - 1] (argv[1] is "plot").  Returns an empty
// text on success, else what is wrong with the command line.
std::string ParsePlotArguments(int argc, char** argv, PlotOptions& options);

// The whole command; argv[1] == "plot".
ExitStatus RunPlot(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_PLOT_COMMAND_H_
