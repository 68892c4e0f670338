/*
 * Runs one case and turns what was recorded into Python containers. Simulate settles the source
 * and the study while it holds the GIL, runs the case without it, with a recorder and a signal
 * watch observing side by side, and builds the dictionary once the GIL is back. ResultToPython
 * lays out samples, names and periods and leaves the verdict to VerdictToPython, where machine
 * indices become names.
 */
#include "python/run_binding.h"

#include <pybind11/numpy.h>

#include "frontend/search_options.h"
#include "python/case_objects.h"
#include "python/case_source.h"
#include "python/file_run.h"
#include "python/python_errors.h"
#include "python/signal_watch.h"
#include "study/case_run.h"
#include "study/result_recorder.h"
#include "study/swing_watch.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

py::object Machine(const RunResult& r, std::size_t m) { return Text(r.machine_names[m]); }

// Each machine index is looked up under its own flag and gives None when the flag is off, so the
// dictionary has the same keys for every run.
py::dict VerdictToPython(const RunResult& r) {
  const RunVerdict& v = r.verdict;
  py::dict d;
  d["threshold"] = v.threshold;
  d["judged"] = v.judged;
  d["stable"] = v.stable;
  d["largest_separation"] = v.largest;
  d["time_of_largest"] = v.time_of_largest;
  // With no machines there is no entry in machine_names for largest_ahead to index, so even a
  // judged run gives None then.
  const bool named = v.judged && r.machine_count() > 0;
  d["leading"] = named ? Machine(r, v.largest_ahead) : py::none();
  d["lagging"] = named ? Machine(r, v.largest_behind) : py::none();
  d["reached"] = v.reached;
  // The py::object wrapper gives both branches of the conditional a common type.
  d["time_reached"] = v.reached ? py::object(py::float_(v.time_reached)) : py::none();
  d["reached_leading"] = v.reached ? Machine(r, v.reached_ahead) : py::none();
  d["reached_lagging"] = v.reached ? Machine(r, v.reached_behind) : py::none();
  d["non_finite"] = v.non_finite;
  d["non_finite_machine"] = v.non_finite ? Machine(r, v.non_finite_machine) : py::none();
  d["non_finite_time"] = v.non_finite ? py::object(py::float_(v.non_finite_time)) : py::none();
  return d;
}

}  // namespace

py::dict ResultToPython(const RunResult& r) {
  const std::size_t samples = r.sample_count();
  const std::size_t machines = r.machine_count();
  py::dict out;
  py::array_t<double> time(static_cast<py::ssize_t>(samples));
  std::copy(r.times.begin(), r.times.end(), time.mutable_data());
  out["time"] = time;
  py::list values;
  for (const ResultFile q : kResultFiles) {
    py::array_t<double> a({static_cast<py::ssize_t>(samples), static_cast<py::ssize_t>(machines)});
    auto cells = a.mutable_unchecked<2>();
    // Curves are held per machine, while a row of the array is one sample, so this transposes:
    // with 3 machines, sample 2 of machine 1 lands at flat position 2 * 3 + 1 = 7.
    for (std::size_t m = 0; m < machines; ++m) {
      const std::vector<double>& curve = r.curve(q, m);
      for (std::size_t i = 0; i < samples; ++i) {
        cells(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(m)) = curve[i];
      }
    }
    values.append(a);
  }
  out["values"] = values;
  py::list names;
  for (const std::string& n : r.machine_names) names.append(Text(n));
  out["machines"] = names;
  py::list periods;
  for (const SimulatedPeriod& p : r.periods) {
    periods.append(py::dict(py::arg("event") = Text(p.event), py::arg("start") = p.start,
                            py::arg("bus1") = Text(p.bus1), py::arg("bus2") = Text(p.bus2)));
  }
  out["periods"] = periods;
  out["verdict"] = VerdictToPython(r);
  out["case_file"] = Text(r.case_file);
  return out;
}

py::dict Simulate(py::handle path_or_case, py::handle name, double threshold, bool write_files) {
  const std::string label = LabelOf(path_or_case, name);
  return Translated(label, [&] {
    const CaseSource source = SourceOf(path_or_case, name);
    if (write_files && !source.from_path()) {
      throw UsageError("write_files=True necesita la ruta de un archivo de caso: los archivos "
                       "del programa se escriben junto a el");
    }
    Study study = StudyOfCase(source.case_file_name);
    if (write_files) study = Study(FormFileNames(source.name));
    ResultRecorder recorder(threshold);
    // Its constructor asks Python for the current thread, so it must come before the GIL is
    // released.
    SignalWatch signals;
    BothObservers both(recorder, signals);
    {
      // The block ends before the dictionary is built, which needs the GIL; an exception from the
      // run also takes the GIL back on its way to Translated.
      py::gil_scoped_release released;
      if (write_files) {
        RunWithFiles(study, source.folder, both);
      } else {
        RunCaseInMemory(study, source.text, &both);
      }
    }
    return ResultToPython(recorder.TakeResult(study.view()));
  });
}

}  // namespace kirvo::python
