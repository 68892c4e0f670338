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
#include "plot/export_command.h"
#include "plot/plot_command.h"
#include "study/exit_status.h"

namespace {

// The commands, by their first word: one line each.
struct Command {
  std::string_view name;
  kirvo::ExitStatus (*run)(int argc, char** argv);  // argv[1] is the command's name
};
constexpr Command kCommands[] = {
    {"cct", kirvo::RunCct},
    {"plot", kirvo::RunPlot},
    {"export", kirvo::RunExport},
};

// The batch run's options (none yet): one line each.
const std::vector<kirvo::OptionSpec> kBatchOptions = {};

constexpr std::string_view kUsage =
    "uso: kirvo                 estudio interactivo (pregunta el nombre del caso)\n"
    "     kirvo CASE            estudio por lotes de CASE.EST, sin dialogo; imprime un resumen\n"
    "     kirvo cct CASE [--bus NOMBRE] [--tolerance SEGUNDOS] [--threshold GRADOS]\n"
    "                           tiempo critico de despeje de la falla trifasica del caso\n"
    "                           (la primera F3, o la de la barra NOMBRE), por biseccion del\n"
    "                           tiempo de sus eventos de despeje; estable mientras la mayor\n"
    "                           separacion angular de los rotores queda por debajo de GRADOS\n"
    "                           (por omision: tolerancia 0.001 s, umbral 180 grados)\n"
    "     kirvo plot CASE [--reference N|NOMBRE|coi] [--threshold GRADOS] [--force]\n"
    "                           curvas de oscilacion de una corrida terminada: CASE.html y un\n"
    "                           SVG por magnitud; angulos tambien relativos a la maquina N\n"
    "                           (por omision 1), a la maquina NOMBRE o al centro de inercia\n"
    "     kirvo export CASE [--format csv|json] [-o ARCHIVO] [--force]\n"
    "                           una tabla de una corrida terminada: el tiempo exacto y, por\n"
    "                           maquina, angulo, desviacion de velocidad, aceleracion,\n"
    "                           potencia electrica y acelerante\n"
    "     kirvo --help          este texto\n"
    "     kirvo --version       la version del programa\n"
    "las opciones se escriben --opcion=valor o --opcion valor\n"
    "estado de salida (exit status): 0 fin normal, 1 falla de entrada/salida, 2 caso\n"
    "rechazado o corrida abortada, 3 linea de comandos incorrecta\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return kirvo::RunInteractive();
  std::string_view first = argv[1];
  if (first == "--version") {
    std::fputs("kirvo 2.3\n", stdout);
    return kirvo::kExitNormal;
  }
  for (const Command& command : kCommands) {
    if (first == command.name) return command.run(argc, argv);
  }
  kirvo::CommandLine line;
  const std::string error = kirvo::ReadCommandLine(
      std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), kBatchOptions, line);
  if (!error.empty()) {
    std::fprintf(stderr, "kirvo: %s\n%s", error.c_str(), kUsage.data());
    return kirvo::kExitUsage;
  }
  if (line.help) {
    std::fputs(kUsage.data(), stdout);
    return kirvo::kExitNormal;
  }
  return kirvo::RunBatch(line.case_name);
}
