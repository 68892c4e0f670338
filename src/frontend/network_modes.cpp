/*
 * Computes the electromechanical modes of a network's machines and prints them as a table or as
 * JSON. RunNetworkModes plans the study from the command line, has NetworkMachines reduce the
 * network to its machines, and passes the result to the mode calculation. It runs inside
 * RunStoppable and checks for an interruption after each of these steps, before anything is
 * printed.
 */
#include "frontend/network_modes.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "frontend/modes_command.h"
#include "frontend/network_run.h"
#include "frontend/network_setup.h"
#include "frontend/run_signals.h"
#include "modes/sparse_machine_network.h"
#include "modes/study_state.h"
#include "recordio/io_failure.h"
#include "sparse/sparse_error.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The same words are read again by ParseNetworkRunArguments, so an option added here must be one
// that reader accepts too.
constexpr OptionSpec kNetworkModesOptions[] = {
    {"--machines", true}, {"--dyr", true}, {"--raw-version", true},
    {"--frequency", true}, {"--json", false},
};

}  // namespace

const char* const kNetworkModesUsage =
    "uso: kirvo modes RED [--machines MAQUINAS.csv|typical] [--dyr ARCHIVO.dyr]\n"
    "                 [--raw-version N] [--frequency HZ] [--json]\n"
    "  modos electromecanicos de las maquinas de una red MATPOWER (.m) o PSS/E (.raw)\n"
    "  en su equilibrio de prefalla: la red reducida a las maquinas con el motor disperso,\n"
    "  las maquinas y la frecuencia como las lee kirvo run (vea kirvo run --help); la\n"
    "  tabla nombra las maquinas cuyo factor de participacion llega a 0.0001, --json todas\n";

// Starts at 2 to pass over the program and the command. Every later word is tested, an option's
// value included.
bool NamesNetworkFile(int argc, char** argv) {
  for (int k = 2; k < argc; ++k) {
    if (IsNetworkFileName(argv[k])) return true;
  }
  return false;
}

// Nothing is returned after the catch, so this relies on RefuseNetworkStudy not returning.
MachineNetwork NetworkMachines(const PlannedNetworkStudy& plan) {
  try {
    return SparseMachineNetwork(plan.model, plan.constants, plan.machine_names,
                                plan.study.frequency, plan.study.load_flow);
  } catch (const SparseError& e) {
    RefuseNetworkStudy(e);
  }
}

ExitStatus RunNetworkModes(int argc, char** argv) {
  return RunStoppable("modes", [&] {
    // Without the test, an argc below 2 would turn a negative difference into a huge size.
    const std::span<char* const> words(argv + 2,
                                       argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
    CommandLine line;
    if (std::string error = ReadCommandLine(words, kNetworkModesOptions, line); !error.empty()) {
      throw UsageError(error);
    }
    // Answered before the second reading and the planning, so help needs no network file.
    if (line.help) {
      std::fputs(kNetworkModesUsage, stdout);
      return FinishOutput();
    }
    // The options it shares with `kirvo run` are read and checked by run's
    // own reader.
    NetworkRunOptions o;
    if (std::string error = ParseNetworkRunArguments(words, o); !error.empty()) {
      throw UsageError(error);
    }
    const PlannedNetworkStudy plan = PlanNetworkStudy(o);
    StopIfInterrupted();
    PeriodStart state;
    state.machines = NetworkMachines(plan);
    StopIfInterrupted();
    const std::vector<ElectromechanicalMode> modes = ElectromechanicalModes(state.machines);
    StopIfInterrupted();
    if (o.json) {
      std::fputs(ModesJson(modes, state.machines.names).c_str(), stdout);
    } else {
      // Hundreds of machines: the table lists those whose factor shows at
      // its four decimals (the JSON keeps every one).
      std::vector<ElectromechanicalMode> shown = modes;
      // The limit is half of the table's last decimal: 0.00006 rounds to 0.0001 and stays, 0.00004
      // would show as 0.0000 and goes. The filter works on a copy and removes participations only,
      // so a mode stays listed even if it loses them all.
      for (ElectromechanicalMode& mode : shown) {
        std::erase_if(mode.participation,
                      [](const MachineParticipation& p) { return p.factor < 0.00005; });
      }
      PrintModeTable(shown, state, o.network_path);
    }
    return FinishOutput();
  });
}

}  // namespace kirvo
