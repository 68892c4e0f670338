/*
 * Turns a case's machines, at the prefault equilibrium or at the start of a chosen period, into a
 * Spanish table or one line of JSON describing their electromechanical modes. RunModes passes
 * network files on to another command; for a case it reads the options, loads the text, gets the
 * machines' state, computes the modes and only then prints. Both output forms look machine names
 * up by the index held in each participation entry, so the names must be in the machine order the
 * modes were computed from. Bad options are thrown as UsageError from inside the RunStoppable
 * call.
 */
#include "frontend/modes_command.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "cli/case_name_check.h"
#include "cli/case_path.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "frontend/file_units.h"
#include "frontend/network_modes.h"
#include "frontend/run_signals.h"
#include "modes/study_state.h"
#include "recordio/printable_text.h"
#include "study/case_files.h"
#include "textio/json_text.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The modes command's options.
constexpr OptionSpec kModesOptions[] = {
    {"--state", true},
    {"--json", false},
};

// Machine names as keys: a name that another machine also has gets its
// number, so that no factor is lost.
std::vector<std::string> UniqueNames(const std::vector<std::string>& names) {
  // The comparisons read names and the changes go to keys, so renaming one machine does not hide
  // the clash from its twin. For A, B, A the keys become "A (1)", "B", "A (3)": the number is the
  // machine's place in the list, not a count of repeats.
  std::vector<std::string> keys = names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (j != i && names[j] == names[i]) {
        keys[i] = names[i] + " (" + std::to_string(i + 1) + ")";
        break;
      }
    }
  }
  return keys;
}

// Twelve significant digits: the modes are no surer than that.
void AppendTwelveDigits(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", value);
  out += text;
}

// A value as printed with four decimals, without a minus sign on a zero.
std::string Fixed(double value, int decimals = 4) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Text made only of minus signs, zeros and points is a rounded zero: -0.00003 prints as
  // "-0.0000" and becomes "0.0000". A value such as -0.0001 has another digit and keeps its sign.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

// state.period is 0 for the prefault equilibrium.
void PrintModes(const std::vector<ElectromechanicalMode>& modes, const PeriodStart& state,
                const std::string& case_file) {
  const std::vector<std::string>& names = state.machines.names;
  std::printf(" MODOS ELECTROMECANICOS DEL CASO %s\n", case_file.c_str());
  if (state.period == 0) {
    std::printf("   red de prefalla, angulos iniciales de los rotores (equilibrio)\n");
  } else {
    std::printf("   red del periodo %d (%s desde %.4f s), angulos de los rotores al comienzo\n"
                "   del periodo\n",
                state.period, PrintableText(state.event).c_str(), state.start_time);
  }
  // The classical model has two states per machine, angle and speed, hence twice as many
  // eigenvalues as machines: 3 machines give 6.
  std::printf("   modelo clasico linealizado: %zu %s, %zu valores propios\n", names.size(),
              names.size() == 1 ? "maquina" : "maquinas", 2 * names.size());
  int number = 0;
  for (const ElectromechanicalMode& mode : modes) {
    const double re = mode.eigenvalue.real();
    const double im = mode.eigenvalue.imag();
    std::string value = Fixed(re);
    // The test is on the printed text, not the number, so an imaginary part that would show as
    // 0.0000 is left out and the value reads as real.
    if (Fixed(std::fabs(im)) != Fixed(0.0)) {
      // A zero mode shows the member it is; any other mode stands for its pair.
      value += mode.zero_mode ? (im < 0.0 ? " - j" : " + j") : " +/- j";
      value += Fixed(std::fabs(im));
    }
    std::printf("\n MODO %d: valor propio %s 1/s\n", ++number, value.c_str());
    std::printf("         frecuencia %s Hz, razon de amortiguamiento %s\n",
                Fixed(mode.frequency_hz).c_str(),
                mode.damping_ratio ? Fixed(*mode.damping_ratio, 5).c_str() : "indefinida");
    if (mode.zero_mode) {
      std::printf("         MODO NULO: giro rigido de todos los rotores (referencia angular)\n");
    }
    // Five machines to a line.
    std::printf("         participacion:");
    for (std::size_t k = 0; k < mode.participation.size(); ++k) {
      const MachineParticipation& p = mode.participation[k];
      // The separator goes before an entry, never after the last. With 7 machines, k = 5 is the
      // first to meet k % 5 == 0, so the sixth starts a new line aligned under the first.
      if (k > 0) std::printf(k % 5 == 0 ? ",\n                       " : ",");
      std::printf(" %s %s", PrintableText(names[p.machine]).c_str(), Fixed(p.factor).c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

// PrintModes has internal linkage; this wrapper lets other commands print the same table.
void PrintModeTable(const std::vector<ElectromechanicalMode>& modes, const PeriodStart& state,
                    const std::string& case_file) {
  PrintModes(modes, state, case_file);
}

// Builds the text by hand in a fixed field order. Participation factors are written in the order
// the mode holds them, and names go through AppendJsonString because they may need escaping.
std::string ModesJson(const std::vector<ElectromechanicalMode>& modes,
                      const std::vector<std::string>& names) {
  const std::vector<std::string> keys = UniqueNames(names);
  std::string out =
      "{\"schema_version\": " + std::to_string(kJsonSchemaVersion) + ", \"modes\": [";
  for (std::size_t k = 0; k < modes.size(); ++k) {
    const ElectromechanicalMode& mode = modes[k];
    if (k > 0) out += ", ";
    out += "{\"eigenvalue_per_s\": [";
    AppendTwelveDigits(out, mode.eigenvalue.real());
    out += ", ";
    AppendTwelveDigits(out, mode.eigenvalue.imag());
    out += "], \"frequency_hz\": ";
    AppendTwelveDigits(out, mode.frequency_hz);
    out += ", \"damping_ratio\": ";
    // The ratio is optional; a mode without one gets null, so the field is present in every mode.
    if (mode.damping_ratio) {
      AppendTwelveDigits(out, *mode.damping_ratio);
    } else {
      out += "null";
    }
    out += ", \"zero_mode\": ";
    out += mode.zero_mode ? "true" : "false";
    out += ", \"participation\": {";
    for (std::size_t i = 0; i < mode.participation.size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(out, keys[mode.participation[i].machine]);
      out += ": ";
      AppendTwelveDigits(out, mode.participation[i].factor);
    }
    out += "}}";
  }
  out += "]}\n";
  return out;
}

const char* const kModesUsage =
    "uso: kirvo modes CASO [--state N] [--json]\n"
    "  modos electromecanicos del modelo clasico linealizado en el equilibrio de prefalla\n"
    "  (o, con --state N, en la red del periodo N y los angulos al comienzo de ese periodo):\n"
    "  valor propio, frecuencia, razon de amortiguamiento y factores de participacion de\n"
    "  las maquinas; el modo nulo (giro rigido de todos los rotores) se marca como tal.\n"
    "  --json: {\"schema_version\": 1, \"modes\": [...]} en la salida estandar\n"
    "  (kirvo modes RED.m|RED.raw ...: los de una red; vea kirvo modes RED.m --help)\n";

// Errors found in the lambda are thrown, not returned, so its normal path ends in FinishOutput.
// The network file test comes first because that form has its own options, which kModesOptions
// would refuse.
ExitStatus RunModes(int argc, char** argv) {
  if (NamesNetworkFile(argc, argv)) return RunNetworkModes(argc, argv);
  return RunStoppable("modes", [&] {
    CommandLine line;
    // The words after "modes"; the test on argc keeps the length from wrapping round when there
    // are none.
    const std::span<char* const> words(argv + 2,
                                       argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
    if (std::string error = ReadCommandLine(words, kModesOptions, line); !error.empty()) {
      throw UsageError(error);
    }
    int period = 0;  // 0: the prefault equilibrium
    if (const std::string* value = line.Value("--state")) {
      // The lower limit of 1 keeps 0 free to mean the equilibrium, and the upper limit keeps the
      // cast to int from losing anything.
      period = static_cast<int>(OptionNumber(
          "--state", *value,
          WholeNumber("un numero de periodo (1, 2, ...)", 1, std::numeric_limits<int>::max())));
    }
    // Comes before the case name is used, so that help can be asked for without a case.
    if (line.help) {
      std::fputs(kModesUsage, stdout);
      return FinishOutput();
    }
    const CaseLocation location = EnteredCase(line.case_name);
    const FileNames names = FormFileNames(CaseName(location.name));
    const std::string file_name(names.case_file.view());
    const std::string text = ReadCaseText(OpenedName(names.case_file));
    PeriodStart state;
    // The equilibrium needs no time simulation, so only the machines are filled in; the other case
    // must run the study up to the period.
    if (period == 0) {
      state.machines = PrefaultMachines(text, file_name);
    } else {
      InterruptCheck interrupts;  // the run to the period stops at the step a signal ends
      state = StateAtPeriodStart(text, file_name, period, &interrupts);
    }
    StopIfInterrupted();
    const std::vector<ElectromechanicalMode> modes = ElectromechanicalModes(state.machines);
    // Checked again after the eigenvalue work and before the first byte of output, so a stop
    // noticed here leaves no table on standard output.
    StopIfInterrupted();
    if (line.Has("--json")) {
      std::fputs(ModesJson(modes, state.machines.names).c_str(), stdout);
    } else {
      PrintModes(modes, state, std::string(names.case_file.trimmed()));
    }
    return FinishOutput();
  });
}

}  // namespace kirvo
