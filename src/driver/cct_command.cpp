#include "driver/cct_command.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/case_name_check.h"
#include "driver/clearing_time.h"
#include "driver/dialogue.h"
#include "driver/file_units.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/standard_output.h"

namespace kirvo {
namespace {

bool ParsePositive(std::string_view text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value > 0.0;
}

void PrintTrial(const char* label, const ClearingTrial& t) {
  if (t.non_finite) {
    std::printf("   %-10s despeje en %8.4f s (falla simulada de %7.4f s), "
                "el estado de la maquina %s deja de ser finito en t = %7.3f s\n",
                label, t.clearing_time, t.fault_duration, t.non_finite_machine.c_str(),
                t.non_finite_time);
    return;
  }
  std::printf("   %-10s despeje en %8.4f s (falla simulada de %7.4f s), "
              "separacion maxima %10.3f grados en t = %7.3f s\n",
              label, t.clearing_time, t.fault_duration, t.largest_separation, t.time_of_largest);
}

std::string ReadWholeFile(const std::string& path) {
  InputFileUnit unit("case file", path);
  std::string text, record;
  while (unit.GetRecord(record)) {
    text += record;
    text += '\n';
  }
  return text;
}

}  // namespace

ExitStatus RunCct(int argc, char** argv) {
  ClearingSearchOptions options;
  std::string case_name;
  bool has_name = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--bus" && has_value) {
      options.bus = argv[++i];
    } else if (arg == "--tolerance" && has_value) {
      if (!ParsePositive(argv[++i], options.tolerance)) {
        std::fprintf(stderr, "kirvo cct: --tolerance needs a positive number of seconds\n");
        return kExitUsage;
      }
    } else if (arg == "--threshold" && has_value) {
      if (!ParsePositive(argv[++i], options.threshold_degrees)) {
        std::fprintf(stderr, "kirvo cct: --threshold needs a positive number of degrees\n");
        return kExitUsage;
      }
    } else if (!has_name && !arg.starts_with("--")) {
      case_name = arg;
      has_name = true;
    } else {
      std::fprintf(stderr, "kirvo cct: unexpected argument '%s' (see kirvo --help)\n", argv[i]);
      return kExitUsage;
    }
  }
  if (!has_name) {
    std::fprintf(stderr, "kirvo cct: the case name is missing (see kirvo --help)\n");
    return kExitUsage;
  }
  if (TrimmedLength(case_name) > kMaxCaseNameLength) {
    std::fprintf(stderr, "kirvo cct: %s %s\n", kNameTooLong[0].data(), kNameTooLong[1].data());
    return kExitRefused;
  }
  if (const std::size_t at = ControlBytePosition(case_name); at != 0) {
    std::fprintf(stderr, "kirvo cct: %s\n", ControlByteRefusal(case_name, at).c_str());
    return kExitRefused;
  }
  FileNames names = FormFileNames(CaseName(case_name));
  try {
    std::string text = ReadWholeFile(OpenedName(names.case_file));
    ClearingSearchResult r =
        SearchCriticalClearingTime(text, std::string(names.case_file.view()), options);
    std::printf(" TIEMPO CRITICO DE DESPEJE: falla trifasica en la barra %s desde %.4f s\n",
                r.fault_bus.c_str(), r.fault_time);
    std::printf("   criterio: separacion angular maxima menor que %.1f grados; tolerancia %.4f s; "
                "%zu corridas de prueba\n",
                options.threshold_degrees, options.tolerance, r.trials.size());
    using Verdict = ClearingSearchResult::Verdict;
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
    return FinishStandardOutput() ? kExitNormal : kExitIoFailure;
  } catch (const IoFailure& failure) {
    PrintDiagnostic(failure);
    return kExitIoFailure;
  } catch (const std::invalid_argument& refused) {
    std::fprintf(stderr, "kirvo cct: %s\n", PrintableText(refused.what()).c_str());
    return kExitRefused;
  }
}

}  // namespace kirvo
