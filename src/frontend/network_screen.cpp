/*
 * Finds the critical fault duration of one fault (cct) or of a list of contingencies (screen) on a
 * network. PartWords splits the command line, kirvo run's parser and planner build the study, and
 * the searches share one NetworkClearingStudy while each works on its own stepper. Outcome i
 * belongs to contingency i throughout, whether a thread here found it or a worker sent it. In a
 * job of several processes the writer reads the files and shares their texts, the workers plan the
 * same list from them, and the writer alone makes the outputs.
 */
#include "frontend/network_screen.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "energy/clearing_estimate.h"
#include "frontend/clearing_report.h"
#include "frontend/network_curves.h"
#include "frontend/network_run.h"
#include "frontend/network_setup.h"
#include "frontend/progress_line.h"
#include "frontend/run_signals.h"
#include "frontend/screen_outputs.h"
#include "frontend/screen_processes.h"
#include "frontend/screen_search.h"
#include "frontend/search_bytes.h"
#include "frontend/screen_table.h"
#include "frontend/screening_command.h"
#include "frontend/search_options.h"
#include "recordio/file_open.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/whole_file.h"
#include "sparse/sparse_error.h"
#include "study/network_clearing.h"
#include "study/network_contingencies.h"
#include "textio/json_text.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The options of the search itself; the rest are kirvo run's.
constexpr OptionSpec kCctSearchOptions[] = {
    {"--tolerance", true}, {"--scan", false},
};
// PartWords looks up words here first, so a name in this table goes to the search even if kirvo
// run had an option of the same name.
constexpr OptionSpec kScreenSearchOptions[] = {
    {"--all", false},   {"--bus", true},       {"--list", true},  {"--no-open", false},
    {"--jobs", true},   {"--target", true},    {"--tolerance", true}, {"--scan", false},
    {"--contab", true},
};
// kirvo run's options that a search sets itself.
constexpr std::string_view kNotForCct[] = {"--clear", "--reclose", "--trip-generator", "--strict",
                                           "--events"};
// Longer than the list for cct, because a screening also chooses the faulted bus itself and its
// faults are bolted, with no impedance to give.
constexpr std::string_view kNotForScreen[] = {"--fault",   "--clear",   "--reclose",
                                              "--trip-generator", "--strict", "--fault-r",
                                              "--fault-x", "--events"};

// The words of the command line parted between the search's options and
// kirvo run's (the network file goes to both).
struct PartedWords {
  // The pointers are those of argv, or of a buffer that a caller adds, and are not copies: what
  // they point to must outlive this struct.
  std::vector<char*> run;
  std::vector<char*> search;
};

// Starts at argv[2], after the program and the command's name. A word not in the search's table
// goes to kirvo run's parser unexamined, so an unknown option is reported there and the values of
// run's options follow their names by themselves.
PartedWords PartWords(int argc, char** argv, std::span<const OptionSpec> search,
                      std::span<const std::string_view> refused, const char* command) {
  PartedWords p;
  for (int i = 2; i < argc; ++i) {
    const std::string_view word = argv[i];
    // "--jobs=4" is looked up as "--jobs"; a word without '=' is compared whole, because substr
    // with npos takes all of it.
    const std::string_view name = word.substr(0, word.find('='));
    const auto option = std::find_if(search.begin(), search.end(),
                                   [&](const OptionSpec& s) { return s.name == name; });
    if (option == search.end()) {
      if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
        throw UsageError(std::string(name) + " no se usa con kirvo " + command +
                         " sobre una red: la busqueda fija la falla y su despeje");
      }
      p.run.push_back(argv[i]);
      // The network file is expected as the first word. Both parsers need it, as each reports a
      // missing file name.
      if (i == 2) p.search.push_back(argv[i]);
      continue;
    }
    p.search.push_back(argv[i]);
    // "--jobs 4" takes the next word along; "--jobs=4" has its value already. When the value is
    // missing at the end of the line, the name goes alone and the search's parser reports it.
    if (option->takes_value && word.find('=') == std::string_view::npos && i + 1 < argc) {
      p.search.push_back(argv[++i]);
    }
  }
  return p;
}

// kirvo run's options, read as kirvo run reads them.
NetworkRunOptions RunOptions(const std::vector<char*>& words) {
  // Turns the parser's message into a UsageError. With --help the options come back without the
  // checks between them, so callers look at help before using the rest.
  NetworkRunOptions o;
  if (const std::string error = ParseNetworkRunArguments(words, o); !error.empty()) {
    throw UsageError(error);
  }
  return o;
}

CommandLine SearchLine(const std::vector<char*>& words, std::span<const OptionSpec> options) {
  CommandLine line;
  std::string error = ReadCommandLine(words, options, line);
  // Gives the same wording for a missing network file as ParseNetworkRunArguments does.
  if (error == "falta el nombre del caso") error = "falta el archivo de la red (.m o .raw)";
  if (!error.empty()) throw UsageError(error);
  return line;
}

// The threshold comes from kirvo run's options, so the search judges with the same angle as a
// plain run. Without --tolerance the default of SearchSettings stays.
SearchSettings Settings(const CommandLine& line, const NetworkRunOptions& o) {
  SearchSettings s;
  if (const std::string* v = line.Value("--tolerance")) {
    s.tolerance = OptionNumber("--tolerance", *v, kPositiveSeconds);
  }
  s.threshold_degrees = o.threshold;
  s.scan = line.Has("--scan");
  return s;
}


// What a contingency's failure says in the outputs.
std::string FailureText(const SparseError& e) {
  // Gives text instead of throwing, unlike RefuseNetworkStudy: in a screening a contingency that
  // fails keeps its message in its own outcome while the others go on.
  switch (e.kind()) {
    case SparseErrorKind::kSingularNetwork:
      return PrintableText(std::string("la matriz de la red es singular: ") + e.what());
    case SparseErrorKind::kNotConverged:
      return PrintableText(std::string("el flujo de carga no converge: ") + e.what());
    default:
      return PrintableText(e.what());
  }
}

void CheckTolerance(bool given, const SearchSettings& s, const DurationRange& range) {
  const double width = RangeWidth(range);
  // Only a tolerance typed by the user is refused. If the default is wider than the range of
  // durations, the search goes ahead with it.
  if (given && s.tolerance > width) {
    throw UsageError("la tolerancia de --tolerance (" + ShowNumber(s.tolerance) +
                     " s) es mayor que el rango de duraciones de la falla (" + ShowNumber(width) +
                     " s)");
  }
}

// The study is built from the times and the criterion of kirvo run's options. RefuseNetworkStudy
// does not return, so the catch needs no value after it.
NetworkClearingStudy PrepareStudy(const PlannedNetworkStudy& plan, const NetworkRunOptions& o) {
  try {
    return NetworkClearingStudy(plan.model, plan.constants, plan.study.frequency,
                                {.fault_time = o.fault_time, .step = o.step, .end = o.end},
                                o.criterion == VerdictCriterion::kRelative, o.threshold);
  } catch (const SparseError& e) {
    RefuseNetworkStudy(e);
  }
}

const char* CriterionNote(const NetworkRunOptions& o) {
  return o.criterion == VerdictCriterion::kRelative
             ? "criterio relativo: el mayor cambio de la separacion angular de dos maquinas desde "
               "su valor de prefalla"
             : "criterio absoluto: la separacion angular misma";
}

// The network file's name without its folder and suffix.
std::string NetworkName(const std::string& path) {
  // "grids/case39.m" gives "case39" and "a.b.raw" gives "a.b". A name whose only dot is its first
  // character is kept whole, so the result is not empty for it.
  std::string name = path.substr(path.find_last_of('/') == std::string::npos
                                     ? 0
                                     : path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The steppers of a screening, one per thread at most, handed out and
// back: a contingency's numbers do not depend on the stepper it runs on.
class StepperPool {
 public:
  // Keeps a reference: the network must outlive the pool. The pool starts empty and grows as
  // threads ask.
  explicit StepperPool(const SparseNetwork& network) : network_(network) {}
  std::unique_ptr<SparseStepper> Take() {
    {
      // The lock covers just the look at the free list. Building a stepper happens after it is
      // released, so a thread that needs a new one does not hold up the others.
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<SparseStepper> s = std::move(free_.back());
        free_.pop_back();
        return s;
      }
    }
    return std::make_unique<SparseStepper>(network_);
  }
  // Must follow each Take once the search is over; a stepper not given back is destroyed with its
  // owner and the pool has to build another.
  void Give(std::unique_ptr<SparseStepper> s) {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(s));
  }

 private:
  const SparseNetwork& network_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SparseStepper>> free_;
};

// The energy estimate as the outputs show it.
EnergyEstimate EnergyOf(const NetworkSearch& found, const NetworkClearingStudy& study) {
  // The estimate counts in steps; the study turns them into seconds, on the same scale as the
  // durations searched. Without an estimate just the reason it is missing is filled in.
  EnergyEstimate e;
  if (found.estimate.steps) {
    e.clearing_time = study.clearing_time(*found.estimate.steps);
    e.critical_energy = found.estimate.critical_energy;
    e.exit_time = study.clearing_time(found.estimate.exit_step);
  } else {
    e.missing = found.estimate.missing;
  }
  return e;
}

// No --bus gives an empty list, the same as --all does: --all is looked at only for clashes with
// other options, not here.
std::vector<long> BusList(const std::string* value) {
  std::vector<long> buses;
  if (value == nullptr) return buses;
  constexpr NumberRule kBus = WholeNumber("un numero de barra", 1, 1e15);
  for (const std::string& item : NameList("--bus", *value)) {
    const std::optional<double> bus = ReadBusNumber(item, kBus);
    if (!bus) throw UsageError(BadNumber("--bus", item, kBus));
    buses.push_back(static_cast<long>(*bus));
  }
  return buses;
}

int Jobs(const CommandLine& line) {
  // hardware_concurrency may return 0 when the count is unknown; the maximum makes that 1.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (const std::string* v = line.Value("--jobs")) {
    const double n = OptionNumber("--jobs", *v, WholeNumber("un entero de al menos 1", 1, 1e18));
    // Capped before the cast, since the rule lets through values up to 1e18, far beyond what an
    // int holds.
    jobs = static_cast<int>(std::min(n, 1e6));
  }
  return jobs;
}

// The record of the screening's command beside its outputs
// (frontend/screening_command.h): the words after "screen" and the files
// it read, by size and digest.
void WriteScreeningRecord(int argc, char** argv, const NetworkScreenCommand& command,
                          const std::string& name, std::span<const FileIdentity> read) {
  ScreeningCommand record;
  // The words are stored as typed, not as parsed, from the network file onward.
  for (int i = 2; i < argc; ++i) record.words.emplace_back(argv[i]);
  const NetworkRunOptions& o = command.options;
  std::vector<std::string> paths = {o.network_path};
  // "typical" is a choice of data and not a file, so it is left out of the list of files.
  if (!o.machines.empty() && o.machines != "typical") paths.push_back(o.machines);
  if (!o.dyr_path.empty()) paths.push_back(o.dyr_path);
  for (const std::string* file : {command.request.list_file, command.request.contingency_table}) {
    if (file != nullptr) paths.push_back(*file);
  }
  // Runs once the searches are done, so these identities are those of the files at that moment,
  // apart from the ones in read that were taken while planning.
  for (const std::string& path : paths) record.files.push_back(FileAsItIs(path));
  ReplaceWholeFile(ScreeningCommandFileOf(name), ScreeningCommandText(record), read);
}

// The searches of a screening's contingencies, each into its outcome, one
// at a time on any thread: each search takes a stepper from the pool.
class OutcomeSearch {
 public:
  // Holds references to the screening and the plan, which must outlive it, and needs
  // screening.study to be set already: the pool is built from its network.
  OutcomeSearch(NetworkScreening& screening, const PlannedNetworkStudy& plan,
                std::function<bool()> stop_requested)
      : screening_(screening),
        plan_(plan),
        stop_requested_(std::move(stop_requested)),
        steppers_(screening.study->network()) {}

  // Contingency i's search, its outcome (or why it could not run) into the
  // summary; false, the outcome left empty, once stop_requested() is true
  // before the search or one of its trials.
  bool Run(std::size_t i) {
    if (stop_requested_()) return false;
    const NetworkClearingStudy& study = *screening_.study;
    // Threads write without a lock because each has an index of its own. That holds as long as the
    // outcomes vector is not resized while searches run.
    ScreenOutcome& outcome = screening_.summary.outcomes[i];
    // The search has no return value for stopping, so the hook throws instead. The exception is
    // caught below, in the same call, and serves just to leave the search between two trials.
    const auto before_trial = [this] {
      if (stop_requested_()) throw RunInterrupted{0};
    };
    std::unique_ptr<SparseStepper> stepper = steppers_.Take();
    bool searched = true;
    try {
      NetworkSearch found =
          SearchNetworkContingency(study, *stepper, screening_.list[i].run, screening_.settings,
                                   plan_.machine_names, true, before_trial);
      // Assigned to the outcome only after the search has returned, so an interrupted one leaves
      // both fields empty.
      outcome.energy = EnergyOf(found, study);
      outcome.result = std::move(found.result);
    } catch (const RunInterrupted&) {
      searched = false;  // the others stop before their next trial
    } catch (const SparseError& e) {
      // An engine failure or a broken rule of the search becomes this contingency's text. The call
      // still returns true, because the contingency has been dealt with and the rest should go on.
      outcome.error = FailureText(e);
    } catch (const std::logic_error& e) {
      outcome.error = PrintableText(e.what());
    }
    // Reached after the handled exceptions as well as after success, so the stepper goes back to
    // the pool in those cases too.
    steppers_.Give(std::move(stepper));
    return searched;
  }

 private:
  NetworkScreening& screening_;
  const PlannedNetworkStudy& plan_;
  const std::function<bool()> stop_requested_;
  StepperPool steppers_;
};

// The list's or table's text: the one given, else its file's, kept when
// there is a place for it.
std::string ContingencyText(const std::string& file, NetworkInputTexts* texts) {
  // A worker arrives with the text already set and does not touch the file. The writer arrives
  // with it unset, reads the file and leaves a copy to be shared. With a null texts the file is
  // just read.
  if (texts != nullptr && texts->contingencies) return *texts->contingencies;
  std::string text =
      ReadWholeFile(file, kMaxContingencyListBytes, nullptr, {}, kMaxContingencyListLine);
  if (texts != nullptr) texts->contingencies = text;
  return text;
}

}  // namespace

const char* const kNetworkCctUsage =
    "uso: kirvo cct RED.m|RED.raw --fault BARRA [--open F-T,...] [--tolerance S] [--scan]\n"
    "                    [--json] [opciones de kirvo run]\n"
    "  duracion critica de la falla trifasica en la barra BARRA de una red, con el motor\n"
    "  disperso: el despeje (y la apertura de las ramas de --open) se mueve en pasos enteros\n"
    "  desde --fault-time hasta el ultimo paso antes de --end; veredicto por el criterio de\n"
    "  kirvo run (--criterion, relativo por omision; --threshold)\n";

const char* const kNetworkScreenUsage =
    "uso: kirvo screen RED.m|RED.raw [--all] [--bus A,B,...] [--list ARCHIVO] [--no-open]\n"
    "                       [--contab TABLA.m]\n"
    "                       [--jobs N] [--target S] [--tolerance S] [--scan] [--json]\n"
    "                       [opciones de kirvo run]\n"
    "  duracion critica de cada contingencia de una red, con el motor disperso: una falla\n"
    "  trifasica franca en cada barra energizada (--all, o las de --bus) despejada abriendo\n"
    "  una rama de la barra, una contingencia por rama (F-T:ID, el circuito ID, donde hay\n"
    "  varios en paralelo: el CKT de PSS/E, o K, el K-esimo entre F y T en MATPOWER); con\n"
    "  --no-open, la falla de cada barra despejada sin abrir nada; o las de --list (una por\n"
    "  linea: la barra en falla y las ramas que se abren, F-T todos los circuitos entre F y\n"
    "  T, F-T:ID solo ese); o las de --contab\n"
    "  TABLA.m (la chgtab de MATPOWER: la salida de una rama es una falla en cada extremo\n"
    "  despejada abriendola; la de un generador, una falla en su barra despejada\n"
    "  disparandolo).  Escribe la tabla, RED_screen.csv y RED_screen.html en la carpeta\n"
    "  actual (la pagina lista las 200 mas criticas; el CSV, todas), las curvas de\n"
    "  oscilacion de las 20 mas criticas que dejan la red entera, a su duracion critica y\n"
    "  a la primera inestable (RED_cN_critica.html, RED_cN_inestable.html, N el rango),\n"
    "  y RED_screen_command.txt, la orden del cribado, con la que kirvo plot RED\n"
    "  --contingency N escribe las de cualquier otra.  Con mpirun -np N (kirvo construido\n"
    "  con MPI) las contingencias se reparten entre los N procesos, de --jobs hilos cada\n"
    "  uno (1 por omision); el proceso 0 lee la red y los demas archivos y escribe todo\n";

// At least one clearing step must fit between the fault and the end: with a fault at 0.1 s and a
// step of 0.001 s, --end has to be later than 0.101 s.
void CheckSearchTimes(const NetworkRunOptions& o) {
  if (!(o.fault_time > 0.0) || !(o.fault_time + o.step < o.end)) {
    throw UsageError("--fault-time debe ser positivo y dejar al menos un paso antes de --end");
  }
}

// The single search behind cct. The plan must already hold the branches to open as events, and
// before_trial is called ahead of the trials and may throw to stop the search.
NetworkFaultClearing SearchNetworkFault(const NetworkRunOptions& o,
                                        const PlannedNetworkStudy& plan,
                                        const SearchSettings& settings, bool tolerance_given,
                                        const std::function<void()>& before_trial) {
  NetworkFaultClearing out;
  NetworkContingency contingency;
  contingency.fault_bus = o.fault_bus;
  contingency.fault_r = o.fault_r;
  contingency.fault_x = o.fault_x;
  for (const PlannedEvent& e : plan.events) {
    // Of the planned events just the openings are taken over. The fault is described by the
    // options above, and the clearing is what the search moves.
    if (e.event.kind != NetworkEventKind::kOpenBranch) continue;
    contingency.open_branches.push_back(e.event.branch);
    // The circuit is named only when it is not the plain first one: circuit 1 with the ID "1"
    // shows as "16-17", circuit 2 with the ID "2" as "16-17:2".
    out.opened.push_back(std::to_string(e.from) + "-" + std::to_string(e.to) +
                         (e.circuit > 1 || e.circuit_id != "1" ? ":" + e.circuit_id : ""));
  }
  // Built from the whole plan; its range of durations depends on the times alone, so the two
  // checks that follow come before a stepper is made.
  const NetworkClearingStudy study = PrepareStudy(plan, o);
  if (study.range().durations.empty()) throw UsageError("no hay tiempos de despeje que probar");
  CheckTolerance(tolerance_given, settings, study.range());
  SparseStepper stepper(study.network());
  NetworkSearch found;
  try {
    found = SearchNetworkContingency(study, stepper, contingency, settings, plan.machine_names,
                                     true, before_trial);
  } catch (const SparseError& e) {
    RefuseNetworkStudy(e);
  } catch (const std::logic_error& e) {
    // For a single fault a broken rule of the search refuses the whole command, whereas
    // OutcomeSearch::Run stores it as the text of one contingency.
    throw StudyStopped{StudyStopped::Kind::kRefused, e.what()};
  }
  out.energy = EnergyOf(found, study);
  out.result = std::move(found.result);
  return out;
}

std::string NetworkClearingJson(const NetworkFaultClearing& c, VerdictCriterion criterion) {
  std::string json = ClearingJson(c.result, &c.opened, &c.energy);
  // Drops the closing brace of the finished object so that two more members can be added; the last
  // append closes it again. It relies on ClearingJson ending in '}' with nothing after it.
  json.pop_back();
  json += criterion == VerdictCriterion::kRelative ? ",\"criterion\":\"relative\""
                                                   : ",\"criterion\":\"absolute\"";
  json += ",\"engine\":\"sparse\"}";
  return WithSchemaVersion(json);
}

// Gathers what the searches need: the heading of the outputs, the list, the shared study and an
// empty outcome per contingency. The list is checked for being empty before the study is prepared.
// Writer and workers both call this, and must get the same list in the same order, since they
// refer to contingencies by index.
NetworkScreening PlanNetworkScreening(const NetworkRunOptions& o,
                                      const PlannedNetworkStudy& plan,
                                      const NetworkScreenRequest& r, NetworkInputTexts* texts) {
  NetworkScreening screening;
  ScreenSummary& summary = screening.summary;
  std::vector<FileIdentity>& read = screening.read;
  const SearchSettings& settings = r.settings;
  summary.case_name = NetworkName(o.network_path);
  summary.threshold_degrees = o.threshold;
  summary.tolerance = settings.tolerance;
  if (r.target) summary.target = *r.target;
  summary.scanned = settings.scan;
  summary.times = {.start = 0.0, .fault_time = o.fault_time, .step = o.step, .end = o.end};
  // The identity of each input is noted while planning; the functions that write the outputs are
  // later given the collection.
  read.push_back(IdentityOfFile(o.network_path, "the network file"));
  summary.titles[0] = o.network_path;
  summary.titles[1] = std::to_string(plan.part.node_count()) + " barras energizadas, " +
                      std::to_string(plan.machine_names.size()) + " maquinas, motor disperso";
  summary.notes = plan.notes;
  summary.notes.push_back(CriterionNote(o));
  // A reference, so the branches below fill the screening's own list.
  std::vector<NetworkOutage>& list = screening.list;
  // --list comes before --contab, and the buses are the fallback. ReadNetworkScreenCommand has
  // already refused the combinations, so the order hides no option from the user.
  if (const std::string* file = r.list_file) {
    list = ReadNetworkContingencyList(plan.model, plan.part, ContingencyText(*file, texts), *file);
    read.push_back(IdentityOfFile(*file, "the contingency list"));
  } else if (const std::string* table = r.contingency_table) {
    int skipped = 0;
    list = ReadContingencyTable(plan.model, plan.part, plan.machine_names,
                                ContingencyText(*table, texts), *table, skipped);
    read.push_back(IdentityOfFile(*table, "the contingency table"));
    // Outages of elements already out of service produce no contingency; the note keeps them from
    // vanishing without a trace.
    if (skipped > 0) {
      summary.notes.push_back(*table + ": " + std::to_string(skipped) +
                              " salidas de elementos fuera de servicio, omitidas");
    }
  } else {
    const std::vector<long> buses = BusList(r.buses);
    list = ListNetworkContingencies(plan.model, plan.part, buses, r.no_open);
  }
  if (list.empty()) throw UsageError("no hay contingencias que cribar");
  // Held by pointer in the screening, whose searches then share it; they reach it through a const
  // reference.
  screening.study = std::make_unique<NetworkClearingStudy>(PrepareStudy(plan, o));
  const NetworkClearingStudy& study = *screening.study;
  if (study.range().durations.empty()) throw UsageError("no hay tiempos de despeje que probar");
  CheckTolerance(r.tolerance_given, settings, study.range());
  screening.settings = settings;
  for (const NetworkOutage& c : list) {
    // One outcome per list entry, in the same order, so that index i means the same contingency in
    // both vectors. The result, the energy and the error start empty.
    summary.outcomes.push_back({c.shown, std::nullopt, std::nullopt, {}});
  }
  return screening;
}

// Searches on this process's threads alone, for callers without a job of processes. After a stop
// the remaining outcomes are left empty, and the caller has to ask its own stop_requested to tell
// that from a full run.
void SearchNetworkScreening(NetworkScreening& screening, const PlannedNetworkStudy& plan,
                            int jobs, const std::function<bool()>& stop_requested,
                            const std::function<void(std::size_t)>& finished) {
  OutcomeSearch search(screening, plan, stop_requested);
  std::atomic<std::size_t> done{0};
  RunOnThreadPool(screening.list.size(), jobs, [&](std::size_t i) {
    // A search that was stopped is not counted as done, and false tells the pool so.
    if (!search.Run(i)) return false;
    // The increment is atomic, so the counts are distinct, but finished is called from the pool's
    // threads and two calls may overlap or come in the wrong order. It must cope with that.
    const std::size_t count = ++done;
    if (finished) finished(count);
    return true;
  });
}

// Fills a command that must then stay where it is: the request holds pointers to values inside
// command.line, so copying or moving the command could leave them pointing at the old one.
void ReadNetworkScreenCommand(int argc, char** argv, NetworkScreenCommand& command) {
  const PartedWords words = PartWords(argc, argv, kScreenSearchOptions, kNotForScreen, "screen");
  command.options = RunOptions(words.run);
  const NetworkRunOptions& o = command.options;
  // With help the line and the request are left unset, and the caller prints the usage instead.
  if (o.help) return;
  command.line = SearchLine(words.search, kScreenSearchOptions);
  const CommandLine& line = command.line;
  const SearchSettings settings = Settings(line, o);
  // Both names are tried, so the message starts with the option that was given. When both are
  // present the first pass, for --list, reports the clash.
  for (const char* given : {"--list", "--contab"}) {
    if (line.Has(given) && (line.Has("--bus") || line.Has("--no-open") || line.Has("--all") ||
                            (line.Has("--list") && line.Has("--contab")))) {
      // The third character tells the two names apart: 'l' in "--list", 'c' in "--contab". The
      // message ends with the other one.
      throw UsageError(std::string(given) + " da las contingencias: no se combina con --all, "
                       "--bus, --no-open ni " + (given[2] == 'l' ? "--contab" : "--list"));
    }
  }
  if (line.Has("--all") && line.Has("--bus")) {
    throw UsageError("--all y --bus se excluyen");
  }
  CheckSearchTimes(o);
  // Worked out even in a job of several processes, where ThreadsInTheJob replaces it by 1 unless
  // --jobs was given.
  command.jobs = Jobs(line);
  NetworkScreenRequest& request = command.request;
  request.buses = line.Value("--bus");
  request.no_open = line.Has("--no-open");
  request.list_file = line.Value("--list");
  request.contingency_table = line.Value("--contab");
  request.settings = settings;
  request.tolerance_given = line.Has("--tolerance");
  if (const std::string* v = line.Value("--target")) {
    // No --target leaves the optional empty, and PlanNetworkScreening then sets none in the
    // summary.
    request.target = OptionNumber("--target", *v, kPositiveSeconds);
  }
}

// The length is tested first, as argv[2] is a word only when argc is above 2.
bool NamesNetwork(int argc, char** argv) { return argc > 2 && IsNetworkFileName(argv[2]); }

ExitStatus RunNetworkCct(int argc, char** argv) {
  return RunStoppable("cct", [&] {
    PartedWords words = PartWords(argc, argv, kCctSearchOptions, kNotForCct, "cct");
    // kirvo run places the openings at a clearing: first the times without
    // them, then everything with a clearing one step after the fault (the
    // search moves it).
    std::vector<char*> without_opens;
    // Removes both spellings of --open. The separate form also skips its value, which would
    // otherwise be taken for a stray word; the form with '=' is one word and is just not copied.
    for (std::size_t i = 0; i < words.run.size(); ++i) {
      const std::string_view word = words.run[i];
      if (word == "--open") {
        ++i;
      } else if (!word.starts_with("--open=")) {
        without_opens.push_back(words.run[i]);
      }
    }
    // This first reading is needed for the fault time and the step, from which the clearing is
    // made. It leaves out --open because the parser refuses openings without a clearing.
    NetworkRunOptions o = RunOptions(without_opens);
    if (o.help) {
      std::fputs(kNetworkCctUsage, stdout);
      return FinishOutput();
    }
    const CommandLine line = SearchLine(words.search, kCctSearchOptions);
    const SearchSettings settings = Settings(line, o);
    // Tested here because kirvo run allows a study with no fault, while a search without one has
    // nothing to clear.
    if (o.fault_bus == 0) throw UsageError("falta --fault BARRA");
    CheckSearchTimes(o);
    // words.run keeps a pointer to this buffer, so it has to live until the second reading is
    // done. Seventeen significant digits bring back the same double: 0.1 s plus a step of 0.001 s
    // is written as about 0.101.
    char clear[64];
    std::snprintf(clear, sizeof clear, "--clear=%.17g", o.fault_time + o.step);
    words.run.push_back(clear);
    // The second reading replaces the first and includes --open, now valid since a clearing
    // exists. PlanNetworkStudy then turns the openings into the events that SearchNetworkFault
    // picks out.
    o = RunOptions(words.run);
    const PlannedNetworkStudy plan = PlanNetworkStudy(o);
    // An interruption is checked before the trials through StopIfInterrupted, which is called on
    // this same thread.
    const NetworkFaultClearing found =
        SearchNetworkFault(o, plan, settings, line.Has("--tolerance"), StopIfInterrupted);
    const ClearingSearchResult& r = found.result;
    const EnergyEstimate& energy = found.energy;
    const std::vector<std::string>& opened = found.opened;
    if (o.json) {
      std::printf("%s\n", NetworkClearingJson(found, o.criterion).c_str());
    } else {
      PrintClearingText(stdout, r, &energy);
      std::printf("   red %s: %d barras, %zu maquinas, motor disperso; %s\n",
                  PrintableText(o.network_path).c_str(), plan.part.node_count(),
                  plan.machine_names.size(), CriterionNote(o));
      std::string list;
      for (const std::string& b : opened) list += (list.empty() ? "" : ", ") + b;
      std::printf("   ramas que se abren al despejar: %s\n", list.empty() ? "ninguna" : list.c_str());
    }
    return FinishOutput();
  });
}

namespace {

// The threads of this process: --jobs, else one in a job of several
// processes (the launcher places them on the cores it was given), else the
// machine's cores.
int ThreadsInTheJob(const NetworkScreenCommand& command, const ScreenProcesses& processes) {
  return processes.count() > 1 && !command.line.Has("--jobs") ? 1 : command.jobs;
}

// The inputs' texts as the writer of a job shares them: first which are
// given, a '1' or '0' each, then the texts in that order.
std::vector<std::string> SharedTexts(const NetworkInputTexts& texts) {
  // The order of this table is the order on the wire, and TextsOfShared has to use the same one.
  // With just a network and a DYR the first string is "1010".
  const std::optional<std::string>* inputs[] = {&texts.network, &texts.machines, &texts.dyr,
                                                &texts.contingencies};
  std::vector<std::string> shared(1);
  for (const std::optional<std::string>* input : inputs) {
    shared[0] += input->has_value() ? '1' : '0';
    // An input that was not given still takes its place as an empty string, so that text k is
    // found at position k + 1. The flags are what tell it from a file that is empty.
    shared.push_back(input->value_or(std::string()));
  }
  return shared;
}

NetworkInputTexts TextsOfShared(std::vector<std::string> shared) {
  NetworkInputTexts texts;
  std::optional<std::string>* inputs[] = {&texts.network, &texts.machines, &texts.dyr,
                                          &texts.contingencies};
  constexpr std::size_t kInputs = std::size(inputs);
  // Checked before anything is indexed: one flag string and four texts, with four flags, each '0'
  // or '1'. Otherwise the loop below could read past the end.
  if (shared.size() != kInputs + 1 || shared[0].size() != kInputs ||
      shared[0].find_first_not_of("01") != std::string::npos) {
    throw IoFailure::AtPosition({}, 0, 0, "datos de la red incomprensibles del proceso 0");
  }
  for (std::size_t k = 0; k < kInputs; ++k) {
    // Inputs flagged '0' stay unset instead of becoming empty texts.
    if (shared[0][k] == '1') *inputs[k] = std::move(shared[k + 1]);
  }
  return texts;
}

// The outcome of a search as a worker sends it (search_bytes.h), and
// back; the worker keeps nothing of it once sent.
std::string TakeOutcomeBytes(ScreenOutcome& outcome) {
  // Moving from an optional leaves it engaged with an emptied value, so the resets below are what
  // make the outcome read as having no result.
  ContingencySearch found{.result = std::move(outcome.result),
                          .energy = std::move(outcome.energy),
                          .error = std::move(outcome.error)};
  outcome.result.reset();
  outcome.energy.reset();
  outcome.error.clear();
  return EncodeSearch(found);
}

// The counterpart of TakeOutcomeBytes on the writer's side. The contingency's own description is
// not sent, so it stays the one that PlanNetworkScreening put there.
void PutOutcomeBytes(std::string_view bytes, ScreenOutcome& outcome) {
  ContingencySearch found = DecodeSearch(bytes);
  outcome.result = std::move(found.result);
  outcome.energy = std::move(found.energy);
  outcome.error = std::move(found.error);
}

// Asks without throwing, so that threads can stop on their own; StopIfInterrupted is called on the
// main path after they are joined.
bool Interrupted() { return InterruptSignal() != 0; }

// A worker of an MPI job: the screening planned from the writer's texts,
// each search it is dealt sent back as bytes; nothing printed or written
// unless it fails.
ExitStatus ScreenNetworkAsWorker(int argc, char** argv, ScreenProcesses& processes) {
  // The writer reads the same command line first, and says what is wrong
  // with it or with its files.
  std::optional<std::vector<std::string>> shared = processes.ShareInputs(nullptr);
  // Nothing shared means there is nothing to search, as when the writer stopped on help or on an
  // error. The worker then leaves quietly with a normal status.
  if (!shared) return kExitNormal;
  NetworkScreenCommand command;
  ReadNetworkScreenCommand(argc, argv, command);
  NetworkInputTexts texts = TextsOfShared(std::move(*shared));
  // Plans from the texts received, so that the worker sees the same network and machines as the
  // writer even where it cannot read the files.
  const PlannedNetworkStudy plan = PlanNetworkStudy(command.options, &texts);
  NetworkScreening screening = PlanNetworkScreening(command.options, plan, command.request, &texts);
  OutcomeSearch search(screening, plan, Interrupted);
  SpreadWork work;
  work.tasks = screening.summary.outcomes.size();
  // Decided by the worker from its own copy of the command line, with the same rule as the
  // writer's.
  work.jobs = ThreadsInTheJob(command, processes);
  work.run = [&](std::size_t i) { return search.Run(i); };
  // Runs after the search of index i and empties that outcome, so a worker's memory does not grow
  // with the number of searches done.
  work.encode = [&](std::size_t i) { return TakeOutcomeBytes(screening.summary.outcomes[i]); };
  processes.Spread(work);
  return kExitNormal;
}

// Every contingency's search over this process's threads and the job's
// workers, the outcomes into the summary, with the count done, the rate
// and the time left on the progress line.  All threads are joined before
// RunInterrupted goes on.
void SpreadNetworkSearches(NetworkScreening& screening, const PlannedNetworkStudy& plan, int jobs,
                           ScreenProcesses& processes) {
  // The reference stays valid because the vector keeps its size during the searches; the threads
  // and decode write into different elements.
  std::vector<ScreenOutcome>& outcomes = screening.summary.outcomes;
  CountProgress progress("contingencia", outcomes.size());
  OutcomeSearch search(screening, plan, Interrupted);
  SpreadWork work;
  work.tasks = outcomes.size();
  work.jobs = jobs;
  work.run = [&](std::size_t i) { return search.Run(i); };
  // Results from workers land in the same place as local ones, so the tables made later cannot
  // tell where a search ran.
  work.decode = [&](std::size_t i, std::string_view bytes) { PutOutcomeBytes(bytes, outcomes[i]); };
  work.finished = [&] { progress.Done(); };
  try {
    processes.Spread(work);
  } catch (...) {
    // A thread that could not start or a worker gone: an interruption
    // still comes first.
    progress.Clear();
    // When a signal has arrived it is reported as the reason, even if the failure caught here was
    // a consequence of it. Otherwise the original exception goes on.
    StopIfInterrupted();
    throw;
  }
  progress.Clear();
  // Stopped searches do not throw out of Spread, so an interruption has to be looked for here;
  // without it the outputs would be written from a partial summary.
  StopIfInterrupted();
}

}  // namespace

ExitStatus RunNetworkScreen(int argc, char** argv) {
  // Declared outside RunStoppable so that Finish gets the status however the lambda ended, by a
  // return or by an exception.
  ScreenProcesses processes;
  const ExitStatus status = RunStoppable("screen", [&] {
    processes.Join();
    if (!processes.writer()) return ScreenNetworkAsWorker(argc, argv, processes);
    // Set up before the command line and the files are read, because help, a bad option or an
    // unreadable file can leave this scope before Share is reached while workers wait for their
    // inputs.
    InputsToWorkers workers(processes);
    NetworkScreenCommand command;
    ReadNetworkScreenCommand(argc, argv, command);
    const NetworkRunOptions& o = command.options;
    if (o.help) {
      std::fputs(kNetworkScreenUsage, stdout);
      return FinishOutput();
    }
    const int jobs = ThreadsInTheJob(command, processes);
    NetworkInputTexts texts;
    const PlannedNetworkStudy plan = PlanNetworkStudy(o, &texts);
    NetworkScreening screening = PlanNetworkScreening(o, plan, command.request, &texts);
    // Shared after the whole plan has succeeded, so the workers get inputs that are known to read
    // and plan without an error.
    if (processes.count() > 1) workers.Share(SharedTexts(texts));
    // The plan is complete, so the copies of the input files are released before the long part of
    // the run.
    texts = {};
    SpreadNetworkSearches(screening, plan, jobs, processes);
    ScreenSummary& summary = screening.summary;

    ExitStatus status = kExitNormal;
    for (const ScreenOutcome& outcome : summary.outcomes) {
      // A contingency without a result makes the status a refusal, except one marked as isolating,
      // where the lack of a result is expected. The outputs are written in both cases.
      if (!outcome.result && !outcome.contingency.isolates) status = kExitRefused;
    }
    // The swing curves of the most critical, which the page links to, and
    // the record that kirvo plot NAME --contingency N replays for any other.
    const std::vector<NetworkCurvePlot> plots = MostCriticalNetworkCurves(screening);
    // Has to be set before WriteScreenFiles, which takes the summary. It counts the plots planned,
    // since the curves themselves are drawn later.
    summary.curves_written = plots.size();
    // Each output has its own guard: if the record cannot be written the status says so, and the
    // table and the curves are still attempted. The searches are the costly part, and one failed
    // file should not lose the rest.
    if (RunToExitStatus("screen", [&] {
          WriteScreeningRecord(argc, argv, command, summary.case_name, screening.read);
          return kExitNormal;
        }) != kExitNormal) {
      status = kExitIoFailure;
    }
    // May replace a refusal found above: an output that could not be written is the status
    // reported in the end.
    if (!WriteScreenFiles(summary, screening.read)) status = kExitIoFailure;
    std::vector<std::string> curves;
    const ExitStatus drawn = RunToExitStatus("screen", [&] {
      // Drawn here alone, once every process of the job is done: on the
      // threads of all those of this host.
      curves = WriteNetworkCurves(screening, plan, o, plots, jobs * processes.host_count(),
                                  screening.read,
                                  [] { return InterruptSignal() != 0; });
      return kExitNormal;
    });
    // The drawing stops early on a signal without saying so, hence the check here, before anything
    // is printed.
    StopIfInterrupted();
    if (drawn != kExitNormal) status = kExitIoFailure;
    if (o.json) {
      std::printf("%s\n", ScreenJson(summary).c_str());
    } else {
      const int width = TableWidth(stdout);
      PrintScreenTable(stdout, summary, width, summary.case_name + "_screen.csv");
      std::fputs(LineAfterTable("archivos: " + summary.case_name + "_screen.csv, " +
                                    summary.case_name + "_screen.html",
                                width)
                     .c_str(),
                 stdout);
      // One plot lists its pages by name. Several give the pattern of the names with their ranks,
      // such as "N = 1, 2, 3", as up to two pages for each would make the line too long. With no
      // curves written neither line appears.
      if (plots.size() == 1 && !curves.empty()) {
        std::string pages;
        for (const std::string& file : curves) pages += (pages.empty() ? "" : ", ") + file;
        std::fputs(LineAfterTable("curvas de la contingencia mas critica: " + pages, width).c_str(),
                   stdout);
      } else if (!curves.empty()) {
        std::string ranks;
        for (const NetworkCurvePlot& p : plots) {
          ranks += (ranks.empty() ? "" : ", ") + std::to_string(p.rank);
        }
        std::fputs(LineAfterTable("curvas de las " + std::to_string(plots.size()) +
                                      " contingencias mas criticas: " + summary.case_name +
                                      "_cN_critica.html y " + summary.case_name +
                                      "_cN_inestable.html, N = " + ranks,
                                  width)
                       .c_str(),
                   stdout);
      }
    }
    // The status gathered so far goes along with the check of standard output.
    return FinishOutputAfter(status);
  });
  // Run by the writer and by the workers, and what it returns is the exit status of this process.
  return processes.Finish(status);
}

}  // namespace kirvo
