// kirvo: transient (first-swing) stability study of a power system.
//
// Without arguments the program holds its console dialogue; with a case
// name it runs that case in batch.  See --help.
#include <cstdio>
#include <string_view>

#include "driver/cct_command.h"
#include "driver/exit_status.h"
#include "driver/front_end.h"
#include "driver/screen_command.h"
#include "plot/plot_command.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kirvo                 interactive study (asks for the case name)\n"
    "       kirvo CASE            batch study of CASE.EST, no dialogue; prints a summary\n"
    "       kirvo cct CASE [--bus NAME] [--tolerance SECONDS] [--threshold DEGREES]\n"
    "                [--scan] [--json]\n"
    "                             duracion critica de la falla trifasica del caso (la primera\n"
    "                             F3, o la de la barra NAME): se mueven el evento que la\n"
    "                             despeja y todos los siguientes; la falla dura pasos enteros\n"
    "                             de su periodo; biseccion, o todas las duraciones con --scan;\n"
    "                             estable mientras la separacion angular maxima quede bajo\n"
    "                             DEGREES (por omision: tolerancia 0.001 s, nunca menor que el\n"
    "                             paso; umbral 180 grados); --json: un objeto JSON\n"
    "       kirvo screen CASE [--bus A,B,...] [--list FILE] [--no-open] [--fault-time S]\n"
    "                [--end S] [--step S] [--jobs N] [--target S] [--tolerance S]\n"
    "                [--threshold DEGREES] [--scan] [--json]\n"
    "                             duracion critica de cada contingencia: falla en cada barra\n"
    "                             despejada abriendo cada enlace de la barra (y sin abrir\n"
    "                             nada); tabla ordenada, CASE_screen.csv y CASE_screen.html\n"
    "                             (barras coloreadas contra --target, 0.1 s por omision);\n"
    "                             --jobs: busquedas en paralelo (por omision, los nucleos)\n"
    "       kirvo plot CASE [--reference N]\n"
    "                             swing-curve charts of a finished run: CASE.html and one\n"
    "                             SVG per quantity; angles also relative to machine N\n"
    "                             (default 1)\n"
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
  if (first == "screen") return kirvo::RunScreen(argc, argv);
  if (first == "plot") return kirvo::RunPlot(argc, argv);
  if (argc == 2 && !first.starts_with("-")) return kirvo::RunBatch(first);
  std::fputs(kUsage.data(), stderr);
  return kirvo::kExitUsage;
}
