// kirvo: transient (first-swing) stability study of a power system.
//
// Without arguments the program holds its console dialogue; with a case
// name it runs that case in batch.  See --help.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "driver/cct_command.h"
#include "driver/front_end.h"
#include "importer/import_command.h"
#include "driver/screen_command.h"
#include "driver/run_signals.h"
#include "driver/modes_command.h"
#include "plot/plot_command.h"
#include "recordio/standard_output.h"
#include "study/exit_status.h"

namespace {

// The commands, by their first word: one line each.
struct Command {
  // Compared whole with the first argument, so these words are taken from case names: `kirvo plot`
  // runs the command, while `kirvo ./plot` goes on to the batch run.
  std::string_view name;
  // Receives argc and argv unshifted, so a command's own words start at argv[2], and its result
  // becomes the status of the process.
  kirvo::ExitStatus (*run)(int argc, char** argv);  // argv[1] is the command's name
};
// The usage text below is not built from this table; a new command needs an entry here and its
// lines there.
constexpr Command kCommands[] = {
    {"cct", kirvo::RunCct},
    {"plot", kirvo::RunPlot},
    {"import", kirvo::RunImport},
    {"screen", kirvo::RunScreen},
    {"modes", kirvo::RunModes},
};

// The batch run's options (none yet): one line each.
const std::vector<kirvo::OptionSpec> kBatchOptions = {};

// Printed through data() as a C string, which works because the view covers a whole literal with
// its closing null; a view of part of it would print on to the end of the literal. It goes to
// standard output for --help and to standard error after a bad command line.
constexpr std::string_view kUsage =
    "uso: kirvo                 estudio interactivo (pregunta el nombre del caso)\n"
    "     kirvo CASE            estudio por lotes de CASE.EST, sin dialogo; imprime un resumen\n"
    "     kirvo cct CASE [--bus NOMBRE] [--tolerance SEGUNDOS] [--threshold GRADOS]\n"
    "                    [--scan] [--json]\n"
    "                           duracion critica de la falla trifasica del caso (la primera\n"
    "                           F3, o la de la barra NOMBRE), en pasos enteros del periodo\n"
    "                           de falla, por biseccion o, con --scan, probandolas todas;\n"
    "                           estable mientras la mayor separacion angular de los rotores\n"
    "                           queda por debajo de GRADOS (por omision: tolerancia 0.001 s,\n"
    "                           nunca menor que el paso; umbral 180 grados); --json: JSON\n"
    "     kirvo screen CASE [--bus A,B,...] [--list ARCHIVO] [--no-open] [--fault-time S]\n"
    "                    [--end S] [--step S] [--jobs N] [--target S] [--tolerance S]\n"
    "                    [--threshold GRADOS] [--scan] [--json]\n"
    "                           duracion critica de cada contingencia: falla en cada barra\n"
    "                           despejada abriendo cada enlace de la barra (y sin abrir\n"
    "                           nada); tabla ordenada, CASE_screen.csv y CASE_screen.html\n"
    "                           (barras coloreadas contra --target, 0.1 s por omision);\n"
    "                           --jobs: busquedas en paralelo (por omision, los nucleos)\n"
    "     kirvo modes CASE [--state N] [--json]\n"
    "                           modos electromecanicos del modelo clasico linealizado en el\n"
    "                           equilibrio de prefalla (o en el estado al comienzo del\n"
    "                           periodo N): valor propio, frecuencia, razon de\n"
    "                           amortiguamiento y factores de participacion de las maquinas\n"
    "     kirvo plot CASE [--reference N]\n"
    "                           curvas de oscilacion de una corrida terminada: CASE.html y un\n"
    "                           SVG por magnitud; angulos tambien relativos a la maquina N\n"
    "                           (por omision 1)\n"
    "     kirvo import CASO.m --machines MAQUINAS.csv [--fault BARRA] [--clear S] ...\n"
    "                           un caso MATPOWER y su tabla de maquinas se vuelven el\n"
    "                           archivo de caso NOMBRE.EST, con su flujo de carga resuelto\n"
    "                           (ver kirvo import --help)\n"
    "     kirvo --help          este texto\n"
    "     kirvo --version       la version del programa\n"
    "las opciones se escriben --opcion=valor o --opcion valor\n"
    "estado de salida (exit status): 0 fin normal, 1 falla de entrada/salida, 2 caso\n"
    "rechazado o corrida abortada, 3 linea de comandos incorrecta, 130 corrida\n"
    "interrumpida por SIGINT, 143 detenida por SIGTERM (ambas con todos los archivos\n"
    "vaciados a disco)\n";

}  // namespace

// The first argument decides the route, tried in a fixed order: no argument, --version, a
// command's name, and last a batch command line. Moving the batch parser up would make it judge
// the commands' options, which kBatchOptions does not list.
int main(int argc, char** argv) {
  // Comes before any output, so that the setting holds on every route below.
  kirvo::IgnoreBrokenPipes();
  // The lines below read argv[1], so the run without arguments has to leave here.
  if (argc == 1) return kirvo::RunInteractive();
  std::string_view first = argv[1];
  // Recognised as the first word alone; in a later position it is left to the command or to the
  // batch parser.
  if (first == "--version") {
    std::fputs("kirvo 2.3\n", stdout);
    // fputs may leave the text in the stdio buffer, where a full disk has not yet shown itself.
    // The status therefore waits for FinishStandardOutput, and a failure there gives 1 instead of
    // 0.
    return kirvo::FinishStandardOutput() ? kirvo::kExitNormal : kirvo::kExitIoFailure;
  }
  for (const Command& command : kCommands) {
    if (first == command.name) return command.run(argc, argv);
  }
  kirvo::CommandLine line;
  // Starts at argv[1], since a batch run has no command word before the case name: `kirvo CASE`
  // has argc 2 and passes one word.
  const std::string error = kirvo::ReadCommandLine(
      std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), kBatchOptions, line);
  if (!error.empty()) {
    // The reason comes first and the usage after it, both on standard error, so a script that
    // captures standard output does not take them for results.
    std::fprintf(stderr, "kirvo: %s\n%s", error.c_str(), kUsage.data());
    return kirvo::kExitUsage;
  }
  // Looked at after the error, so a command line that fails to parse ends with status 3 even if it
  // also asks for help.
  if (line.help) {
    std::fputs(kUsage.data(), stdout);
    return kirvo::FinishStandardOutput() ? kirvo::kExitNormal : kirvo::kExitIoFailure;
  }
  // line lives until main returns, so the case name stays valid for the whole run even where it is
  // passed as a view.
  return kirvo::RunBatch(line.case_name);
}
