// kirvo: transient (first-swing) stability study of a power system.
//
// Without arguments the program holds its console dialogue; with a case
// name it runs that case in batch; a first word naming a command runs that
// command.  See kirvo help.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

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
  const char* const* usage;                          // its own help
};
constexpr Command kCommands[] = {
    {"cct", kirvo::RunCct, &kirvo::kCctUsage},
    {"plot", kirvo::RunPlot, &kirvo::kPlotUsage},
    {"export", kirvo::RunExport, &kirvo::kExportUsage},
};

// The batch run's options: one line each.
constexpr kirvo::OptionSpec kBatchOptions[] = {
    {"--threshold", true},
    {"--strict", false},
    {"--json", false},
};

constexpr std::string_view kUsage =
    "uso: kirvo                 estudio interactivo (pregunta el nombre del caso)\n"
    "     kirvo CASO [--threshold GRADOS] [--strict] [--json]\n"
    "                           estudio por lotes de CASO.EST, sin dialogo; la salida estandar\n"
    "                           lleva solo el resumen, con el veredicto: ESTABLE, o PIERDE\n"
    "                           SINCRONISMO cuando la mayor separacion angular de los rotores\n"
    "                           llega a GRADOS (por omision 180), con cuando y entre que maquinas\n"
    "                           --strict: estado de salida 4 si el caso pierde sincronismo\n"
    "                           --json: el resumen como un objeto JSON\n"
    "                           CASO puede llevar .EST y una carpeta (casos/CASO1.EST): el caso\n"
    "                           corre en su carpeta y todo lo que escribe queda junto a el\n"
    "     kirvo cct CASO [--bus NOMBRE] [--tolerance SEGUNDOS] [--threshold GRADOS]\n"
    "                           tiempo critico de despeje de la falla trifasica del caso\n"
    "                           (la primera F3, o la de la barra NOMBRE), por biseccion del\n"
    "                           tiempo de sus eventos de despeje; estable mientras la mayor\n"
    "                           separacion angular de los rotores queda por debajo de GRADOS\n"
    "                           (por omision: tolerancia 0.001 s, umbral 180 grados)\n"
    "     kirvo plot CASO [--reference N|NOMBRE|coi] [--threshold GRADOS] [--force]\n"
    "                           curvas de oscilacion de una corrida terminada: CASO.html\n"
    "                           (interactiva, con el veredicto) y un SVG por magnitud; angulos\n"
    "                           tambien relativos a la maquina N (por omision 1), a la maquina\n"
    "                           NOMBRE o al centro de inercia; --force dibuja tambien una\n"
    "                           corrida sin terminar o de un caso cambiado despues\n"
    "     kirvo export CASO [--format csv|json] [-o ARCHIVO] [--force]\n"
    "                           una tabla de una corrida terminada: el tiempo exacto y, por\n"
    "                           maquina, angulo, desviacion de velocidad, aceleracion,\n"
    "                           potencia electrica y acelerante (salida estandar o ARCHIVO)\n"
    "     kirvo help [COMANDO]  este texto, o la ayuda de cct, plot o export\n"
    "                           (lo mismo que kirvo --help, kirvo COMANDO --help)\n"
    "     kirvo --version       la version del programa\n"
    "las opciones se escriben --opcion=valor o --opcion valor\n"
    "estado de salida (exit status): 0 fin normal, 1 falla de entrada/salida (o falta un\n"
    "archivo), 2 caso rechazado o corrida abortada (plot y export: resultados de una corrida\n"
    "sin terminar o de un caso cambiado), 3 linea de comandos incorrecta, 4 con --strict,\n"
    "el caso pierde sincronismo\n";

int Help(int argc, char** argv) {
  if (argc <= 2) {
    std::fputs(kUsage.data(), stdout);
    return kirvo::kExitNormal;
  }
  const std::string_view topic = argv[2];
  for (const Command& command : kCommands) {
    if (topic == command.name) {
      std::fputs(*command.usage, stdout);
      return kirvo::kExitNormal;
    }
  }
  std::fprintf(stderr, "kirvo help: no hay ayuda de '%s'\n%s", argv[2], kUsage.data());
  return kirvo::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return kirvo::RunInteractive();
  std::string_view first = argv[1];
  if (first == "--version") {
    std::fputs("kirvo 2.3\n", stdout);
    return kirvo::kExitNormal;
  }
  if (first == "help") return Help(argc, argv);
  for (const Command& command : kCommands) {
    if (first == command.name) return command.run(argc, argv);
  }
  kirvo::CommandLine line;
  const std::string error = kirvo::ReadCommandLine(
      std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), kBatchOptions, line);
  kirvo::BatchOptions options;
  std::string wrong = error;
  if (wrong.empty()) {
    if (const std::string* value = line.Value("--threshold")) {
      if (!kirvo::ReadPositiveNumber(*value, options.threshold)) {
        wrong = "--threshold necesita un angulo positivo en grados, no '" + *value + "'";
      }
    }
  }
  if (!wrong.empty()) {
    std::fprintf(stderr, "kirvo: %s\n%s", wrong.c_str(), kUsage.data());
    return kirvo::kExitUsage;
  }
  if (line.help) {
    std::fputs(kUsage.data(), stdout);
    return kirvo::kExitNormal;
  }
  options.case_name = line.case_name;
  options.strict = line.Has("--strict");
  options.json = line.Has("--json");
  return kirvo::RunBatch(options);
}
