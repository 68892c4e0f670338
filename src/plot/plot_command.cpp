#include "plot/plot_command.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "driver/dialogue.h"  // kMaxCaseNameLength only: plot does not link the driver
#include "plot/case_events.h"
#include "plot/plot_page.h"
#include "plot/reference_angles.h"
#include "plot/result_series.h"
#include "plot/run_record.h"
#include "plot/text_file.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"

namespace kirvo {
namespace {

bool ParsePositiveDegrees(std::string_view text, double& value) {
  double v = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || !(v > 0.0) || v > 1e9) {
    return false;
  }
  value = v;
  return true;
}

ExitStatus UsageError(const std::string& what) {
  std::fprintf(stderr, "kirvo plot: %s\n%s", what.c_str(), kPlotUsage);
  return kExitUsage;
}

}  // namespace

const char* const kPlotUsage =
    "usage: kirvo plot CASE [--reference N|NAME|coi] [--threshold DEGREES] [--force]\n"
    "  reads CASE_d.ADF, CASE_w.ADF, CASE_a.ADF, CASE_E.ADF, CASE_P.ADF and, if present,\n"
    "  CASE.EST (event times); writes CASE.html and CASE_d.svg, CASE_rel.svg, CASE_w.svg,\n"
    "  CASE_a.svg, CASE_E.svg, CASE_P.svg in the working directory\n"
    "  --reference R   what the relative angles are measured from: machine number R\n"
    "                  (default 1), a machine's name, or coi (the centre of inertia)\n"
    "  --threshold D   angle separation of the verdict, degrees (default 180)\n"
    "  --force         draw results of an unfinished run or of a case file changed since\n";

std::string ParsePlotArguments(int argc, char** argv, PlotOptions& options) {
  bool have_case = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--reference" || arg.starts_with("--reference=")) {
      std::string_view value;
      if (arg == "--reference") {
        if (i + 1 >= argc) return "--reference needs a machine number";
        value = argv[++i];
      } else {
        value = arg.substr(std::string_view("--reference=").size());
      }
      if (value.empty()) return "--reference needs a machine number";
      options.reference = std::string(value);
    } else if (arg == "--threshold" || arg.starts_with("--threshold=")) {
      std::string_view value;
      if (arg == "--threshold") {
        if (i + 1 >= argc) return "--threshold necesita un angulo en grados";
        value = argv[++i];
      } else {
        value = arg.substr(std::string_view("--threshold=").size());
      }
      if (!ParsePositiveDegrees(value, options.threshold)) {
        return "--threshold necesita un angulo positivo en grados, no '" + std::string(value) + "'";
      }
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return "unknown option '" + std::string(arg) + "'";
    } else if (have_case) {
      return "one case only, not also '" + std::string(arg) + "'";
    } else {
      options.case_name = std::string(arg);
      have_case = true;
    }
  }
  if (!have_case && !options.help) return "the case name is missing";
  return {};
}

ExitStatus RunPlot(int argc, char** argv) {
  PlotOptions options;
  std::string error = ParsePlotArguments(argc, argv, options);
  if (!error.empty()) return UsageError(error);
  if (options.help) {
    std::fputs(kPlotUsage, stdout);
    return kExitNormal;
  }
  if (TrimmedLength(options.case_name) > kMaxCaseNameLength) {
    // Refused like the dialogue and the batch run refuse it.
    std::fprintf(stderr, "kirvo plot: %s %s\n", kNameTooLong[0].data(), kNameTooLong[1].data());
    return kExitRefused;
  }
  PlotInput input;
  input.case_name = options.case_name.substr(0, TrimmedLength(options.case_name));
  input.threshold = options.threshold;
  try {
    FinishedRun run;
    const int status = LoadFinishedRun("plot", input.case_name, options.force, run);
    if (status != kExitNormal) return static_cast<ExitStatus>(status);
    input.results = std::move(run.results);
    input.have_events = run.have_events;
    input.events = std::move(run.events);
    input.row_times = std::move(run.row_times);
    input.overridden = std::move(run.overridden);
    const CaseEvents* events = input.have_events ? &input.events : nullptr;
    std::string error = ResolveReference(
        options.reference, input.results.of(ResultQuantity::kAngle), events, input.reference);
    if (!error.empty()) return UsageError(error);
    WritePlotFiles(input);
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  }
  for (const std::string& name : PlotFileNames(input.case_name)) std::printf("%s\n", name.c_str());
  return std::fflush(stdout) == 0 ? kExitNormal : kExitIoFailure;
}

}  // namespace kirvo
