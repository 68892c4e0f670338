/*
 * Finds how late a three-phase fault in a case can be cleared before the rotors lose synchronism,
 * and prints the answer with the trials that bound it. Control runs in one line through RunCct:
 * options, then the case name, then the case folder, then a search over the case text held in
 * memory. Messages about a bad command line, name or folder go to standard error and end the run
 * before the case file is opened. Reading and searching happen inside RunToExitStatus, which turns
 * their failures into an exit status.
 */
#include "driver/cct_command.h"

#include <cstdio>
#include <span>
#include <string>

#include "cli/case_path.h"
#include "cli/command_line.h"
#include "driver/file_units.h"
#include "recordio/io_failure.h"
#include "study/case_files.h"
#include "study/clearing_time.h"
#include "study/exit_status.h"
#include "study/study_units.h"

namespace kirvo {
namespace {

// The cct command's options.
constexpr OptionSpec kCctOptions[] = {
    {"--bus", true},
    {"--tolerance", true},
    {"--threshold", true},
};

// The label is padded to ten columns, the length of "inestable:", so that the figures of a stable
// and an unstable trial line up when printed one above the other.
void PrintTrial(const char* label, const ClearingTrial& t) {
  std::printf("   %-10s despeje en %8.4f s (falla simulada de %7.4f s), "
              "separacion maxima %10.3f grados en t = %7.3f s\n",
              label, t.clearing_time, t.fault_duration, t.largest_separation, t.time_of_largest);
}

// Records arrive without their line ends and get a plain '\n' back, so "a\r\nb" becomes "a\nb\n"
// and an empty file gives "". The unit throws IoFailure when the file cannot be opened or read, so
// call this where RunToExitStatus can catch it.
std::string ReadWholeFile(const std::string& path) {
  InputFileUnit unit("case file", path);
  std::string text, record;
  while (unit.GetRecord(record)) {
    text += record;
    text += '\n';
  }
  return text;
}

ExitStatus UsageError(const std::string& what) {
  std::fprintf(stderr, "kirvo cct: %s (vea kirvo --help)\n", what.c_str());
  return kExitUsage;
}

// The options' values; "" when they are sound, else the usage error.
std::string ReadCctOptions(const CommandLine& line, ClearingSearchOptions& options) {
  // An option that was not given leaves its field at the default set by ClearingSearchOptions.
  if (const std::string* bus = line.Value("--bus")) options.bus = *bus;
  if (const std::string* value = line.Value("--tolerance")) {
    if (!ReadPositiveNumber(*value, options.tolerance)) {
      return "--tolerance necesita un numero positivo de segundos, no '" + *value + "'";
    }
  }
  if (const std::string* value = line.Value("--threshold")) {
    if (!ReadPositiveNumber(*value, options.threshold_degrees)) {
      return "--threshold necesita un numero positivo de grados, no '" + *value + "'";
    }
  }
  return {};
}

}  // namespace

const char* const kCctUsage =
    "uso: kirvo cct CASE [--bus NOMBRE] [--tolerance SEGUNDOS] [--threshold GRADOS]\n"
    "  tiempo critico de despeje de la falla trifasica del caso (la primera F3, o la de la\n"
    "  barra NOMBRE), por biseccion del tiempo de sus eventos de despeje; estable mientras\n"
    "  la mayor separacion angular de los rotores queda por debajo de GRADOS\n"
    "  (por omision: tolerancia 0.001 s, umbral 180 grados)\n";

ExitStatus RunCct(int argc, char** argv) {
  CommandLine line;
  // Skips the program's name and the word "cct": `kirvo cct X --bus B` has argc 5 and leaves three
  // words. The test on argc keeps a negative difference from becoming a huge size.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  std::string error = ReadCommandLine(words, kCctOptions, line);
  ClearingSearchOptions options;
  if (error.empty()) error = ReadCctOptions(line, options);
  if (!error.empty()) return UsageError(error);
  if (line.help) {
    std::fputs(kCctUsage, stdout);
    return kExitNormal;
  }
  const CaseLocation location = LocateCase(line.case_name);
  const std::string& case_name = location.name;
  // Checked before the name goes into the 30-character CaseName: 30 characters pass, 31 end with
  // status 2.
  if (TrimmedLength(case_name) > kMaxCaseNameLength) {
    std::fprintf(stderr, "kirvo cct: %s %s\n", kNameTooLong[0].data(), kNameTooLong[1].data());
    return kExitRefused;
  }
  // The file names formed next carry no folder, so the folder has to be entered before the case
  // file is opened.
  if (std::string failed = EnterCaseFolder(location); !failed.empty()) {
    std::fprintf(stderr, "kirvo cct: %s\n", failed.c_str());
    return kExitIoFailure;
  }
  FileNames names = FormFileNames(CaseName(case_name));
  auto search = [&] {
    std::string text = ReadWholeFile(OpenedName(names.case_file));
    // Printing starts after the search has returned, so a refused case leaves no partial result on
    // standard output.
    ClearingSearchResult r =
        SearchCriticalClearingTime(text, std::string(names.case_file.view()), options);
    std::printf(" TIEMPO CRITICO DE DESPEJE: falla trifasica en la barra %s desde %.4f s\n",
                r.fault_bus.c_str(), r.fault_time);
    std::printf("   criterio: separacion angular maxima menor que %.1f grados; tolerancia %.4f s; "
                "%zu corridas de prueba\n",
                options.threshold_degrees, options.tolerance, r.trials.size());
    using Verdict = ClearingSearchResult::Verdict;
    // The critical time is the stable end of the bracket, not its middle: stable at 0.2340 s and
    // unstable at 0.2350 s prints 0.2340. The other two verdicts have a trial on one side and
    // print no critical time.
    if (r.verdict == Verdict::kBracketed) {
      PrintTrial("estable:", r.stable);
      PrintTrial("inestable:", r.unstable);
      std::printf("   tiempo critico de despeje: %.4f s (duracion critica de la falla %.4f s)\n",
                  r.stable.clearing_time, r.stable.fault_duration);
    } else if (r.verdict == Verdict::kUnstableAtOnce) {
      PrintTrial("inestable:", r.unstable);
      std::printf("   el sistema pierde el sincronismo aun con el despeje inmediato\n");
    } else {
      PrintTrial("estable:", r.stable);
      std::printf("   el sistema es estable para todo despeje que deje los eventos siguientes antes del fin de la simulacion\n");
    }
    // Instability is a result of the search, not a failure, so the three verdicts share status 0.
    return kExitNormal;
  };
  return RunToExitStatus(search, [](const StudyStopped& refused) {
    std::fprintf(stderr, "kirvo cct: %s\n", refused.reason.c_str());
  });
}

}  // namespace kirvo
