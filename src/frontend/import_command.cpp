/*
 * Turns a load-flow case, MATPOWER with a machine table or PSS/E with a DYR file, into a case file
 * for the study. RunImport parses the words into ImportOptions, settles the case name and calls
 * Import, which reads the inputs, builds the case, plans the events, solves the load flow, writes
 * the file and reports. Parsing and option checks return an error text, empty on success, which
 * RunImport throws as a UsageError; the later steps throw by themselves. The identities of the
 * files read travel in one list from ReadInput to WriteCaseFile, so every input must be read
 * before the output is opened.
 */
#include "frontend/import_command.h"


#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "casedata/case_fields.h"
#include "casedata/case_writer.h"
#include "cli/case_name_check.h"
#include "cli/command_line.h"
#include "frontend/run_signals.h"
#include "importer/import_error.h"
#include "importer/imported_case.h"
#include "importer/imported_description.h"
#include "importer/load_flow.h"
#include "importer/machine_table.h"
#include "importer/matpower_reader.h"
#include "importer/raw_import.h"
#include "recordio/file_open.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/standard_output.h"
#include "recordio/whole_file.h"
#include "study/case_files.h"

namespace kirvo {
namespace {

// The command's options: one line each.
constexpr OptionSpec kImportOptions[] = {
    {"--machines", true}, {"--fault", true}, {"--fault-time", true}, {"--clear", true},
    {"--open", true},     {"--end", true},   {"--step", true},       {"-o", true},
    {"--frequency", true}, {"--enforce-q-limits", false}, {"--dyr", true},
};

// The MATPOWER bus numbers of --fault and --open.
constexpr NumberRule kBusNumber = WholeNumber("un numero de barra MATPOWER", 1, 1e15);


// The largest input read.  The MATPOWER files of systems the study can hold
// are a few kilobytes; the bound keeps a huge file from taking the memory.
constexpr std::size_t kMaxInputBytes = std::size_t{16} << 20;

// The whole of an input file, opened as the study opens its case file
// (never blocking, a regular file only); its identity goes to read, with
// its role, so that the case file written is never one of the inputs.
std::string ReadInput(const std::string& path, const char* role, std::vector<FileIdentity>& read) {
  // Both live outside the try because they are used after it; a failed read throws before
  // push_back, so the list holds only files that were read whole.
  FileIdentity identity;
  std::string text;
  try {
    text = ReadWholeFile(path, kMaxInputBytes, &identity, path);
  } catch (const IoFailure& failure) {
    // The failure's reason selects the message; one that matches neither test below is reported as
    // a file that cannot be opened, with its detail.
    if (failure.reason() == kFileTooLarge) {
      throw ImportError(kExitIoFailure, path + ": el archivo tiene mas de " +
                                            std::to_string(kMaxInputBytes) + " bytes");
    }
    // Compared letter for letter with the reason the reader gives: if that wording changes, a read
    // error is reported as a failed open.
    if (failure.reason() == "Cannot read file") {
      throw ImportError(kExitIoFailure, path + ": error de lectura");
    }
    throw ImportError(kExitIoFailure, path + ": no se puede abrir (" + failure.detail() + ")");
  }
  identity.role = role;
  read.push_back(identity);
  return text;
}

// Writes text to path, replaced whole (recordio/whole_file.h), so that a
// failed or interrupted import leaves the old case whole.  path is refused when it is a
// FIFO, a socket or one of the inputs; a device (/dev/null) is written
// directly.
void WriteCaseFile(const std::string& path, const std::string& text,
                   std::span<const FileIdentity> read) {
  try {
    FileReplacement out(path, read, path);
    out.Write(text);
    StopIfInterrupted();  // before the new case takes the old one's place
    // Kept inside the try so that a failure of this last step is also reported as a failed write
    // of the case file.
    out.Commit();
  } catch (const IoFailure& failure) {
    throw ImportError(kExitIoFailure, path + ": no se puede escribir (" + failure.detail() + ")");
  }
}

// A PSS/E case by its suffix (.raw, any case); anything else is read as
// MATPOWER's.
bool IsPsseCase(const std::string& path) {
  // Only the last suffix counts: net.v33.RAW gives .RAW, lowered to .raw below. A name without a
  // suffix gives an empty string and so counts as MATPOWER.
  std::string suffix = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char
  // for bytes above 127.
  for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return suffix == ".raw";
}

// The event section asked for, checked against the case: the fault's bus
// and the branches to open must be in service there.
EventPlan PlanEvents(const ImportOptions& o, const ImportedCase& c) {
  EventPlan events;
  events.fault_time = o.fault_time;
  events.clear_time = o.clear_time;
  events.end_time = o.end_time;
  events.step = o.step;
  // Zero means no fault was asked for; it cannot clash with a typed number, since kBusNumber
  // starts at 1.
  if (o.fault_bus != 0) {
    events.fault_bus = FindImportedBus(c, o.fault_bus);
    if (events.fault_bus < 0) {
      throw UsageError("--fault " + std::to_string(o.fault_bus) +
                       ": no hay barra en servicio con ese numero en " + o.case_path);
    }
  }
  // Two records are always counted, then one for a fault, one for its clearing and one per opened
  // branch; each comparison adds 0 or 1. A cleared fault with three branches takes 2 + 1 + 1 + 3 =
  // 7. The 6 in the message below is a literal that fits a limit of 10 records (2 + 1 + 1 + 6), so
  // it must change with the limit.
  const std::size_t records = 2 + (o.fault_bus != 0) + (o.clear_time >= 0) + o.opens.size();
  if (records > static_cast<std::size_t>(kCaseFileLimits.event_records)) {
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       std::to_string(records) + " eventos: el estudio admite a lo sumo " +
                           std::to_string(kCaseFileLimits.event_records) + " (a lo sumo 6 ramas en --open)"};
  }

  // Each pair claims one link not yet claimed, so parallel circuits are opened by repeating the
  // pair: 4-5,4-5 opens two of them, and fails at the second pair if only one is in service.
  for (const auto& [f, t] : o.opens) {
    int found = -1;
    // The search ends at the first match, so parallel circuits are claimed in the order of
    // c.links.
    for (std::size_t k = 0; k < c.links.size() && found < 0; ++k) {
      const ImportedLink& l = c.links[k];
      // The direction is ignored: 5-4 finds a branch that the case lists as 4-5.
      const bool same = (l.mp_from == f && l.mp_to == t) || (l.mp_from == t && l.mp_to == f);
      bool taken = false;
      for (int e : events.open_links) taken = taken || e == static_cast<int>(k);
      if (same && !taken) found = static_cast<int>(k);
    }
    if (found < 0) {
      throw UsageError("--open " + std::to_string(f) + "-" + std::to_string(t) +
                       ": no hay (otra) rama en servicio entre esas barras en " + o.case_path);
    }
    // Recorded at once, because the search for the next pair reads this list to skip links already
    // claimed.
    events.open_links.push_back(found);
  }
  return events;
}

// A PSS/E case and its DYR file as the importer's MATPOWER case and
// machine table (importer/raw_import.h).
RawImport ReadPsseInputs(const ImportOptions& o, std::vector<FileIdentity>& read) {
  // Read in its own statement: were both reads arguments of one call, their order would be
  // unspecified, and with it which of two missing files is reported.
  const std::string raw = ReadInput(o.case_path, "the PSS/E case", read);
  return ReadPsseImport(raw, o.case_path, ReadInput(o.dyr_path, "the DYR file", read), o.dyr_path,
                        o.frequency);
}

// Reads, solves and writes NAME.EST, then prints what it did.
void Import(const ImportOptions& o, const std::string& name) {
  std::vector<FileIdentity> read;
  RawImport in;
  if (IsPsseCase(o.case_path)) {
    in = ReadPsseInputs(o, read);
  } else {
    in.mpc = ReadMatpowerCase(ReadInput(o.case_path, "the MATPOWER case", read), o.case_path);
    in.machines =
        ReadMachineTable(ReadInput(o.machines_path, "the machine table", read), o.machines_path);
  }
  const ImportedCase c = BuildImportedCase(in.mpc, in.machines);
  StopIfInterrupted();

  // Planned before the load flow, so that a wrong bus or branch number is refused without waiting
  // for the solution.
  const EventPlan events = PlanEvents(o, c);
  // Computed once and given to both the load flow and the description, so that the two work from
  // the same matrix.
  const Eigen::MatrixXcd network = StudyNetworkMatrix(c);
  LoadFlowOptions flow_options;
  flow_options.enforce_q_limits = o.enforce_q_limits;
  const LoadFlowResult flow = SolveLoadFlow(c, network, flow_options);
  StopIfInterrupted();
  // The file name without its folder: data/case9.m gives case9.m.
  const std::string source = std::filesystem::path(o.case_path).filename().string();
  const ImportedDescription written =
      DescribeImportedCase(c, flow, network, events, o.frequency, source);
  const std::string path = CaseFileOf(name);
  // The report below starts only after the write has succeeded; a failure here throws and leaves
  // standard output without it.
  WriteCaseFile(path, WriteCaseText(written.description), read);

  std::printf("kirvo import: %s\n", o.case_path.c_str());
  std::printf("  barras %zu, maquinas %zu, enlaces %zu (%d lineas, %d transformadores)\n",
              c.buses.size(), c.machines.size(), c.links.size(), c.lines, c.transformers);
  for (const std::string& note : in.notes) std::printf("  %s\n", note.c_str());
  for (const std::string& note : c.notes) std::printf("  %s\n", note.c_str());
  // These are positions in c.buses, not bus numbers, so each is looked up before printing.
  for (int b : flow.held_at_limit) {
    std::printf("  barra %ld: generacion reactiva fijada en su limite\n",
                c.buses[static_cast<std::size_t>(b)].number);
  }
  std::printf("  flujo de carga: %d iteraciones, desbalance final %.2e pu\n", flow.iterations,
              flow.mismatch);
  std::printf("  cargas ajustadas al redondeo de las tensiones escritas: a lo sumo %.2e pu"
              " (barra %ld)\n",
              written.load_adjustment, written.adjusted_bus);
  std::printf("  escrito %s\n", path.c_str());
}

}  // namespace

// The defaults and the option list here are plain text, tied to neither ImportOptions nor
// kImportOptions: a change there has to be repeated here.
const char* const kImportUsage =
    "uso: kirvo import CASO.m --machines MAQUINAS.csv [--fault BARRA] [--fault-time S]\n"
    "                  [--clear S] [--open F-T[,F-T...]] [--end S] [--step S] [-o NOMBRE]\n"
    "                  [--frequency HZ] [--enforce-q-limits]\n"
    "     kirvo import CASO.raw --dyr ARCHIVO.dyr [las mismas opciones]\n"
    "  lee un caso MATPOWER (version 2) y su tabla de maquinas (CSV: bus,H,xd,D[,mbase]),\n"
    "  o un caso PSS/E (.raw, versiones 23, 32 y 33) y sus datos dinamicos (.dyr),\n"
    "  resuelve su flujo de carga y escribe el archivo de caso NOMBRE.EST en la carpeta\n"
    "  de trabajo\n"
    "  --machines ARCHIVO   una fila por generador en servicio (obligatoria con un .m)\n"
    "  --dyr ARCHIVO        registros de maquina de un .raw (obligatorio con un .raw):\n"
    "                       GENCLS, y GENROU, GENSAL ... reducidos al modelo clasico; las\n"
    "                       unidades con convertidor, cargas negativas a su P y Q\n"
    "  --fault BARRA        falla trifasica en la barra MATPOWER BARRA, por su numero o su\n"
    "                       nombre en el caso (B y el numero; por omision: ninguna)\n"
    "  --fault-time S       tiempo de la falla (por omision 0.1 s)\n"
    "  --clear S            extincion de la falla; entonces se abren las ramas de --open\n"
    "                       (por omision: nunca)\n"
    "  --open F-T,...       ramas (numeros de barra MATPOWER) que se abren al despejar\n"
    "  --end S              fin de la simulacion (por omision 3 s)\n"
    "  --step S             paso de integracion de todos los periodos (por omision 0.001 s)\n"
    "  -o NOMBRE            nombre del caso (por omision: el del archivo, en mayusculas)\n"
    "  --frequency HZ       frecuencia del sistema (por omision 60 Hz)\n"
    "  --enforce-q-limits   mantiene los generadores en QMIN/QMAX en el flujo de carga\n"
    "                       (por omision: no)\n"
    "  las opciones se escriben --opcion=valor o --opcion valor\n";

namespace {

// The values of --fault and of the times, the step and the frequency.
std::string ReadImportNumbers(const CommandLine& line, ImportOptions& o) {
  // An option that was not given yields a null pointer, and the field keeps the value it had.
  if (const std::string* v = line.Value("--fault")) {
    const std::optional<double> bus = ReadBusNumber(*v, kBusNumber);
    if (!bus) return BadNumber("--fault", *v, kBusNumber);
    // The rule's upper bound of 1e15 lies below 2^53 (about 9.0e15), up to which a double holds
    // whole numbers exactly, so the conversion does not alter the bus number.
    o.fault_bus = static_cast<long>(*bus);
  }
  // One row per numeric option: its name, the field it fills and the rule it must meet. A new one
  // needs a row here and an entry in kImportOptions. Zero passes for the times at this stage;
  // CheckImportOptions then refuses an --end of 0.
  const struct {
    std::string_view option;
    double* target;
    NumberRule rule;
  } numbers[] = {
      {"--fault-time", &o.fault_time, NotNegativeNumber("un tiempo en segundos")},
      {"--clear", &o.clear_time, NotNegativeNumber("un tiempo en segundos")},
      {"--end", &o.end_time, NotNegativeNumber("un tiempo en segundos")},
      {"--step", &o.step, PositiveNumber("un paso positivo en segundos")},
      {"--frequency", &o.frequency, PositiveNumber("una frecuencia positiva en Hz")},
  };
  for (const auto& n : numbers) {
    const std::string* v = line.Value(n.option);
    if (v == nullptr) continue;
    const std::optional<double> value = ReadOptionNumber(*v, n.rule);
    // The first bad value ends the reading with the earlier fields already stored, so o is not to
    // be used after an error.
    if (!value) return BadNumber(n.option, *v, n.rule);
    *n.target = *value;
  }
  return {};
}

// The branches of --open, which may be given more than once; each value is
// a list of F-T.
std::string ReadOpenedBranches(const CommandLine& line, ImportOptions& o) {
  // Walks all the options given instead of asking for one value, so that the branches of a
  // repeated --open add up in the order typed.
  for (const auto& [name, value] : line.given) {
    if (name != "--open") continue;
    std::size_t start = 0;
    // For 4-5,7-8 the first pass finds the comma at 3, takes 4-5 and moves start to 4; the second
    // finds no comma, takes the rest, 7-8, and stops. An empty value or a trailing comma yields an
    // empty pair, which has no dash and is refused.
    for (;;) {
      const std::size_t comma = value.find(',', start);
      const std::string pair =
          value.substr(start, comma == std::string::npos ? comma : comma - start);
      // The first dash splits the pair and everything after it is read as the second bus: 4-5-6
      // gives 4 and 5-6.
      const std::size_t dash = pair.find('-');
      const std::optional<double> f =
          dash == std::string::npos ? std::nullopt : ReadBusNumber(pair.substr(0, dash), kBusNumber);
      // The test for a missing dash matters here: npos + 1 wraps to 0, and the whole word would be
      // read as the second bus.
      const std::optional<double> t =
          dash == std::string::npos ? std::nullopt : ReadBusNumber(pair.substr(dash + 1), kBusNumber);
      if (!f || !t) {
        return "--open: '" + pair + "' no es una rama F-T (numeros de barra MATPOWER o sus nombres B...)";
      }
      o.opens.emplace_back(static_cast<long>(*f), static_cast<long>(*t));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return {};
}

// The options taken together: what is required, the order of the times,
// the study's step count, the case name.
std::string CheckImportOptions(const ImportOptions& o) {
  // The suffix alone decides which machine data is required, by the same test that Import uses to
  // choose the reader; the other format's option is refused rather than ignored.
  if (IsPsseCase(o.case_path)) {
    if (!o.machines_path.empty()) {
      return "--machines es para un caso MATPOWER; un caso .raw lleva --dyr";
    }
    if (o.dyr_path.empty()) return "falta --dyr ARCHIVO.dyr (los datos dinamicos del caso .raw)";
  } else {
    if (!o.dyr_path.empty()) return "--dyr es para un caso PSS/E (.raw)";
    if (o.machines_path.empty()) return "falta --machines MAQUINAS.csv";
  }
  // This check and the next form a chain: --open needs --clear, which needs --fault. A negative
  // clear_time stands for a fault that is never cleared.
  if (o.clear_time >= 0 && o.fault_bus == 0) return "--clear sin --fault";
  if (!o.opens.empty() && o.clear_time < 0) return "--open sin --clear";
  // Written as a negated comparison, here and for the times below, so that a NaN would be refused
  // too.
  if (!(o.end_time > 0)) return "--end debe ser positivo";
  // Without a fault its time is not checked, so a short --end is accepted even when it falls
  // before the default fault time.
  if (o.fault_bus != 0) {
    if (!(o.fault_time > 0 && o.fault_time < o.end_time)) {
      return "--fault-time debe estar entre 0 y --end";
    }
    if (o.clear_time >= 0 && !(o.clear_time > o.fault_time && o.clear_time < o.end_time)) {
      return "--clear debe estar entre --fault-time y --end";
    }
  }
  // Every period must fit the study's step count (below 32768 steps).
  std::vector<double> times = {0.0};
  // The checks above have put these times in strictly rising order, so every period has a positive
  // length.
  if (o.fault_bus != 0) times.push_back(o.fault_time);
  if (o.clear_time >= 0) times.push_back(o.clear_time);
  times.push_back(o.end_time);
  for (std::size_t k = 1; k < times.size(); ++k) {
    // The limit applies to each period, not to the whole run. With a step of 0.001, times 0, 0.1,
    // 0.2 and 3 give about 100, 100 and 2800 steps and pass; a single period of 40 s gives 40000
    // and is refused. The comparison stays in floating point, so a tiny step cannot overflow an
    // integer.
    if ((times[k] - times[k - 1]) / o.step >= 32768.0) {
      return "un periodo de " + std::to_string(times[k] - times[k - 1]) + " s con paso " +
             std::to_string(o.step) + " s supera los 32767 pasos que admite el estudio";
    }
  }
  // An empty output means that DefaultCaseName will supply the name. The length is counted in
  // bytes, and the 30 in the message is a literal to be kept equal to kMaxCaseNameLength.
  if (!o.output.empty() && (o.output.size() > kMaxCaseNameLength ||
                            o.output.find('/') != std::string::npos)) {
    return "-o: el nombre del caso tiene a lo sumo 30 bytes, sin carpeta";
  }
  return {};
}

}  // namespace

std::string ParseImportArguments(int argc, char** argv, ImportOptions& o) {
  CommandLine line;
  // Skips the program name and the command word; with neither followed by anything, the span is
  // empty.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  std::string error = ReadCommandLine(words, kImportOptions, line);
  // The shared command line reader calls its free word a case name; here that word is an input
  // file, so the message is swapped. The match is on the exact text.
  if (error == "falta el nombre del caso") error = "falta el archivo del caso MATPOWER";
  if (!error.empty()) return error;
  o.help = line.help;
  o.case_path = line.case_name;
  o.enforce_q_limits = line.Has("--enforce-q-limits");
  if (const std::string* v = line.Value("--machines")) o.machines_path = *v;
  if (const std::string* v = line.Value("-o")) o.output = *v;
  if (const std::string* v = line.Value("--dyr")) o.dyr_path = *v;
  if (error = ReadImportNumbers(line, o); !error.empty()) return error;
  if (error = ReadOpenedBranches(line, o); !error.empty()) return error;
  // Help needs no input file or machine data, so the checks of required options are skipped; a
  // malformed value above is still reported first.
  if (o.help) return {};
  return CheckImportOptions(o);
}

// Drops the folder and the last suffix, then raises the letters: data/case9.m gives CASE9.
std::string DefaultCaseName(const std::string& case_path) {
  std::string stem = std::filesystem::path(case_path).stem().string();
  for (char& ch : stem) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A long file name is cut to the limit here, whereas a name typed with -o is refused when it is
  // too long.
  if (stem.size() > kMaxCaseNameLength) stem.resize(kMaxCaseNameLength);
  return stem;
}

ExitStatus RunImport(int argc, char** argv) {
  return RunStoppable("import", [&] {
    ImportOptions o;
    if (const std::string error = ParseImportArguments(argc, argv, o); !error.empty()) {
      throw UsageError(error);
    }
    if (o.help) {
      std::fputs(kImportUsage, stdout);
      return FinishOutput();
    }
    const std::string name = o.output.empty() ? DefaultCaseName(o.case_path) : o.output;
    // Reached when the path has no file name part, as with a path that ends in a slash.
    if (name.empty()) throw UsageError("el caso no tiene nombre; use -o NAME");
    // The case name makes the file name: refused, like the other front ends
    // refuse it, before anything is opened.
    if (const std::size_t at = ControlBytePosition(name); at != 0) {
      // Position 0 means that no control byte was found, so at is passed on only when it marks a
      // real place in the name.
      throw StudyStopped{StudyStopped::Kind::kRefused, ControlByteRefusal(name, at)};
    }
    Import(o, name);
    // Import prints without checking each call; the state of standard output is settled here and
    // becomes the exit status.
    return FinishOutput();
  });
}

}  // namespace kirvo
