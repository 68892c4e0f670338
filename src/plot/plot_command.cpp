#include "plot/plot_command.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "driver/case_name_check.h"  // header only
#include "driver/dialogue.h"  // kMaxCaseNameLength only: plot does not link the driver
#include "plot/case_events.h"
#include "plot/plot_page.h"
#include "plot/result_series.h"
#include "plot/text_file.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/standard_output.h"

namespace kirvo {
namespace {

bool ParseMachineNumber(std::string_view text, std::size_t& number) {
  unsigned long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return false;
  number = value;
  return true;
}

ExitStatus UsageError(const std::string& what) {
  std::fprintf(stderr, "kirvo plot: %s\n%s", what.c_str(), kPlotUsage);
  return kExitUsage;
}

}  // namespace

const char* const kPlotUsage =
    "usage: kirvo plot CASE [--reference N]\n"
    "  reads CASE_d.ADF, CASE_w.ADF, CASE_a.ADF, CASE_E.ADF, CASE_P.ADF and, if present,\n"
    "  CASE.EST (event times); writes CASE.html and CASE_d.svg, CASE_rel.svg, CASE_w.svg,\n"
    "  CASE_a.svg, CASE_E.svg, CASE_P.svg in the working directory\n"
    "  --reference N   machine the relative angles are measured from (default 1)\n";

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
      if (!ParseMachineNumber(value, options.reference)) {
        return "--reference needs a machine number from 1 up, not '" + std::string(value) + "'";
      }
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
  if (const std::size_t at = ControlBytePosition(options.case_name); at != 0) {
    std::fprintf(stderr, "kirvo plot: %s\n", ControlByteRefusal(options.case_name, at).c_str());
    return kExitRefused;
  }
  PlotInput input;
  input.case_name = options.case_name.substr(0, TrimmedLength(options.case_name));
  try {
    input.results = ReadResultSet(input.case_name);
    std::size_t machines = input.results.of(ResultQuantity::kAngle).machine_count();
    if (options.reference > machines) {
      return UsageError("--reference " + std::to_string(options.reference) + ": the run has " +
                        std::to_string(machines) + (machines == 1 ? " machine" : " machines"));
    }
    input.reference = options.reference - 1;
    std::string case_file = input.case_name + ".EST";
    if (FileExists(case_file)) {
      input.events = ParseCaseEvents(ReadWholeFile(case_file), case_file);
      input.have_events = true;
    }
    WritePlotFiles(input);
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  }
  for (const std::string& name : PlotFileNames(input.case_name)) std::printf("%s\n", name.c_str());
  return FinishStandardOutput() ? kExitNormal : kExitIoFailure;
}

}  // namespace kirvo
