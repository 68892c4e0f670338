/*
 * Each entry point turns its Python arguments into a case source and plain C++ values, runs a
 * study on those, and builds Python objects from the result afterwards. The work sits inside
 * Translated, under a label taken from the same arguments. ModesToPython is kept apart from the
 * binding that calls it, so that other code can convert modes too.
 */
#include "python/study_bindings.h"

#include <optional>

#include "casedata/case_reader.h"
#include "energy/study_estimate.h"
#include "frontend/clearing_report.h"
#include "frontend/search_options.h"
#include "modes/electromechanical_modes.h"
#include "modes/study_state.h"
#include "python/case_objects.h"
#include "python/case_source.h"
#include "python/python_errors.h"
#include "python/run_binding.h"
#include "python/signal_watch.h"
#include "study/clearing_time.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

py::dict ReadCase(const py::bytes& path) {
  const std::string label = LabelOf(path, py::none());
  return Translated(label, [&] {
    const CaseSource source = SourceOf(path, py::none());
    // Empty until the run assigns it; the dereference below relies on the lambda having completed.
    std::optional<CaseDescription> c;
    RunWatchingSignals([&] { c = ReadStudiedCase(source.text, source.case_file_name); }, nullptr);
    py::dict out;
    out["case"] = CaseToPython(*c);
    out["name"] = Text(std::string(source.name.trimmed()));
    return out;
  });
}

py::str ClearingTime(py::handle path_or_case, py::handle name, py::handle bus, double tolerance,
                     bool tolerance_given, double threshold, bool scan) {
  const std::string label = LabelOf(path_or_case, name);
  return Translated(label, [&] {
    const CaseSource source = SourceOf(path_or_case, name);
    // None becomes an empty bus name. The conversion reads a Python object, so it has to come
    // before the GIL is released.
    const std::string fault_bus = bus.is_none() ? std::string() : Bytes(bus, "bus");
    SearchSettings settings;
    settings.tolerance = tolerance;
    settings.threshold_degrees = threshold;
    settings.scan = scan;
    std::string json;
    // Every step of every trial (and of the estimate's runs) is watched, so
    // that Ctrl-C stops the search within the trial it is running.
    SignalWatch signals;
    {
      // Nothing in this block may touch a Python object. json is declared outside it so that Text
      // runs with the GIL held again, and signals is built before the release and destroyed after
      // the GIL is back.
      py::gil_scoped_release released;
      ClearingTimeCase search(ReadStudiedCase(source.text, source.case_file_name),
                              source.case_file_name, fault_bus, &signals);
      const double width = RangeWidth(search.range());
      // Only a tolerance the caller chose is refused: with a range 0.5 s wide, a given 0.6 throws,
      // while the same value with tolerance_given false goes on to the search. The throw unwinds
      // released, so the GIL is held again when the exception leaves the lambda.
      if (tolerance_given && tolerance > width) {
        throw UsageError("la tolerancia (" + ShowNumber(tolerance) +
                         " s) es mayor que el rango de duraciones de la falla (" +
                         ShowNumber(width) + " s)");
      }
      const SearchWithEstimate found = SearchWithEnergyEstimate(search, settings);
      json = ClearingJson(found.result, nullptr, &found.energy);
    }
    return Text(json);
  });
}

py::dict Modes(py::handle path_or_case, py::handle name, int period) {
  const std::string label = LabelOf(path_or_case, name);
  return Translated(label, [&] {
    const CaseSource source = SourceOf(path_or_case, name);
    if (period < 0) throw UsageError("state necesita un numero de periodo (1, 2, ...)");
    PeriodStart state;
    std::vector<ElectromechanicalMode> modes;
    RunWatchingSignals(
        [&] {
          if (period == 0) {
            // Period 0 fills only the machines; period, event and start_time reach the dictionary
            // with the defaults of PeriodStart.
            state.machines = PrefaultMachines(source.text, source.case_file_name);
          } else {
            state = StateAtPeriodStart(source.text, source.case_file_name, period);
          }
          modes = ElectromechanicalModes(state.machines);
        },
        nullptr);
    return ModesToPython(modes, state);
  });
}

}  // namespace

py::dict ModesToPython(const std::vector<ElectromechanicalMode>& modes, const PeriodStart& state) {
  py::list rows;
  for (const ElectromechanicalMode& mode : modes) {
    // A new list for each mode: Python lists are shared by reference, so a single one would show
    // the same factors in all rows.
    py::list participation;
    for (const MachineParticipation& p : mode.participation) {
      participation.append(py::make_tuple(p.machine, p.factor));
    }
    // A mode without a damping ratio gets None. The cast to py::object gives both branches of the
    // conditional a common type.
    rows.append(py::dict(
        py::arg("real") = mode.eigenvalue.real(), py::arg("imag") = mode.eigenvalue.imag(),
        py::arg("frequency_hz") = mode.frequency_hz,
        py::arg("damping_ratio") =
            mode.damping_ratio ? py::object(py::float_(*mode.damping_ratio)) : py::none(),
        py::arg("zero_mode") = mode.zero_mode, py::arg("participation") = participation));
  }
  py::list names;
  for (const std::string& n : state.machines.names) names.append(Text(n));
  py::dict out;
  out["modes"] = rows;
  out["machines"] = names;
  out["period"] = state.period;
  out["event"] = Text(state.event);
  out["start_time"] = state.start_time;
  return out;
}

// No argument has a default here, so the Python caller must pass each one, including
// tolerance_given, which ClearingTime cannot work out from the number itself.
void RegisterStudies(py::module_& m) {
  m.def("read_case", &ReadCase, py::arg("path"));
  m.def("simulate", &Simulate, py::arg("path_or_case"), py::arg("name"), py::arg("threshold"),
        py::arg("write_files"));
  m.def("clearing_time", &ClearingTime, py::arg("path_or_case"), py::arg("name"), py::arg("bus"),
        py::arg("tolerance"), py::arg("tolerance_given"), py::arg("threshold"), py::arg("scan"));
  // The period parameter is called state in Python, which is why the error for a negative value
  // speaks of state.
  m.def("modes", &Modes, py::arg("path_or_case"), py::arg("name"), py::arg("state"));
}

}  // namespace kirvo::python
