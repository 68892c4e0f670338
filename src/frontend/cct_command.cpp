/*
 * Runs the critical clearing time search for one case from the command line. Network files are
 * passed on to the sparse engine; for other cases the options are read, the case file is loaded
 * into a ClearingTimeCase, the tolerance is checked against its range of durations, and the search
 * runs together with the energy estimate. The result is printed as text or JSON. The whole
 * sequence runs inside RunStoppable, with an InterruptCheck handed to the search.
 */
#include "frontend/cct_command.h"

#include <cstdio>
#include <string>

#include "cli/case_path.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "energy/study_estimate.h"
#include "frontend/clearing_report.h"
#include "textio/json_text.h"
#include "frontend/file_units.h"
#include "frontend/network_screen.h"
#include "frontend/run_signals.h"
#include "frontend/search_options.h"
#include "study/case_files.h"
#include "study/clearing_time.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The cct command's options.
constexpr OptionSpec kCctOptions[] = {
    {"--bus", true}, {"--tolerance", true}, {"--threshold", true},
    {"--scan", false}, {"--json", false},
};

// The options' values.
SearchSettings ReadCctSettings(const CommandLine& line) {
  // Options that are not given leave the defaults of SearchSettings in place.
  SearchSettings settings;
  if (const std::string* value = line.Value("--tolerance")) {
    settings.tolerance = OptionNumber("--tolerance", *value, kPositiveSeconds);
  }
  if (const std::string* value = line.Value("--threshold")) {
    settings.threshold_degrees = OptionNumber("--threshold", *value, kPositiveDegrees);
  }
  settings.scan = line.Has("--scan");
  return settings;
}

}  // namespace

// The defaults quoted in this text are typed in, not taken from SearchSettings, so a change there
// must be repeated here.
const char* const kCctUsage =
    "uso: kirvo cct CASO [--bus BARRA] [--tolerance SEGUNDOS] [--threshold GRADOS]\n"
    "                    [--scan] [--json]\n"
    "  duracion critica de la falla trifasica del caso (la primera F3, o la de BARRA, por\n"
    "  su nombre o su numero de registro): se mueven el evento que la despeja y todos\n"
    "  los siguientes; la falla dura pasos enteros de su periodo (cada periodo toma\n"
    "  trunc(duracion/paso) + 1 pasos);\n"
    "  biseccion sobre esas duraciones, o todas ellas con --scan (intervalos estables y\n"
    "  monotonia); estable mientras la mayor separacion angular de los rotores queda por\n"
    "  debajo de GRADOS (por omision: tolerancia 0.001 s, nunca menor que el paso; umbral\n"
    "  180 grados); --json: el resultado como un objeto JSON.  Da tambien la estimacion\n"
    "  del tiempo critico por la funcion de energia transitoria (superficie limite de\n"
    "  energia potencial) y su diferencia con el de la simulacion\n"
    "  una red MATPOWER o PSS/E (RED.m, RED.raw) se estudia con el motor disperso: vea\n"
    "  kirvo cct RED.m --help\n";

// The kind of file is settled before any option is parsed, because kCctOptions applies to the
// dense study only and the network command gets the untouched argc and argv.
ExitStatus RunCct(int argc, char** argv) {
  // A network file (.m, .raw) is studied by the sparse engine.
  if (NamesNetwork(argc, argv)) return RunNetworkCct(argc, argv);
  return RunStoppable("cct", [&] {
    const CommandLine line = ReadSearchCommand(argc, argv, kCctOptions);
    const SearchSettings settings = ReadCctSettings(line);
    // Returns before the case file is opened, so asking for help does not depend on the file being
    // readable.
    if (line.help) {
      std::fputs(kCctUsage, stdout);
      return FinishOutput();
    }
    const CaseLocation location = EnteredCase(line.case_name);
    // Null when --bus is absent, hence the test before it is dereferenced below.
    const std::string* bus = line.Value("--bus");
    const FileNames names = FormFileNames(CaseName(location.name));
    const std::string case_file_name(names.case_file.view());
    // Declared before search, which receives its address: locals are destroyed in reverse order,
    // so it outlives the search.
    InterruptCheck interrupts;
    ClearingTimeCase search(
        ReadStudiedCase(ReadCaseText(OpenedName(names.case_file)), case_file_name),
        case_file_name, bus ? *bus : std::string(), &interrupts);
    // The range is known only once the case has been read and its fault chosen, so the tolerance
    // cannot be checked along with the other options.
    const double width = RangeWidth(search.range());
    // Only a tolerance the user typed is refused; the default passes even if the range is
    // narrower. For a range 0.3 s wide, 0.5 is an error, while exactly 0.3 is accepted.
    if (line.Has("--tolerance") && settings.tolerance > width) {
      throw UsageError("la tolerancia de --tolerance (" + ShowNumber(settings.tolerance) +
                       " s) es mayor que el rango de duraciones de la falla (" +
                       ShowNumber(width) + " s)");
    }
    const SearchWithEstimate found = SearchWithEnergyEstimate(search, settings);
    if (line.Has("--json")) {
      const std::string json = ClearingJson(found.result, nullptr, &found.energy);
      // The JSON goes through "%s" and not as the format itself, so a percent sign in a name is
      // printed as it stands.
      std::printf("%s\n", WithSchemaVersion(json).c_str());
    } else {
      PrintClearingText(stdout, found.result, &found.energy);
    }
    return FinishOutput();
  });
}

}  // namespace kirvo
