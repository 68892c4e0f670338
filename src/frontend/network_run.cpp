/*
 * Reads the command line of a network study, checks it, runs the sparse engine and prints the
 * summary. Parsing has two stages: the Read helpers turn words into NetworkRunOptions, then
 * CheckMachineOptions and CheckEventOptions compare the options with one another. Errors travel as
 * strings, empty for success, until RunWords throws them as UsageError. During the run the samples
 * pass from the engine through InterruptedRun to the judge, and from there to the results writer
 * when there is one. The network searches use the same parser and the same RefuseNetworkStudy.
 */
#include "frontend/network_run.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "frontend/network_results_file.h"
#include "frontend/network_summary.h"
#include "frontend/run_signals.h"
#include "recordio/io_failure.h"
#include "sparse/sparse_error.h"
#include "sparse/sparse_study.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The command's options: one line each.
constexpr OptionSpec kNetworkRunOptions[] = {
    {"--machines", true},  {"--dyr", true},        {"--raw-version", true},
    {"--fault", true},     {"--fault-time", true}, {"--clear", true},
    {"--open", true},      {"--fault-r", true},    {"--fault-x", true},
    {"--reclose", true},   {"--trip-generator", true}, {"--events", true}, {"--end", true},
    {"--step", true},      {"--frequency", true},  {"--threshold", true},
    {"--criterion", true}, {"--strict", false},    {"--json", false},
    {"--ignore-unsupported", false},
    {"--output", true},    {"--save-every", true}, {"--save-buses", true},
    {"--no-results", false},
};

// The upper limit lies below 2^53, so a double holds each whole number of this range exactly and
// the later casts to long lose nothing.
constexpr NumberRule kBusNumber = WholeNumber("un numero de barra", 1, 1e15);
// The options of the events that an events file gives instead.
constexpr std::string_view kEventOptions[] = {"--fault",   "--fault-time", "--clear",
                                              "--open",    "--reclose",    "--trip-generator",
                                              "--fault-r", "--fault-x"};
// Zero passes this rule; the checks that a time lies strictly inside the run are made later by
// CheckEventOptions, once --end is known.
constexpr NumberRule kTime = NotNegativeNumber("un tiempo en segundos");

// The longest run the command takes, in steps.
constexpr double kMaxSteps = 1e6;

}  // namespace

const char* const kNetworkRunUsage =
    "uso: kirvo run RED [--machines MAQUINAS.csv|typical] [--dyr ARCHIVO.dyr]\n"
    "                [--raw-version N] [--fault BARRA] [--fault-time S] [--clear S]\n"
    "                [--open F-T,...] [--fault-r R] [--fault-x X] [--reclose F-T@S]\n"
    "                [--trip-generator BARRA[:ID]@S] [--events EVENTOS.csv]\n"
    "                [--end S] [--step S] [--frequency HZ]\n"
    "                [--threshold GRADOS] [--criterion relative|absolute] [--strict] [--json]\n"
    "                [--output NOMBRE] [--save-every N] [--save-buses all|B1,B2,...]\n"
    "                [--no-results]\n"
    "  (o kirvo RED.m ..., kirvo RED.raw ...: lo mismo)\n"
    "  estudia una red de cualquier tamano, un caso MATPOWER (.m) o PSS/E (.raw), con el\n"
    "  motor disperso (modelo clasico de las maquinas): flujo de carga, eventos, veredicto.\n"
    "  La salida estandar lleva el resumen y el veredicto, ESTABLE o PIERDE SINCRONISMO\n"
    "  cuando la separacion angular llega al umbral; los resultados van a NOMBRE.h5 (HDF5)\n"
    "  en la carpeta de trabajo, que leen kirvo plot NOMBRE y kirvo export NOMBRE\n"
    "  --machines ARCHIVO   tabla CSV bus,H,xd,D[,mbase][,id], una fila por generador en\n"
    "                       servicio (H, Xd', D sobre mbase o sobre la base del sistema)\n"
    "  --machines typical   datos tipicos: H 5 s, Xd' 0.25 pu, D 0 sobre la potencia\n"
    "                       nominal de cada maquina (MBASE, o max(PMAX, |PG|) cuando el caso\n"
    "                       deja MBASE en la base del sistema; al menos 1 MVA)\n"
    "  --dyr ARCHIVO        datos dinamicos PSS/E de la red (.raw, o .m con los mismos\n"
    "                       numeros de barra; el ID de un generador MATPOWER es su fila\n"
    "                       en la barra); los generadores sin registro de maquina toman\n"
    "                       datos tipicos, las unidades con convertidor (REGCA1 ...) son\n"
    "                       cargas de admitancia negativa a su P y Q prefalla; un\n"
    "                       generador sin registro se rechaza, salvo con --machines\n"
    "                       typical, que le da datos tipicos\n"
    "  --ignore-unsupported deja fuera (y nombra) las lineas CC, FACTS, GNE y maquinas de\n"
    "                       induccion en servicio de un .raw, que si no se rechazan\n"
    "  --raw-version N      version del archivo .raw cuando no la declara (por omision 33,\n"
    "                       o 23 si sus registros de barra tienen esa forma)\n"
    "  --fault BARRA        falla trifasica en la barra BARRA (por omision: ninguna)\n"
    "  --fault-time S       tiempo de la falla (por omision 0.1 s)\n"
    "  --clear S            extincion de la falla; entonces se abren las ramas de --open\n"
    "                       (por omision: nunca)\n"
    "  --open F-T,...       ramas que se abren al despejar: F-T todas las ramas en servicio\n"
    "                       entre las barras F y T; F-T:ID solo el circuito ID: en PSS/E el\n"
    "                       CKT de la rama o del transformador (151-152:1, 3011-3012:'A', las\n"
    "                       comillas son opcionales); en MATPOWER, que no da identificadores,\n"
    "                       el ID K es la K-esima rama entre ellas en el orden del archivo\n"
    "  --fault-r R, --fault-x X   impedancia de la falla en pu (por omision 0: falla franca)\n"
    "  --reclose F-T[:ID]@S vuelve a cerrar en S una rama abierta por --open\n"
    "  --trip-generator BARRA[:ID]@S   saca de servicio en S los generadores de la barra (ID:\n"
    "                       solo ese; en MATPOWER el ID K es la K-esima fila de la barra)\n"
    "  --events ARCHIVO     los eventos de un archivo CSV, en lugar de --fault, --fault-time,\n"
    "                       --clear, --open, --reclose, --trip-generator, --fault-r y --fault-x;\n"
    "                       una cabecera time,kind,element,r,x y un evento por linea, en orden\n"
    "                       de tiempo (los de un mismo instante, en el orden del archivo):\n"
    "                         time     el instante, en s\n"
    "                         kind     fault (falla), clear (despeje), open (apertura),\n"
    "                                  reclose (recierre) o trip (salida de un generador)\n"
    "                         element  la barra de fault y clear, la rama F-T[:ID] de open y\n"
    "                                  reclose, BARRA[:ID] de trip\n"
    "                         r, x     la impedancia de la falla en pu; vacias: falla franca\n"
    "                                  y en los demas eventos\n"
    "                       p. ej.:  time,kind,element,r,x\n"
    "                                0.1,fault,16,,\n"
    "                                0.2,clear,16,,\n"
    "                                0.2,open,16-17:1,,\n"
    "                       las lineas en blanco y las que empiezan con # no cuentan; no se\n"
    "                       aceptan una falla en una barra que ya la tiene, un despeje sin\n"
    "                       falla, una apertura de una rama abierta, un recierre de una\n"
    "                       cerrada ni dos cambios de un elemento en el mismo instante\n"
    "  --end S              fin de la simulacion (por omision 3 s)\n"
    "  --step S             paso de integracion (por omision 0.001 s)\n"
    "  --frequency HZ       frecuencia del sistema (por omision la del .raw, o 60 Hz)\n"
    "  --threshold G        umbral del veredicto, en grados (por omision 180)\n"
    "  --criterion C        relative (por omision): el mayor cambio de la separacion angular\n"
    "                       de dos maquinas desde su valor de prefalla; absolute: la\n"
    "                       separacion misma, como la juzga kirvo CASO\n"
    "  --strict             estado de salida 4 cuando la red pierde sincronismo\n"
    "  --json               el resumen como un objeto JSON, y nada mas\n"
    "  --output NOMBRE      el archivo de resultados NOMBRE.h5 (por omision, el nombre de la\n"
    "                       red sin su extension)\n"
    "  --save-every N       una muestra cada N pasos (por omision, los pasos de 10 ms), y\n"
    "                       siempre la de cada evento y la ultima\n"
    "  --save-buses B       guarda tambien la tension (modulo y angulo) de las barras: all\n"
    "                       (todas las energizadas) o una lista de numeros de barra\n"
    "  --no-results         no escribe el archivo de resultados\n";

namespace {

// F-T or F-T:ID.
std::string ReadBranch(std::string_view option, const std::string& text, BranchChoice& b) {
  // Fills b on success and returns the empty string; otherwise the message quotes the text as it
  // was typed. Whether the branch exists is not looked at here, since the network has not been
  // read yet.
  if (ReadBranchName(text, b)) return {};
  return std::string(option) + ": '" + text +
         "' no es una rama F-T o F-T:ID (numeros de barra, identificador del circuito)";
}

// The text before "@S" and the time S.
std::string SplitTime(std::string_view option, const std::string& text, std::string& head,
                      double& time) {
  const std::size_t at = text.rfind('@');
  if (at == std::string::npos) return std::string(option) + ": '" + text + "' no lleva @S";
  head = text.substr(0, at);
  const std::string when = text.substr(at + 1);
  const std::optional<double> t = ReadOptionNumber(when, kTime);
  if (!t) return BadNumber(option, when, kTime);
  time = *t;
  return {};
}

// Each value of an option that may be given more than once, as a list.
template <typename Read>
std::string ForEachItem(const CommandLine& line, std::string_view option, Read read) {
  // Goes through the words as given rather than asking for one value, so repeats and commas add
  // up: "--open 16-17,21-22 --open 26-27" calls read three times, in that order. The first error
  // ends the walk.
  for (const auto& [name, value] : line.given) {
    if (name != option) continue;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = value.find(',', start);
      // An empty item, as between the commas of "1,,2", is handed to read too, which decides
      // whether it is an error. Without a further comma the count is npos and substr takes the
      // rest of the value.
      const std::string item = value.substr(start, comma == std::string::npos ? comma : comma - start);
      if (std::string error = read(item); !error.empty()) return error;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return {};
}

// Fills opens, recloses and trips in the order typed. Each list is read only if the ones before it
// had no error, and an item is appended only once it has been read whole, so the message returned
// is about the first bad item met.
std::string ReadEventLists(const CommandLine& line, NetworkRunOptions& o) {
  std::string error = ForEachItem(line, "--open", [&](const std::string& item) {
    BranchChoice b;
    std::string e = ReadBranch("--open", item, b);
    if (e.empty()) o.opens.push_back(b);
    return e;
  });
  if (error.empty()) {
    error = ForEachItem(line, "--reclose", [&](const std::string& item) {
      TimedBranch t;
      // The time has to come off first: ReadBranch is given just the head, as "@S" is not part of
      // a branch name.
      std::string head, e = SplitTime("--reclose", item, head, t.time);
      if (e.empty()) e = ReadBranch("--reclose", head, t.branch);
      if (e.empty()) o.recloses.push_back(t);
      return e;
    });
  }
  if (error.empty()) {
    error = ForEachItem(line, "--trip-generator", [&](const std::string& item) {
      GeneratorChoice g;
      // The item is kept as typed, with its time, because CheckEventOptions quotes it when the
      // time is out of range.
      g.text = item;
      std::string head, e = SplitTime("--trip-generator", item, head, g.time);
      if (!e.empty()) return e;
      const std::size_t colon = head.find(':');
      if (!ReadGeneratorName(head, g.bus, g.id)) {
        // Tells two mistakes apart for the message. In "30:@1" the head is "30:", and the text
        // before the colon is a valid bus number, so the ID is what is missing; otherwise the
        // whole form is wrong.
        const bool empty_id = colon != std::string::npos &&
                              ReadBusNumber(head.substr(0, colon), kBusNumber).has_value();
        return "--trip-generator: '" + item + (empty_id ? "' tiene un ID vacio"
                                                        : "' no es BARRA[:ID]@S");
      }
      o.trips.push_back(g);
      return std::string();
    });
  }
  return error;
}

// Reads the options that hold one number through a table of name, target and rule. The targets are
// doubles, so the bus and the version, kept as integers in the options, pass through the locals
// fault and version and are cast after the loop.
std::string ReadNumbers(const CommandLine& line, NetworkRunOptions& o) {
  double fault = 0.0, version = 0.0;
  const struct {
    std::string_view option;
    double* target;
    NumberRule rule;
  } numbers[] = {
      {"--fault", &fault, kBusNumber},
      {"--raw-version", &version, WholeNumber("un numero de version", 1, 99)},
      {"--fault-time", &o.fault_time, kTime},
      {"--clear", &o.clear_time, kTime},
      {"--fault-r", &o.fault_r, NotNegativeNumber("una resistencia en pu")},
      {"--fault-x", &o.fault_x, NotNegativeNumber("una reactancia en pu")},
      {"--end", &o.end, kTime},
      {"--step", &o.step, PositiveNumber("un paso positivo en segundos")},
      {"--frequency", &o.frequency, PositiveNumber("una frecuencia positiva en Hz")},
      {"--threshold", &o.threshold, PositiveNumber("un numero positivo de grados")},
  };
  for (const auto& n : numbers) {
    const std::string* v = line.Value(n.option);
    // An option that was not given leaves its target alone, so the defaults set in
    // NetworkRunOptions survive.
    if (v == nullptr) continue;
    // The bus has a reader of its own, picked by comparing the target's address; the other rows
    // share ReadOptionNumber.
    const std::optional<double> value =
        n.target == &fault ? ReadBusNumber(*v, n.rule) : ReadOptionNumber(*v, n.rule);
    if (!value) return BadNumber(n.option, *v, n.rule);
    *n.target = *value;
  }
  // The rules start at 1, so 0 can stand for "not given" in both fields. CheckEventOptions takes
  // fault_bus 0 as no fault, and CheckMachineOptions takes raw_version 0 as no version.
  o.fault_bus = static_cast<long>(fault);
  o.raw_version = static_cast<int>(version);
  // Left unset, save_every keeps its default, and PlanNetworkResults works out a spacing from the
  // step when the value is not positive.
  if (const std::string* v = line.Value("--save-every")) {
    constexpr NumberRule kSteps = WholeNumber("un numero de pasos", 1, 1e6);
    const std::optional<double> steps = ReadOptionNumber(*v, kSteps);
    if (!steps) return BadNumber("--save-every", *v, kSteps);
    o.save_every = static_cast<long>(*steps);
  }
  return {};
}

// --save-buses all, or bus numbers; --output and --no-results.
std::string ReadResultsOptions(const CommandLine& line, NetworkRunOptions& o) {
  // Reads where the results go and what they hold. The --no-results test comes before the bus list
  // is read, so a bad bus number beside it is reported as a clash of options, not as a bad number.
  o.no_results = line.Has("--no-results");
  if (const std::string* v = line.Value("--output")) {
    // ".h5" alone is refused because it holds no name before the suffix, and NetworkResultsPath
    // would leave those three characters uncut.
    if (v->empty() || *v == ".h5") return "--output necesita un nombre";
    o.output = *v;
  }
  if (o.no_results && (line.Value("--output") || line.Value("--save-every") ||
                       line.Value("--save-buses"))) {
    return "--no-results no escribe resultados: sobran --output, --save-every y --save-buses";
  }
  // "all" counts just as the whole value; inside a list such as "all,16" it is read as a bus
  // number like the other items. With "all" the save_buses list stays empty, so no bus is planned
  // twice.
  if (const std::string* v = line.Value("--save-buses"); v != nullptr && *v == "all") {
    o.save_all_buses = true;
    return {};
  }
  return ForEachItem(line, "--save-buses", [&](const std::string& item) {
    const std::optional<double> bus = ReadBusNumber(item, kBusNumber);
    if (!bus) return BadNumber("--save-buses", item, kBusNumber);
    o.save_buses.push_back(static_cast<long>(*bus));
    return std::string();
  });
}

// --events FILE, in place of the event options.
std::string ReadEventsOption(const CommandLine& line, NetworkRunOptions& o) {
  // Stores the path without opening the file. The event options are looked up by whether they were
  // given, not by their value, so even "--fault-r 0" beside --events is refused instead of being
  // silently dropped.
  const std::string* path = line.Value("--events");
  if (path == nullptr) return {};
  if (path->empty()) return "--events necesita el nombre de un archivo CSV";
  for (std::string_view option : kEventOptions) {
    if (line.Value(option) != nullptr) {
      return "--events y " + std::string(option) + " se excluyen: los eventos van en " + *path;
    }
  }
  o.events_path = *path;
  return {};
}

// What the network's format asks of the machines' options.
std::string CheckMachineOptions(const NetworkRunOptions& o) {
  // Works on the file names alone, before anything is opened, and the first rule broken gives the
  // message. The format comes from the network file's name, so that test must come first: the
  // later ones read format.
  NetworkFormat format;
  if (!NetworkFormatOf(o.network_path, format)) {
    return "'" + o.network_path + "': la red es un caso MATPOWER (.m) o PSS/E (.raw)";
  }
  // The two sources would both describe the same machines. The word "typical" is let through
  // because it names no table: it fills in what the DYR leaves out.
  if (!o.dyr_path.empty() && !o.machines.empty() && o.machines != "typical") {
    return "--dyr y una tabla --machines se excluyen (--machines typical completa el DYR)";
  }
  if (o.ignore_unsupported && format == NetworkFormat::kMatpower) {
    return "--ignore-unsupported es para una red PSS/E (.raw)";
  }
  // Both formats need some source of machine data, and a DYR is enough for either; the branches
  // differ in the message and in refusing --raw-version for MATPOWER.
  if (format == NetworkFormat::kMatpower) {
    if (o.raw_version != 0) return "--raw-version es para una red PSS/E (.raw)";
    if (o.machines.empty() && o.dyr_path.empty()) {
      return "falta --machines MAQUINAS.csv (o --machines typical)";
    }
  } else {
    if (o.dyr_path.empty() && o.machines.empty()) {
      return "falta --dyr ARCHIVO.dyr o --machines MAQUINAS.csv|typical";
    }
  }
  return {};
}

// The order of the times and what needs what.
std::string CheckEventOptions(const NetworkRunOptions& o) {
  // Written as a negated comparison, as are the tests of times below, so that a NaN would fail it
  // too.
  if (!(o.end > 0)) return "--end debe ser positivo";
  // The rule for --step admits just positive numbers, so the division holds. The defaults, 3 s at
  // 0.001 s, give 3000 steps.
  if (o.end / o.step > kMaxSteps) return "--end / --step da mas de 1000000 pasos";
  // A negative clear_time means no clearing was asked for. Without a fault bus, a clearing or an
  // impedance has nothing to act on, and the message names the clearing first when both were
  // given.
  if (o.fault_bus == 0 && (o.clear_time >= 0 || o.fault_r != 0 || o.fault_x != 0)) {
    return o.clear_time >= 0 ? "--clear sin --fault" : "--fault-r/--fault-x sin --fault";
  }
  // The branches of --open are opened at the clearing instant, so without --clear they would have
  // no time.
  if (!o.opens.empty() && o.clear_time < 0) return "--open sin --clear";
  // Both ends are excluded: a fault at 0 or at --end is refused. The test is skipped without a
  // fault bus, when the time is not used.
  if (o.fault_bus != 0 && !(o.fault_time > 0 && o.fault_time < o.end)) {
    return "--fault-time debe estar entre 0 y --end";
  }
  // Strictly after the fault: with a fault at 0.1 s, a clearing at 0.1 s is refused and one at
  // 0.101 s passes.
  if (o.clear_time >= 0 && !(o.clear_time > o.fault_time && o.clear_time < o.end)) {
    return "--clear debe estar entre --fault-time y --end";
  }
  // A reclosing undoes an opening made at the clearing, so it must come later than it. The
  // clear_time < 0 test is needed as well, since the comparison alone would accept a positive time
  // when there is no clearing.
  for (const TimedBranch& t : o.recloses) {
    if (!(t.time > o.clear_time && t.time < o.end) || o.clear_time < 0) {
      return "--reclose " + t.branch.text + ": el tiempo debe estar entre --clear y --end";
    }
  }
  // Generator trips depend on neither the fault nor its clearing, so they are held just to the
  // run's own limits.
  for (const GeneratorChoice& g : o.trips) {
    if (!(g.time > 0 && g.time < o.end)) {
      return "--trip-generator " + g.text + ": el tiempo debe estar entre 0 y --end";
    }
  }
  return {};
}


// Stops the run at the sample after a SIGINT or SIGTERM; the unwinding
// removes the results file's temporary file.
class InterruptedRun : public SparseSampleSink {
 public:
  // Keeps a reference, so next must outlive this object; in RunWords it is the judge, declared
  // just before.
  explicit InterruptedRun(SparseSampleSink& next) : next_(next) {}
  bool Sample(const SparseSample& sample) override {
    // Checked before the sample is passed on, so an interrupted run hands nothing more to the
    // judge or the file.
    StopIfInterrupted();
    return next_.Sample(sample);
  }
  // Passed through so that the engine sees the wish of the sink behind this one; this class has no
  // use for the voltages itself.
  bool WantsBusVoltages() const override { return next_.WantsBusVoltages(); }

 private:
  SparseSampleSink& next_;
};

// The whole command for both spellings, once the caller has dropped the words before the network
// file. Failures leave the lambda as exceptions and RunStoppable makes the exit status of them;
// the lambda's own returns are help, failed output, loss of synchronism under --strict, and
// success.
ExitStatus RunWords(std::span<char* const> words) {
  return RunStoppable("run", [&] {
    NetworkRunOptions o;
    if (const std::string error = ParseNetworkRunArguments(words, o); !error.empty()) {
      throw UsageError(error);
    }
    if (o.help) {
      std::fputs(kNetworkRunUsage, stdout);
      return FinishOutput();
    }
    PlannedNetworkStudy plan = PlanNetworkStudy(o);
    // The samples go to the judge and on to the results file as the run
    // goes: nothing of them is kept.
    std::optional<NetworkResultsWriter> results;
    // The plan is an argument of emplace, so it is complete before the writer is constructed: a
    // bad --save-buses number throws with no writer in existence.
    if (!o.no_results) results.emplace(PlanNetworkResults(o, plan));
    // The judge gets a null pointer under --no-results and then only judges. The writer is
    // declared before the judge, and the judge before watch, so each outlives the one that points
    // to it.
    NetworkJudge judge(plan.trip_time, o.criterion, o.threshold,
                       results ? &*results : nullptr);
    InterruptedRun watch(judge);
    plan.study.sink = &watch;
    SparseRunResult run;
    // Only the engine's own refusals are translated here; an interruption or a failed write thrown
    // from the sink passes through unchanged.
    try {
      run = RunSparseStudy(plan.model, plan.constants, plan.study);
    } catch (const SparseError& e) {
      RefuseNetworkStudy(e);
    }
    const RunVerdict& verdict = judge.verdict();
    const NetworkReport report{o, plan, run, verdict, judge.steps()};
    // Built even without --json, because the results file stores it as its summary attribute.
    const std::string json = NetworkSummaryJson(report);
    // Comes before printing, so a results file that cannot be finished ends the command with no
    // summary on standard output.
    if (results) results->Finish(NetworkResultAttributes(report, json));
    const std::string text = o.json ? json : NetworkSummaryText(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    const ExitStatus status = FinishOutput();
    // Failed output outranks the verdict: under --strict, the unstable status is given only when
    // the summary was written.
    if (status != kExitNormal) return status;
    return o.strict && !verdict.stable ? kExitUnstable : kExitNormal;
  });
}

}  // namespace

// The order matters: words first, then values, then the checks between options. Those checks rely
// on numbers that already obeyed their own rules, such as a positive step. On an error the options
// may be partly filled and should not be used.
std::string ParseNetworkRunArguments(std::span<char* const> words, NetworkRunOptions& o) {
  CommandLine line;
  std::string error = ReadCommandLine(words, kNetworkRunOptions, line);
  // The shared reader speaks of a case; this swaps in the wording for a network. The match is on
  // the exact text, so changing that message in the reader would undo the swap here.
  if (error == "falta el nombre del caso") error = "falta el archivo de la red (.m o .raw)";
  if (!error.empty()) return error;
  o.help = line.help;
  o.network_path = line.case_name;
  o.strict = line.Has("--strict");
  o.json = line.Has("--json");
  o.ignore_unsupported = line.Has("--ignore-unsupported");
  if (const std::string* v = line.Value("--machines")) o.machines = *v;
  if (const std::string* v = line.Value("--dyr")) o.dyr_path = *v;
  if (const std::string* v = line.Value("--criterion")) {
    if (*v == "absolute") {
      o.criterion = VerdictCriterion::kAbsolute;
    } else if (*v != "relative") {
      return "--criterion es relative o absolute, no '" + *v + "'";
    }
  }
  if (error = ReadNumbers(line, o); !error.empty()) return error;
  if (error = ReadEventLists(line, o); !error.empty()) return error;
  if (error = ReadResultsOptions(line, o); !error.empty()) return error;
  if (error = ReadEventsOption(line, o); !error.empty()) return error;
  // Help skips the checks between options, so asking for it does not require machine data. The
  // values typed beside it have been read by now, and a bad one is still reported.
  if (o.help) return {};
  if (error = CheckMachineOptions(o); !error.empty()) return error;
  return CheckEventOptions(o);
}

// Skips the program's name and "run". With nothing after them the span is empty, and the parser
// reports the lack of a network file.
ExitStatus RunNetworkRun(int argc, char** argv) {
  return RunWords(std::span<char* const>(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0));
}

// Skips just the program's name. The caller must have seen argv[1], since argc - 1 is taken
// without a check.
ExitStatus RunNetworkFile(int argc, char** argv) {
  return RunWords(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}

// For options that were filled in without the parser's checks running over their final values; it
// makes the same two checks, in the same order.
std::string CheckNetworkRunOptions(const NetworkRunOptions& o) {
  if (std::string error = CheckMachineOptions(o); !error.empty()) return error;
  return CheckEventOptions(o);
}

// The kind decides which exception is thrown, and through it the exit status: a load flow that
// does not converge counts as a failure of the input, the other kinds as a refused study.
// kInvalidStudy leaves the switch for the throw at the end, which also keeps the promise not to
// return for a kind without a case.
void RefuseNetworkStudy(const SparseError& e) {
  switch (e.kind()) {
    case SparseErrorKind::kNotConverged:
      throw IoFailure::AtPosition("", 0, 0, std::string("el flujo de carga no converge: ") + e.what());
    case SparseErrorKind::kInvalidNetwork:
      throw StudyStopped{StudyStopped::Kind::kRefused,
                         std::string("la red no se puede estudiar: ") + e.what()};
    case SparseErrorKind::kSingularNetwork:
      throw StudyStopped{StudyStopped::Kind::kRefused,
                         std::string("la matriz de la red es singular: ") + e.what()};
    case SparseErrorKind::kInvalidStudy:
      break;
  }
  throw StudyStopped{StudyStopped::Kind::kRefused,
                     std::string("el estudio no cabe en la red: ") + e.what()};
}

// A leading '-' marks an option, so a word such as "-x.m" is not taken for a file. The word must
// not be null.
bool IsNetworkFileName(const char* word) {
  NetworkFormat format;
  return word[0] != '-' && NetworkFormatOf(word, format);
}

}  // namespace kirvo
