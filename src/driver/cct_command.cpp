#include "driver/cct_command.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "driver/clearing_report.h"
#include "driver/clearing_time.h"
#include "driver/dialogue.h"
#include "driver/file_units.h"
#include "driver/search_options.h"
#include "recordio/io_failure.h"

namespace kirvo {

std::string ReadCaseText(const std::string& path) {
  InputFileUnit unit("case file", path);
  std::string text, record;
  while (unit.GetRecord(record)) {
    text += record;
    text += '\n';
  }
  return text;
}

ExitStatus RunCct(int argc, char** argv) {
  SearchSettings settings;
  ParsedCommand command;
  try {
    command = ReadSearchCommand(argc, argv, 2, {"--bus", "--tolerance", "--threshold"},
                                {"--scan", "--json"});
    if (command.Has("--tolerance")) {
      settings.tolerance = FiniteNumber("--tolerance", command.values["--tolerance"], true);
    }
    if (command.Has("--threshold")) {
      settings.threshold_degrees =
          FiniteNumber("--threshold", command.values["--threshold"], true);
    }
    settings.scan = command.flags.count("--scan") > 0;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "kirvo cct: %s (vea kirvo --help)\n", error.what());
    return kExitUsage;
  }
  if (TrimmedLength(command.case_name) > kMaxCaseNameLength) {
    std::fprintf(stderr, "kirvo cct: %s %s\n", kNameTooLong[0].data(), kNameTooLong[1].data());
    return kExitRefused;
  }
  const bool json = command.flags.count("--json") > 0;
  FileNames names = FormFileNames(CaseName(command.case_name));
  try {
    ClearingTimeCase search(ReadCaseText(OpenedName(names.case_file)),
                            std::string(names.case_file.view()), command.values["--bus"]);
    const double width = RangeWidth(search.range());
    if (command.Has("--tolerance") && settings.tolerance > width) {
      std::fprintf(stderr,
                   "kirvo cct: la tolerancia de --tolerance (%s s) es mayor que el rango de "
                   "duraciones de la falla (%s s)\n",
                   ShowNumber(settings.tolerance).c_str(), ShowNumber(width).c_str());
      return kExitUsage;
    }
    ClearingSearchResult r = search.Search(settings);
    if (json) {
      std::printf("%s\n", ClearingJson(r).c_str());
    } else {
      PrintClearingText(stdout, r);
    }
    return kExitNormal;
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  } catch (const std::exception& refused) {
    std::fprintf(stderr, "kirvo cct: %s\n", refused.what());
    return kExitRefused;
  }
}

}  // namespace kirvo
