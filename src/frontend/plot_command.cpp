/*
 * Carries out `kirvo plot`: reads the options, locates the case and takes one of four routes. With
 * --contingency it draws a ranked row of a screening, of a network or of a case; without it, the
 * stored results of a network run or of a finished case run. Which files exist decides between
 * network and case, and a case file takes precedence. File names are handled without their folder,
 * which is added back when they are printed, and each route runs inside RunToExitStatus, so a
 * failure thrown in it ends as an exit status.
 */
#include "frontend/plot_command.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "cli/case_path.h"
#include "cli/command_line.h"
#include "frontend/contingency_curves.h"
#include "frontend/file_units.h"
#include "frontend/network_curves.h"
#include "frontend/network_setup.h"
#include "frontend/run_signals.h"
#include "frontend/screening_command.h"
#include "plot/case_events.h"
#include "plot/network_page.h"
#include "plot/plot_page.h"
#include "plot/reference_angles.h"
#include "plot/result_series.h"
#include "plot/run_record.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/standard_output.h"
#include "recordio/whole_file.h"
#include "sparse/network_results.h"
#include "sparse/network_results_reader.h"
#include "study/case_files.h"
#include "study/clearing_time.h"
#include "study/screen_times.h"
#include "textio/text_file.h"

namespace kirvo {
namespace {

// The plot command's options.
constexpr OptionSpec kPlotOptions[] = {
    {"--reference", true},
    {"--threshold", true},
    {"--force", false},
    {"--contingency", true},
    {"--fault-time", true},
    {"--end", true},
    {"--step", true},
};

// `plot NAME --contingency N`: the swing curves of the contingency of rank N
// of NAME_screen.csv, at its critical and first unstable fault durations.
ExitStatus PlotContingency(const PlotOptions& options, const CaseLocation& location,
                           const std::string& case_name) {
  // A network's screening leaves its command beside its table and no case
  // file: the command gives the network, the times and the threshold.  Its
  // name is the network file's stem (the file itself named will do).
  std::error_code ignored;
  // Only the yes or no of NetworkFormatOf is used; format is there to receive its output. RED.m
  // becomes RED, and a name that is not a network file's stays whole.
  NetworkFormat format;
  const std::string network = NetworkFormatOf(case_name, format)
                                  ? std::filesystem::path(case_name).stem().string()
                                  : case_name;
  // The network route needs both conditions: no case file, and a stored screening command. This
  // test stands outside RunToExitStatus, so it uses the form of exists that reports through an
  // error code; a failed lookup counts as a missing file and throws nothing.
  if (!std::filesystem::exists(CaseFileOf(case_name), ignored) &&
      std::filesystem::exists(ScreeningCommandFileOf(network), ignored)) {
    return RunToExitStatus("plot", [&] {
      // Refused, since ignoring them would draw curves that differ from what was asked. The
      // threshold is tested by its flag because its value alone can't tell a default from a number
      // that was typed.
      if (options.fault_time || options.end || options.step || options.threshold_given) {
        throw UsageError("--fault-time, --end, --step y --threshold no se usan con el cribado de "
                         "una red: " + ScreeningCommandFileOf(network) + " guarda los suyos");
      }
      for (const std::string& name : PlotNetworkContingency(network, options.contingency)) {
        std::printf("%s\n", InCaseFolder(location.folder, name).c_str());
      }
      return FinishOutput();
    });
  }
  // A lambda, so that the exceptions of the reads, checks and writes below all reach
  // RunToExitStatus.
  auto plot = [&]() -> ExitStatus {
    const FileNames names = FormFileNames(CaseName(location.name));
    const std::string case_file = OpenedName(names.case_file);
    // Collects the identity of each input as it is read, the case file and then the table, and
    // goes to the writer together with the curves.
    std::vector<FileIdentity> read;
    const std::string text = ReadCaseText(case_file);
    read.push_back(IdentityOfFile(case_file, "the case file"));
    const CaseOutline outline = OutlineCase(ReadStudiedCase(text, case_file), case_file);
    const std::string csv_name = case_name + "_screen.csv";
    // Tested before the read so that the user learns which command makes the table, instead of
    // getting a plain read failure.
    if (!std::filesystem::exists(csv_name)) {
      throw UsageError("falta " + csv_name + ": criba el caso primero (kirvo screen " + case_name +
                       ")");
    }
    // The read is bounded in total size and in line length by the limits set for contingency
    // lists.
    const std::string csv = ReadWholeFile(csv_name, kMaxContingencyListBytes, nullptr, {},
                                          kMaxContingencyListLine);
    read.push_back(IdentityOfFile(csv_name, "the screening table"));
    // Takes the row of the requested rank from the table and checks it against the case's outline;
    // the names, the threshold and the times are filled in below, before anything is run.
    ContingencyPlot contingency =
        ContingencyOfScreening(outline, csv, csv_name, options.contingency);
    contingency.case_name = case_name;
    contingency.case_file_name = case_file;
    contingency.threshold_degrees = options.threshold;
    std::vector<std::string> notes;
    // Options that were not given stay empty, so they differ from a given 0, which --fault-time
    // accepts. The option names are passed along for use in messages.
    contingency.times = ChooseScreenTimes(
        outline, {options.fault_time, options.end, options.step}, {"--fault-time", "--step"}, notes);
    for (const std::string& name : WriteContingencyCurves(outline, contingency, read)) {
      std::printf("%s\n", InCaseFolder(location.folder, name).c_str());
    }
    return FinishOutput();
  };
  return RunToExitStatus("plot", plot);
}

}  // namespace

// Printed to standard output by --help. It repeats defaults (machine 1, 180 degrees), file names
// and forbidden combinations that the code settles elsewhere, so a change there must be carried
// over here.
const char* const kPlotUsage =
    "uso: kirvo plot CASO [--reference N|NOMBRE|coi] [--threshold GRADOS] [--force]\n"
    "       kirvo plot CASO --contingency N [--fault-time S] [--end S] [--step S]\n"
    "                       [--threshold GRADOS]\n"
    "  curvas de oscilacion de una corrida terminada de CASO: lee CASO_d.ADF, CASO_w.ADF,\n"
    "  CASO_a.ADF, CASO_E.ADF, CASO_P.ADF, CASO.SAL y, si esta, CASO.EST; escribe CASO.html\n"
    "  (interactiva, con el veredicto) y CASO_d.svg, CASO_rel.svg, CASO_w.svg, CASO_a.svg,\n"
    "  CASO_E.svg, CASO_P.svg (para imprimir) en la carpeta del caso\n"
    "  --reference R   desde donde se miden los angulos relativos: la maquina numero R\n"
    "                  (por omision 1), la maquina de nombre R, o coi (el centro de inercia);\n"
    "                  con ella, los archivos se llaman CASO_ref_R.html, CASO_ref_R_d.svg...\n"
    "                  (R: el nombre de la maquina, o coi) y no reemplazan los de CASO.html\n"
    "  --threshold G   separacion angular del veredicto, en grados (por omision 180)\n"
    "  --force         dibuja tambien una corrida sin terminar o de un caso cambiado despues\n"
    "  --contingency N las curvas de la contingencia N de CASO_screen.csv (kirvo screen) a su\n"
    "                  duracion critica y a la primera inestable, corridas en memoria con los\n"
    "                  tiempos del caso (o los de --fault-time, --end, --step, si el cribado\n"
    "                  los tuvo): CASO_cN_critica.html y CASO_cN_inestable.html, cada una con\n"
    "                  sus seis graficos SVG.  Tras kirvo screen RED.m, CASO es el\n"
    "                  nombre de la red (o RED.m) y CASO_screen_command.txt, la orden del\n"
    "                  cribado, da la red, sus maquinas, las contingencias, los tiempos y\n"
    "                  el umbral (sin --fault-time, --end, --step ni --threshold): escribe\n"
    "                  CASO_cN_critica.html y CASO_cN_inestable.html, los angulos respecto\n"
    "                  del centro de inercia; se niega si cambio un archivo del cribado\n"
    "  sin CASO.EST y con CASO.h5 (de kirvo run RED): escribe CASO.html con los angulos\n"
    "  respecto del centro de inercia, las diez maquinas de mayor oscilacion en color y el\n"
    "  veredicto y el umbral de la corrida (no lleva --reference; --threshold no cambia nada)\n";

// Returns an empty string on success and otherwise the message for the user. After a message the
// options may be partly filled and must not be used. The order of the blocks matters:
// --contingency is read after --reference and before the times, because its checks depend on the
// one and theirs depend on it.
std::string ParsePlotArguments(int argc, char** argv, PlotOptions& options) {
  CommandLine line;
  // Skips the program and the command word. `kirvo plot CASO --force` has argc 4 and leaves two
  // words; with argc 2 the span is empty.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  std::string error = ReadCommandLine(words, kPlotOptions, line);
  if (!error.empty()) return error;
  options.case_name = line.case_name;
  options.help = line.help;
  options.force = line.Has("--force");
  if (const std::string* value = line.Value("--reference")) {
    if (value->empty()) return "falta el valor de --reference";
    options.reference = *value;
    // Kept apart from the value because `--reference 1` and no option both measure from machine 1,
    // yet only the first gets files of its own.
    options.reference_given = true;
  }
  if (const std::string* value = line.Value("--contingency")) {
    // Ranks begin at 1, which leaves 0 free to mean that no contingency was asked for; the loop
    // below and Plot rely on that. The upper bound of 1e9 keeps the conversion from double to an
    // integer exact.
    constexpr NumberRule kRank = WholeNumber("un numero de fila del cribado (1, 2, ...)", 1, 1e9);
    const std::optional<double> rank = ReadOptionNumber(*value, kRank);
    if (!rank) return BadNumber("--contingency", *value, kRank);
    options.contingency = static_cast<std::size_t>(*rank);
    if (options.reference_given || line.Has("--force")) {
      return "--contingency dibuja una corrida nueva: no se combina con --reference ni --force";
    }
  }
  // The times of the screening, when it was not made with the case's own.
  const std::pair<const char*, std::optional<double>*> times[] = {
      {"--fault-time", &options.fault_time}, {"--end", &options.end}, {"--step", &options.step}};
  // One loop serves the three options through pointers to their fields; a field whose option is
  // absent stays empty.
  for (const auto& [option, value] : times) {
    const std::string* text = line.Value(option);
    if (text == nullptr) continue;
    if (options.contingency == 0) return std::string(option) + " solo se usa con --contingency";
    // The comparison goes through string_view to compare the text, as two char pointers would
    // compare addresses. A fault duration of 0 is accepted, while an end or a step of 0 is
    // refused.
    const NumberRule rule = std::string_view(option) == "--fault-time"
                                ? NotNegativeNumber("un numero de segundos")
                                : PositiveNumber("un numero positivo de segundos");
    const std::optional<double> seconds = ReadOptionNumber(*text, rule);
    if (!seconds) return BadNumber(option, *text, rule);
    *value = *seconds;
  }
  // Read without looking at --contingency, as it applies with or without it; a network's screening
  // refuses it later, once the files show which route is taken.
  if (const std::string* value = line.Value("--threshold")) {
    constexpr NumberRule kDegrees = PositiveNumber("un numero positivo de grados");
    const std::optional<double> degrees = ReadOptionNumber(*value, kDegrees);
    if (!degrees) return BadNumber("--threshold", *value, kDegrees);
    options.threshold = *degrees;
    options.threshold_given = true;
  }
  return {};
}

namespace {

ExitStatus Plot(int argc, char** argv) {
  PlotOptions options;
  std::string error = ParsePlotArguments(argc, argv, options);
  // Tested before help, so a wrong option ends in an error even when --help is present.
  if (!error.empty()) return Ended("plot", UsageError(error));
  if (options.help) {
    std::fputs(kPlotUsage, stdout);
    return FinishOutput();
  }
  CaseLocation location;
  // An exit status other than normal is returned as it came, before any file of the case is looked
  // for.
  if (const ExitStatus entered = EnterCase("plot", options.case_name, location);
      entered != kExitNormal) {
    return entered;
  }
  PlotInput input;
  input.case_name = location.name.substr(0, TrimmedLength(location.name));
  // Comes before the search for stored results, so --contingency on a network goes to its
  // screening even when a NAME.h5 is present.
  if (options.contingency > 0) return PlotContingency(options, location, input.case_name);
  // A network run leaves NAME.h5 and no case file: its page is NAME.html.
  std::error_code ignored;
  // Same precedence as in PlotContingency: if both a case file and NAME.h5 exist, the case's run
  // is drawn. A failed lookup again counts as a missing file.
  if (!std::filesystem::exists(CaseFileOf(input.case_name), ignored) &&
      std::filesystem::exists(NetworkResultsFileOf(input.case_name), ignored)) {
    return RunToExitStatus("plot", [&] {
      if (options.reference_given) {
        throw UsageError("--reference no se aplica a " + NetworkResultsFileOf(input.case_name) +
                         ": sus angulos van respecto del centro de inercia");
      }
      const NetworkResultsReader results(NetworkResultsFileOf(input.case_name));
      StopIfInterrupted();
      // The whole page is made in memory before the file is written, and an interruption is looked
      // for in between, so stopping during the rendering leaves an earlier NAME.html as it was.
      const std::string page = RenderNetworkPage(input.case_name, results);
      StopIfInterrupted();
      const FileIdentity read[] = {IdentityOfFile(results.path(), "the results file")};
      WriteWholeFile(input.case_name + ".html", page, read);
      std::printf("%s\n", InCaseFolder(location.folder, input.case_name + ".html").c_str());
      return FinishOutput();
    });
  }
  auto plot = [&]() -> ExitStatus {
    FinishedRun run;
    // A failed status is handed on as it is. The force option goes along, as it lets an unfinished
    // run, or one whose case changed afterwards, be drawn.
    const int status = LoadFinishedRun("plot", location.folder, input.case_name, options.force, run);
    if (status != kExitNormal) return static_cast<ExitStatus>(status);
    input.results = std::move(run.results);
    input.have_events = run.have_events;
    input.events = std::move(run.events);
    input.overridden = std::move(run.overridden);
    // Null when the run has no events to show. It must point into input, since run.events has just
    // been moved from, and input has to outlive the calls that take it.
    const CaseEvents* events = input.have_events ? &input.events : nullptr;
    // Resolves a number, a machine name or coi against the machines of the angle series, so the
    // results must be in input by now. The choice goes to input.reference; the returned text is
    // empty unless it failed.
    std::string error = ResolveReference(
        options.reference, input.results.of(ResultQuantity::kAngle), events, input.reference);
    if (!error.empty()) throw UsageError(error);
    input.run = ResultOfFiles(input.results, events, options.threshold);
    // A reference asked for gets a page of its own beside the default one.
    input.stem = PlotStem(input.case_name, input.results.of(ResultQuantity::kAngle),
                          options.reference_given ? &input.reference : nullptr);
    StopIfInterrupted();
    // The identities are gathered before WritePlotFiles, which receives them within input. The
    // case file joins the list only when its events were used.
    for (const ResultSeries& series : input.results.series) {
      input.read.push_back(IdentityOfFile(series.file_name, "a result file"));
    }
    if (input.have_events) {
      input.read.push_back(IdentityOfFile(CaseFileOf(input.case_name), "the case file"));
    }
    WritePlotFiles(input);
    StopIfInterrupted();
    // The list comes from the same stem as the written files and is printed only after the
    // writing, so a run stopped or failed earlier prints no names.
    for (const std::string& name : PlotFileNames(input.stem)) {
      std::printf("%s\n", InCaseFolder(location.folder, name).c_str());
    }
    return FinishOutput();
  };
  return RunToExitStatus("plot", plot);
}

}  // namespace

// Wraps the whole command, parsing included, so the StopIfInterrupted calls made along the routes
// all run within RunStoppable.
ExitStatus RunPlot(int argc, char** argv) {
  return RunStoppable("plot", [&] { return Plot(argc, argv); });
}

}  // namespace kirvo
