// kirvo: transient (first-swing) stability study of a power system.
//
// Without arguments the program holds its console dialogue; with a case
// name it runs that case in batch.  See --help.
#include <cstdio>
#include <string_view>

#include "driver/cct_command.h"
#include "driver/exit_status.h"
#include "driver/front_end.h"
#include "plot/export_command.h"
#include "plot/plot_command.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kirvo                 interactive study (asks for the case name)\n"
    "       kirvo CASE            batch study of CASE.EST, no dialogue; prints a summary\n"
    "       kirvo cct CASE [--bus NAME] [--tolerance SECONDS] [--threshold DEGREES]\n"
    "                             critical clearing time of the case's three-phase fault\n"
    "                             (first F3, or the one at bus NAME), by bisection on the\n"
    "                             time of its clearing events; stable while the largest\n"
    "                             rotor-angle separation stays below DEGREES\n"
    "                             (defaults: tolerance 0.001 s, threshold 180 degrees)\n"
    "       kirvo plot CASE [--reference N|NAME|coi] [--threshold DEGREES] [--force]\n"
    "                             swing-curve charts of a finished run: CASE.html and one\n"
    "                             SVG per quantity; angles also relative to machine N\n"
    "                             (default 1), to machine NAME or to the centre of inertia\n"
    "       kirvo export CASE [--format csv|json] [-o FILE] [--force]\n"
    "                             one table of a finished run: exact time, and per machine\n"
    "                             angle, speed deviation, acceleration, electrical and\n"
    "                             accelerating power\n"
    "       kirvo --help          this text\n"
    "       kirvo --version       the program's version\n"
    "exit status: 0 normal end, 1 input/output failure, 2 case refused or run\n"
    "aborted, 3 bad command line\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return kirvo::RunInteractive();
  std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage.data(), stdout);
    return kirvo::kExitNormal;
  }
  if (first == "--version") {
    std::fputs("kirvo 2.3\n", stdout);
    return kirvo::kExitNormal;
  }
  if (first == "cct") return kirvo::RunCct(argc, argv);
  if (first == "plot") return kirvo::RunPlot(argc, argv);
  if (first == "export") return kirvo::RunExport(argc, argv);
  if (argc == 2 && !first.starts_with("-")) return kirvo::RunBatch(first);
  std::fputs(kUsage.data(), stderr);
  return kirvo::kExitUsage;
}
