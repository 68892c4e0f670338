#include "frontend/screen_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "cli/case_name_check.h"
#include "cli/case_path.h"
#include "cli/command_line.h"
#include "energy/study_estimate.h"
#include "frontend/clearing_report.h"
#include "frontend/contingency_curves.h"
#include "frontend/file_units.h"
#include "frontend/network_screen.h"
#include "frontend/progress_line.h"
#include "frontend/run_signals.h"
#include "frontend/screen_outputs.h"
#include "frontend/screen_processes.h"
#include "frontend/screen_search.h"
#include "frontend/screen_table.h"
#include "frontend/search_bytes.h"
#include "frontend/search_options.h"
#include "recordio/file_open.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/standard_output.h"
#include "recordio/whole_file.h"
#include "study/case_files.h"
#include "study/clearing_time.h"
#include "study/screen_times.h"
#include "study/trial_durations.h"
#include "textio/text_file.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The screen command's options.
constexpr OptionSpec kScreenOptions[] = {
    {"--bus", true},       {"--list", true},      {"--fault-time", true}, {"--end", true},
    {"--step", true},      {"--jobs", true},      {"--target", true},     {"--tolerance", true},
    {"--threshold", true}, {"--no-open", false},  {"--scan", false},      {"--json", false},
};

struct ScreenOptions {
  SearchSettings search;
  ContingencyChoice choice;
  std::string list_file;
  std::optional<double> fault_time, end, step;
  double target = 0.1;
  int jobs = 1;
  bool json = false;
};

// A time written into an F8.4 field: at most four decimals, below 1000 s.
double CaseTime(const std::string& option, const std::string& text, bool positive) {
  const double value = OptionNumber(option, text,
                                    positive ? kPositiveSeconds : AnyNumber("un numero de segundos"));
  const double ticks = value * kTicksPerSecond;
  if (std::fabs(ticks - std::round(ticks)) > 1e-6 * std::max(1.0, std::fabs(ticks)) ||
      value < 0.0 || value > 999.9999) {
    throw UsageError("la opcion " + option + " necesita un tiempo de 0 a 999.9999 s con a lo "
                     "sumo cuatro decimales, no '" + text + "'");
  }
  return std::round(ticks) / kTicksPerSecond;
}

ScreenOptions ReadOptions(const CommandLine& c) {
  ScreenOptions o;
  o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto value = [&](const char* option) { return *c.Value(option); };
  if (c.Has("--tolerance")) {
    o.search.tolerance = OptionNumber("--tolerance", value("--tolerance"), kPositiveSeconds);
  }
  if (c.Has("--threshold")) {
    o.search.threshold_degrees = OptionNumber("--threshold", value("--threshold"), kPositiveDegrees);
  }
  if (c.Has("--target")) o.target = OptionNumber("--target", value("--target"), kPositiveSeconds);
  if (c.Has("--jobs")) {
    // Any whole number of jobs is taken: the pool has at most as many
    // threads as it can use, so a larger number only says "as many as you can".
    const double jobs = OptionNumber("--jobs", value("--jobs"),
                                     WholeNumber("un entero de al menos 1", 1, 1e18));
    o.jobs = static_cast<int>(std::min(jobs, static_cast<double>(std::numeric_limits<int>::max())));
  }
  if (c.Has("--fault-time")) o.fault_time = CaseTime("--fault-time", value("--fault-time"), false);
  if (c.Has("--end")) o.end = CaseTime("--end", value("--end"), true);
  if (c.Has("--step")) o.step = CaseTime("--step", value("--step"), true);
  if (c.Has("--bus")) {
    for (const std::string& name : NameList("--bus", value("--bus"))) {
      if (name.size() > 8) throw UsageError("--bus: el nombre '" + name + "' tiene mas de 8 caracteres");
      Name bus;
      bus.Assign(name);
      o.choice.buses.push_back(bus);
    }
  }
  if (c.Has("--list")) {
    o.list_file = value("--list");
    if (c.Has("--bus") || c.Has("--no-open")) {
      throw UsageError("--list da las contingencias: no se combina con --bus ni --no-open");
    }
  }
  o.choice.no_open = !c.Has("--no-open");
  o.search.scan = c.Has("--scan");
  o.json = c.Has("--json");
  return o;
}

// The times of the contingencies: the case's own, or the options'.
ScreenTimes TimesOf(const CaseOutline& outline, const ScreenOptions& o,
                    std::vector<std::string>& notes) {
  return ChooseScreenTimes(outline, {o.fault_time, o.end, o.step}, {"--fault-time", "--step"},
                           notes);
}

// The search of one contingency, on any thread; nullopt when a SIGINT or
// SIGTERM stopped it (the signal stays recorded, and the other threads stop
// at their next step or before their next search).
std::optional<ContingencySearch> SearchOne(const CaseOutline& outline, const Contingency& c,
                                           const ScreenTimes& times, const ScreenOptions& o,
                                           const std::string& case_file_name,
                                           InterruptCheck& interrupts) {
  if (InterruptSignal() != 0) return std::nullopt;
  try {
    return SearchContingency(ContingencyCase(outline, c, times), case_file_name,
                             std::string(c.fault_bus.view()), o.search, &interrupts);
  } catch (const RunInterrupted&) {
    return std::nullopt;
  }
}

// Runs every contingency's search, on this process's threads and on the
// workers of an MPI job; results in list order.  All threads are joined
// before RunInterrupted goes on.
void RunSearches(ScreenSummary& summary, const CaseOutline& outline, const ScreenOptions& o,
                 const std::string& case_file_name, ScreenProcesses& processes) {
  CountProgress progress("contingencia", summary.outcomes.size());
  InterruptCheck interrupts;
  SpreadWork work;
  work.tasks = summary.outcomes.size();
  work.jobs = o.jobs;
  work.run = [&](std::size_t i) {
    ScreenOutcome& outcome = summary.outcomes[i];
    std::optional<ContingencySearch> found =
        SearchOne(outline, outcome.contingency, summary.times, o, case_file_name, interrupts);
    if (!found) return false;
    outcome.result = std::move(found->result);
    outcome.energy = std::move(found->energy);
    outcome.error = std::move(found->error);
    return true;
  };
  work.decode = [&](std::size_t i, std::string_view bytes) {
    ContingencySearch found = DecodeSearch(bytes);
    ScreenOutcome& outcome = summary.outcomes[i];
    outcome.result = std::move(found.result);
    outcome.energy = std::move(found.energy);
    outcome.error = std::move(found.error);
  };
  work.finished = [&] { progress.Done(); };
  try {
    processes.Spread(work);
  } catch (const IoFailure&) {
    // A thread that could not start: an interruption still comes first.
    progress.Clear();
    StopIfInterrupted();
    throw;
  }
  progress.Clear();
  StopIfInterrupted();
}

// A worker of an MPI job: the searches the writer deals to it, each sent
// back as bytes.
void RunWorkerSearches(const CaseOutline& outline, const std::vector<Contingency>& list,
                       const ScreenTimes& times, const ScreenOptions& o,
                       const std::string& case_file_name, ScreenProcesses& processes) {
  InterruptCheck interrupts;
  std::vector<ContingencySearch> found(list.size());
  SpreadWork work;
  work.tasks = list.size();
  work.jobs = o.jobs;
  work.run = [&](std::size_t i) {
    std::optional<ContingencySearch> one =
        SearchOne(outline, list[i], times, o, case_file_name, interrupts);
    if (!one) return false;
    found[i] = std::move(*one);
    return true;
  };
  work.encode = [&](std::size_t i) {
    std::string bytes = EncodeSearch(found[i]);
    found[i] = {};
    return bytes;
  };
  processes.Spread(work);
}

// The case file's text outlined (what every process of a job does with
// the text the writer read).
CaseOutline OutlineScreenedCase(const std::string& text, const FileNames& names) {
  const std::string case_file_name(names.case_file.view());
  return OutlineCase(ReadStudiedCase(text, case_file_name), case_file_name);
}

// The case file read whole (its identity to read) and outlined; its two
// title lines go to the summary.
CaseOutline ReadScreenedCase(const FileNames& names, ScreenSummary& summary, std::string& text,
                             std::vector<FileIdentity>& read) {
  text = ReadCaseText(OpenedName(names.case_file));
  read.push_back(IdentityOfFile(OpenedName(names.case_file), "the case file"));
  CaseOutline outline = OutlineScreenedCase(text, names);
  const std::size_t first_end = text.find('\n');
  summary.titles[0] = text.substr(0, first_end);
  if (first_end != std::string::npos) {
    summary.titles[1] = text.substr(first_end + 1, text.find('\n', first_end + 1) - first_end - 1);
  }
  return outline;
}

// A --tolerance wider than the range of every contingency's durations.
void CheckTolerance(double tolerance, const ScreenTimes& times) {
  const double width = ContingencyRangeWidth(times);
  if (tolerance > width) {
    throw UsageError("la tolerancia de --tolerance (" + ShowNumber(tolerance) +
                     " s) es mayor que el rango de duraciones de la falla (" +
                     ShowNumber(width) + " s)");
  }
}

// The text of the --list file (its identity to read), empty without one.
std::string ReadListText(const ScreenOptions& o, std::vector<FileIdentity>& read) {
  if (o.list_file.empty()) return {};
  std::string text =
      ReadWholeFile(o.list_file, kMaxContingencyListBytes, nullptr, {}, kMaxContingencyListLine);
  read.push_back(IdentityOfFile(o.list_file, "the contingency list"));
  return text;
}

// The contingencies of the --list file's text, else the automatic list of
// the case.
std::vector<Contingency> ChosenContingencies(const CaseOutline& outline, const ScreenOptions& o,
                                             const std::string& list_text) {
  std::vector<Contingency> list = o.list_file.empty()
                                      ? ListContingencies(outline, o.choice)
                                      : ReadContingencyList(outline, list_text, o.list_file);
  if (list.empty()) throw UsageError("no hay contingencias que cribar");
  return list;
}

}  // namespace

const char* const kScreenUsage =
    "uso: kirvo screen CASO [--bus A,B,...] [--list ARCHIVO] [--no-open] [--fault-time S]\n"
    "                       [--end S] [--step S] [--jobs N] [--target S] [--tolerance S]\n"
    "                       [--threshold GRADOS] [--scan] [--json]\n"
    "  duracion critica de cada contingencia del caso: una falla trifasica franca en cada\n"
    "  barra (o en las de --bus, por nombre o numero de registro) al tiempo de la\n"
    "  primera F3 del caso (o --fault-time), despejada por la extincion de la falla y\n"
    "  la apertura de un enlace de la barra, una contingencia por enlace, y sin abrir\n"
    "  nada (salvo --no-open); o las de --list (una por linea: la barra en falla y los\n"
    "  enlaces DESDE-HASTA que se abren).  El paso y el fin son los del caso (o --step,\n"
    "  --end); el criterio, el de kirvo cct.  Escribe la tabla de las 50 mas criticas\n"
    "  (en 80 columnas, o el ancho de COLUMNS o del terminal), CASO_screen.csv con todas\n"
    "  y CASO_screen.html (barras en rojo cuando la duracion critica es menor que\n"
    "  --target, 0.1 s por omision); --json: un objeto JSON; --jobs N busquedas en\n"
    "  paralelo (por omision, los nucleos de la maquina).  Cada contingencia lleva\n"
    "  tambien la duracion critica estimada por la\n"
    "  funcion de energia transitoria (columna ENERGIA).  Con mpirun -np N (kirvo\n"
    "  construido con MPI) las contingencias se reparten entre los N procesos, de\n"
    "  --jobs hilos cada uno (1 por omision); el proceso 0 lee el caso y escribe todo.\n"
    "  Una red MATPOWER o PSS/E (RED.m, RED.raw) se criba con el motor disperso: vea\n"
    "  kirvo screen RED.m --help\n";

namespace {

// A worker of an MPI job: the same screening from the writer's texts,
// nothing printed or written unless it fails.
ExitStatus ScreenAsWorker(int argc, char** argv, ScreenProcesses& processes) {
  // The writer reads the same command line first, and says what is wrong
  // with it.
  const std::optional<std::vector<std::string>> inputs = processes.ShareInputs(nullptr);
  if (!inputs) return kExitNormal;
  // Anything but the case's text and the list's ends the job: waiting for
  // tasks that never come would hold every process.
  if (inputs->size() != 2) {
    throw IoFailure::AtPosition({}, 0, 0, "datos del caso incomprensibles del proceso 0");
  }
  const CommandLine command = ReadSearchCommand(argc, argv, kScreenOptions);
  ScreenOptions options = ReadOptions(command);
  if (!command.Has("--jobs")) options.jobs = 1;
  // The case's folder need not exist here (another host): only its name
  // is taken, for the messages.
  const FileNames names = FormFileNames(CaseName(LocateCase(command.case_name).name));
  const CaseOutline outline = OutlineScreenedCase((*inputs)[0], names);
  std::vector<std::string> notes;
  const ScreenTimes times = TimesOf(outline, options, notes);
  const std::vector<Contingency> list = ChosenContingencies(outline, options, (*inputs)[1]);
  RunWorkerSearches(outline, list, times, options, std::string(names.case_file.view()),
                    processes);
  return kExitNormal;
}

}  // namespace

ExitStatus RunScreen(int argc, char** argv) {
  // A network file (.m, .raw) is studied by the sparse engine.
  if (NamesNetwork(argc, argv)) return RunNetworkScreen(argc, argv);
  ScreenProcesses processes;
  const ExitStatus status = RunStoppable("screen", [&] {
    processes.Join();
    if (!processes.writer()) return ScreenAsWorker(argc, argv, processes);
    InputsToWorkers workers(processes);
    const CommandLine command = ReadSearchCommand(argc, argv, kScreenOptions);
    ScreenOptions options = ReadOptions(command);
    // In a job each process takes one thread unless --jobs says otherwise:
    // the launcher already puts one process per core it was given.
    if (processes.count() > 1 && !command.Has("--jobs")) options.jobs = 1;
    if (command.help) {
      std::fputs(kScreenUsage, stdout);
      return FinishOutput();
    }
    const CaseLocation location = EnteredCase(command.case_name);
    const FileNames names = FormFileNames(CaseName(location.name));
    ScreenSummary summary;
    summary.case_name = std::string(CaseName(location.name).trimmed());
    summary.threshold_degrees = options.search.threshold_degrees;
    summary.tolerance = options.search.tolerance;
    summary.target = options.target;
    summary.scanned = options.search.scan;
    // The files read, which neither output may be.
    std::vector<FileIdentity> read;
    std::string case_text;
    const CaseOutline outline = ReadScreenedCase(names, summary, case_text, read);
    summary.times = TimesOf(outline, options, summary.notes);
    if (command.Has("--tolerance")) CheckTolerance(options.search.tolerance, summary.times);
    const std::string list_text = ReadListText(options, read);
    for (const Contingency& c : ChosenContingencies(outline, options, list_text)) {
      summary.outcomes.push_back({c, std::nullopt, std::nullopt, {}});
    }
    workers.Share({std::move(case_text), list_text});
    RunSearches(summary, outline, options, std::string(names.case_file.view()), processes);
    ExitStatus status = kExitNormal;
    for (const ScreenOutcome& o : summary.outcomes) {
      if (!o.result && !o.contingency.isolates) status = kExitRefused;
    }
    for (const char* option : {"--fault-time", "--end", "--step"}) {
      if (command.Has(option)) summary.plot_options += std::string(" ") + option + " " + *command.Value(option);
    }
    if (!WriteScreenFiles(summary, read)) status = kExitIoFailure;
    // The swing curves of the most critical contingency, which the page links to.
    std::vector<std::string> curves;
    if (RunToExitStatus("screen", [&] {
          curves = WriteMostCriticalCurves(outline, summary, std::string(names.case_file.view()), read);
          return kExitNormal;
        }) != kExitNormal) {
      status = kExitIoFailure;
    }
    if (options.json) {
      std::printf("%s\n", ScreenJson(summary).c_str());
    } else {
      const int width = TableWidth(stdout);
      PrintScreenTable(stdout, summary, width,
                       InCaseFolder(location.folder, summary.case_name + "_screen.csv"));
      std::fputs(LineAfterTable("archivos: " +
                                    InCaseFolder(location.folder, summary.case_name + "_screen.csv") +
                                    ", " +
                                    InCaseFolder(location.folder, summary.case_name + "_screen.html"),
                                width)
                     .c_str(),
                 stdout);
      std::string pages;
      for (const std::string& file : curves) {
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".html") == 0) {
          pages += (pages.empty() ? "" : ", ") + InCaseFolder(location.folder, file);
        }
      }
      if (!pages.empty()) {
        std::fputs(LineAfterTable("curvas de la contingencia mas critica: " + pages, width).c_str(),
                   stdout);
      }
    }
    // A failed file outweighs a reader gone.
    return FinishOutputAfter(status);
  });
  return processes.Finish(status);
}

}  // namespace kirvo
