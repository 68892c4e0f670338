// kirvo: transient (first-swing) stability study of a power system.
//
// Without arguments the program holds its console dialogue; with a case
// name it runs that case in batch; a first word naming a command runs that
// command, and one naming a network file (.m, .raw) runs kirvo run on it.
// See kirvo help.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/case_path.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "frontend/cct_command.h"
#include "frontend/export_command.h"
#include "frontend/front_end.h"
#include "frontend/import_command.h"
#include "frontend/modes_command.h"
#include "frontend/network_run.h"
#include "frontend/plot_command.h"
#include "frontend/run_signals.h"
#include "frontend/screen_command.h"
#include "frontend/screen_processes.h"
#include "textio/text_file.h"

namespace {

// The commands, by their first word, in the order of the help: one line
// each, with the command's own usage text.
struct Command {
  std::string_view name;
  kirvo::ExitStatus (*run)(int argc, char** argv);  // argv[1] is the command's name
  const char* const* usage;
};
constexpr Command kCommands[] = {
    {"cct", kirvo::RunCct, &kirvo::kCctUsage},
    {"screen", kirvo::RunScreen, &kirvo::kScreenUsage},
    {"modes", kirvo::RunModes, &kirvo::kModesUsage},
    {"plot", kirvo::RunPlot, &kirvo::kPlotUsage},
    {"export", kirvo::RunExport, &kirvo::kExportUsage},
    {"import", kirvo::RunImport, &kirvo::kImportUsage},
    {"run", kirvo::RunNetworkRun, &kirvo::kNetworkRunUsage},
};

// The batch run's options: one line each.
constexpr kirvo::OptionSpec kBatchOptions[] = {
    {"--threshold", true},
    {"--strict", false},
    {"--json", false},
};

constexpr const char* kBatchUsage =
    "uso: kirvo CASO [--threshold GRADOS] [--strict] [--json]\n"
    "  estudio por lotes de CASO.EST, sin dialogo ni pausas: escribe los mismos archivos que\n"
    "  la corrida interactiva; la salida estandar lleva solo el resumen y el veredicto,\n"
    "  ESTABLE, o PIERDE SINCRONISMO cuando la mayor separacion angular de los rotores llega\n"
    "  al umbral (con cuando y entre que maquinas); los demas mensajes van a la salida de\n"
    "  errores.  CASO puede llevar .EST (o .est) y una carpeta (casos/CASO1.EST): el caso\n"
    "  corre en su carpeta, donde queda todo lo que escribe, la traza KIRVOPAX.DBG incluida\n"
    "  --threshold G   umbral del veredicto, en grados (por omision 180)\n"
    "  --strict        estado de salida 4 cuando el caso pierde sincronismo\n"
    "  --json          el resumen como un objeto JSON, y nada mas\n";

constexpr const char* kHead =
    "kirvo: estudio de estabilidad transitoria (primera oscilacion) de un sistema electrico\n"
    "\n"
    "uso: kirvo\n"
    "  estudio interactivo: pregunta el nombre del caso (a lo sumo 30 bytes)\n";

constexpr const char* kTail =
    "uso: kirvo help [COMANDO]\n"
    "  este texto, o la ayuda de un comando (lo mismo que kirvo --help, kirvo COMANDO --help)\n"
    "uso: kirvo --version\n"
    "  la version del programa\n"
    "\n"
    "las opciones se escriben --opcion=valor o --opcion valor\n"
    "estado de salida (exit status): 0 fin normal; 1 falla de entrada/salida (o falta un\n"
    "archivo de la corrida); 2 caso rechazado o corrida abortada (plot y export: resultados\n"
    "de una corrida sin terminar o de un caso cambiado); 3 linea de comandos incorrecta;\n"
    "4 con --strict, el caso pierde sincronismo; 130 corrida interrumpida por SIGINT, 143\n"
    "detenida por SIGTERM (ambas con todos los archivos vaciados a disco); 141 quien leia la\n"
    "salida estandar la cerro (kirvo screen CASO | head -1), sin mensaje\n";

// The whole help: every command with every option, each from its own text.
void PrintHelp() {
  std::fputs(kHead, stdout);
  std::fputs("\n", stdout);
  std::fputs(kBatchUsage, stdout);
  for (const Command& command : kCommands) {
    std::fputs("\n", stdout);
    std::fputs(*command.usage, stdout);
  }
  std::fputs("\n", stdout);
  std::fputs(kTail, stdout);
}

// kirvo help [COMMAND].
int Help(int argc, char** argv) {
  if (argc == 2) {
    PrintHelp();
    return kirvo::FinishOutput();
  }
  const std::string_view topic = argv[2];
  for (const Command& command : kCommands) {
    if (argc == 3 && topic == command.name) {
      std::fputs(*command.usage, stdout);
      return kirvo::FinishOutput();
    }
  }
  std::string names;
  for (const Command& command : kCommands) names += " " + std::string(command.name);
  if (argc > 3) {
    return kirvo::Ended("help", kirvo::UsageError("un solo comando, no tambien '" +
                                                  std::string(argv[3]) + "'"));
  }
  return kirvo::Ended("help", kirvo::UsageError("no hay un comando '" + std::string(topic) +
                                                "'; los comandos son:" + names));
}

// A first word that names no command but was meant to: followed by another
// operand (the batch run takes one case only), or a few edits from a
// command's name while no case file has its name (a word with a folder is
// a case, never a command).  Its usage error, or "".
std::string UnknownCommand(int argc, char** argv) {
  const std::string_view first = argv[1];
  if (first.starts_with("-")) return {};
  std::vector<std::string_view> names{"help"};
  for (const Command& command : kCommands) names.push_back(command.name);
  const std::span<char* const> words(argv + 1, static_cast<std::size_t>(argc - 1));
  const kirvo::CaseLocation location = kirvo::LocateCase(first);
  bool unknown = kirvo::OperandCount(words, kBatchOptions) > 1;
  if (!unknown && location.folder.empty() && !kirvo::NearestCommand(first, names).empty()) {
    unknown = !kirvo::FileExists(location.name + ".EST");
  }
  return unknown ? kirvo::UnknownCommand(first, names) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  kirvo::IgnoreBrokenPipes();
  // Only screen shares its work among the processes an MPI launcher
  // started; any other command would run once per process, each writing
  // the same files.
  if (const int processes = kirvo::LauncherProcesses();
      processes > 1 && !(argc > 1 && std::string_view(argv[1]) == "screen")) {
    return kirvo::Ended("", kirvo::UsageError(
                                "iniciado como uno de " + std::to_string(processes) +
                                " procesos (mpirun): solo kirvo screen reparte su trabajo entre "
                                "ellos; ejecute las demas ordenes sin mpirun"));
  }
  if (argc == 1) return kirvo::RunInteractive();
  std::string_view first = argv[1];
  if (first == "--version") {
    std::fputs("kirvo 2.3\n", stdout);
    return kirvo::FinishOutput();
  }
  if (first == "help") return Help(argc, argv);
  for (const Command& command : kCommands) {
    if (first == command.name) return command.run(argc, argv);
  }
  // A network file (.m, .raw) in the case's place is kirvo run's.
  if (kirvo::IsNetworkFileName(argv[1])) return kirvo::RunNetworkFile(argc, argv);
  if (const std::string unknown = UnknownCommand(argc, argv); !unknown.empty()) {
    return kirvo::Ended("", kirvo::UsageError(unknown));
  }
  kirvo::CommandLine line;
  std::string error = kirvo::ReadCommandLine(
      std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), kBatchOptions, line);
  kirvo::BatchOptions options;
  if (error.empty() && !line.help) {
    error = kirvo::MissingCaseName(line.case_name, kirvo::LocateCase(line.case_name));
  }
  if (error.empty()) {
    if (const std::string* value = line.Value("--threshold")) {
      constexpr kirvo::NumberRule kDegrees = kirvo::PositiveNumber("un numero positivo de grados");
      if (const auto degrees = kirvo::ReadOptionNumber(*value, kDegrees)) {
        options.threshold = *degrees;
      } else {
        error = kirvo::BadNumber("--threshold", *value, kDegrees);
      }
    }
  }
  if (!error.empty()) return kirvo::Ended("", kirvo::UsageError(error));
  if (line.help) {
    PrintHelp();
    return kirvo::FinishOutput();
  }
  options.case_name = line.case_name;
  options.strict = line.Has("--strict");
  options.json = line.Has("--json");
  return kirvo::RunBatch(options);
}
