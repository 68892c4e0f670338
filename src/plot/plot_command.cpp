/*
 * Runs the plot command from its words to its exit status. ParsePlotArguments fills PlotOptions or
 * returns the text of an error; RunPlot then checks the case name, reads the result files and the
 * optional .EST file into one PlotInput, and hands that to WritePlotFiles. The cheap refusals come
 * before a file is opened, and the printed list of file names comes after the writing. Messages
 * and help are in Spanish.
 */
#include "plot/plot_command.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/command_line.h"
#include "plot/case_events.h"
#include "plot/plot_page.h"
#include "plot/result_series.h"
#include "plot/text_file.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/standard_output.h"
#include "study/case_files.h"
#include "study/case_name_check.h"

namespace kirvo {
namespace {

// The plot command's options.
constexpr OptionSpec kPlotOptions[] = {
    {"--reference", true},
};

ExitStatus UsageError(const std::string& what) {
  std::fprintf(stderr, "kirvo plot: %s\n%s", what.c_str(), kPlotUsage);
  return kExitUsage;
}

}  // namespace

const char* const kPlotUsage =
    "uso: kirvo plot CASE [--reference N]\n"
    "  lee CASE_d.ADF, CASE_w.ADF, CASE_a.ADF, CASE_E.ADF, CASE_P.ADF y, si esta,\n"
    "  CASE.EST (tiempos de los eventos); escribe CASE.html y CASE_d.svg, CASE_rel.svg,\n"
    "  CASE_w.svg, CASE_a.svg, CASE_E.svg, CASE_P.svg en la carpeta de trabajo\n"
    "  --reference N   maquina desde la que se miden los angulos relativos (por omision 1)\n";

std::string ParsePlotArguments(int argc, char** argv, PlotOptions& options) {
  CommandLine line;
  // Skips the program name and the word of the command. With no more words than those the span is
  // empty, so nothing past the end of argv is read.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  std::string error = ReadCommandLine(words, kPlotOptions, line);
  if (!error.empty()) return error;
  options.case_name = line.case_name;
  options.help = line.help;
  // A null pointer means the option was not given, which leaves options.reference at its default.
  if (const std::string* value = line.Value("--reference")) {
    if (!ReadCountFromOne(*value, options.reference)) {
      return "--reference necesita un numero de maquina desde 1, no '" + *value + "'";
    }
  }
  return {};
}

ExitStatus RunPlot(int argc, char** argv) {
  PlotOptions options;
  std::string error = ParsePlotArguments(argc, argv, options);
  if (!error.empty()) return UsageError(error);
  if (options.help) {
    std::fputs(kPlotUsage, stdout);
    return FinishStandardOutput() ? kExitNormal : kExitIoFailure;
  }
  // Trailing blanks do not count towards the limit, and the same trimmed length cuts the name used
  // for the files below.
  if (TrimmedLength(options.case_name) > kMaxCaseNameLength) {
    // Refused like the dialogue and the batch run refuse it.
    std::fprintf(stderr, "kirvo plot: %s %s\n", kNameTooLong[0].data(), kNameTooLong[1].data());
    return kExitRefused;
  }
  // A result of 0 means that no control byte was found.
  if (const std::size_t at = ControlBytePosition(options.case_name); at != 0) {
    std::fprintf(stderr, "kirvo plot: %s\n", ControlByteRefusal(options.case_name, at).c_str());
    return kExitRefused;
  }
  PlotInput input;
  input.case_name = options.case_name.substr(0, TrimmedLength(options.case_name));
  auto plot = [&]() -> ExitStatus {
    input.results = ReadResultSet(input.case_name);
    std::size_t machines = input.results.of(ResultQuantity::kAngle).machine_count();
    // This can only be checked once the results are read, as they give the machine count:
    // --reference 4 on a run of 3 machines ends here as a usage error, before a file is written.
    if (options.reference > machines) {
      return UsageError("--reference " + std::to_string(options.reference) + ": la corrida tiene " +
                        std::to_string(machines) + (machines == 1 ? " maquina" : " maquinas"));
    }
    input.reference = options.reference - 1;
    // These identities must be gathered before WritePlotFiles runs, which refuses to write over a
    // file listed in input.read.
    for (const ResultSeries& series : input.results.series) {
      input.read.push_back(IdentityOfFile(series.file_name, "a result file"));
    }
    std::string case_file = input.case_name + ".EST";
    if (FileExists(case_file)) {
      input.events = ParseCaseEvents(ReadWholeFile(case_file), case_file);
      input.have_events = true;
      input.read.push_back(IdentityOfFile(case_file, "the case file"));
    }
    WritePlotFiles(input);
    for (const std::string& name : PlotFileNames(input.case_name)) {
      std::printf("%s\n", name.c_str());
    }
    // A failure of standard output gives the I/O exit status even though the plot files are
    // already written.
    return FinishStandardOutput() ? kExitNormal : kExitIoFailure;
  };
  return RunToExitStatus(plot, RefusalAlreadyShown);
}

}  // namespace kirvo
