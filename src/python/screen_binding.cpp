/*
 * Plans a screening, searches its contingencies and tables the outcomes, and exposes these steps
 * to Python. Building a ScreenPlan outlines the case, chooses the times and fixes the list of
 * contingencies; from then on a contingency is known by its position in that list. Outcomes come
 * either from Run, on threads of this process, or from search_contingency, called with the tuple
 * that task gives. Csv joins them to the plan again by position, so they must be handed back in
 * list order.
 */
#include "python/screen_binding.h"

#include <pybind11/stl.h>

#include <exception>

#include "energy/study_estimate.h"
#include "frontend/clearing_report.h"
#include "frontend/screen_search.h"
#include "frontend/search_options.h"
#include "python/case_objects.h"
#include "python/python_errors.h"
#include "python/signal_watch.h"
#include "recordio/printable_text.h"
#include "study/clearing_time.h"
#include "textio/text_file.h"

namespace kirvo::python {
namespace py = pybind11;

// Arguments that contradict each other or name an impossible bus are refused before the case is
// outlined. The times follow, since the tolerance check needs them, and the list of contingencies
// comes last. Whatever throws on the way leaves no plan behind.
ScreenPlan::ScreenPlan(const CaseSource& source, const ScreenRequest& request)
    : case_file_name_(source.case_file_name), settings_(request.settings) {
  if (request.list_file && (request.buses || request.no_open)) {
    throw UsageError("contingencies da las contingencias: no se combina con buses ni no_open");
  }
  ContingencyChoice choice;
  if (request.buses) {
    for (const std::string& name : *request.buses) {
      if (name.empty()) throw UsageError("la lista de buses tiene un nombre vacio");
      // The limit is in bytes, as size() counts them: a name of 8 bytes passes and one of 9 is
      // refused before Assign sees it.
      if (name.size() > 8) throw UsageError("buses: el nombre '" + name + "' tiene mas de 8 caracteres");
      Name bus;
      bus.Assign(name);
      choice.buses.push_back(bus);
    }
  }
  // The two flags have opposite senses: the request's leaves out the fault cleared without
  // opening, the choice's asks for it.
  choice.no_open = !request.no_open;
  outline_ = OutlineCase(ReadStudiedCase(source.text, case_file_name_), case_file_name_);
  const std::string& text = source.text;
  // The titles are the first two lines of the case text. For "A\nBC\n" first_end is 1 and the next
  // newline is at 4, so the second title takes 4 - 1 - 1 = 2 characters, "BC". Without a second
  // newline the count becomes huge and substr stops at the end of the text; without a first one
  // the whole text is the first title.
  const std::size_t first_end = text.find('\n');
  summary_.titles[0] = text.substr(0, first_end);
  if (first_end != std::string::npos) {
    summary_.titles[1] = text.substr(first_end + 1, text.find('\n', first_end + 1) - first_end - 1);
  }
  summary_.case_name = std::string(source.name.trimmed());
  summary_.threshold_degrees = settings_.threshold_degrees;
  summary_.tolerance = settings_.tolerance;
  summary_.scanned = settings_.scan;
  summary_.times = ChooseTimes(outline_, request.times, summary_.notes);
  // Only a tolerance the caller gave is held against the range; a default wider than the range is
  // let through here.
  if (request.tolerance_given) {
    const double width = ContingencyRangeWidth(summary_.times);
    if (settings_.tolerance > width) {
      throw UsageError("la tolerancia (" + ShowNumber(settings_.tolerance) +
                       " s) es mayor que el rango de duraciones de la falla (" +
                       ShowNumber(width) + " s)");
    }
  }
  const std::vector<Contingency> list =
      request.list_file
          ? ReadContingencyList(outline_, ReadWholeFile(*request.list_file, kMaxContingencyListBytes, nullptr, {},
                                      kMaxContingencyListLine), *request.list_file)
          : ListContingencies(outline_, choice);
  if (list.empty()) throw UsageError("no hay contingencias que cribar");
  // Each entry starts with its contingency alone. size() and contingency(i) read this vector, so
  // its order is the plan's numbering, and WithOutcomes later fills the empty parts in a copy.
  for (const Contingency& c : list) summary_.outcomes.push_back({c, std::nullopt, std::nullopt, {}});
}

CaseDescription ScreenPlan::ContingencyCaseAt(std::size_t i) const {
  return ContingencyCase(outline_, contingency(i), summary_.times);
}

// The vector has its full size before the threads start and each task writes its own element, so
// the elements need no lock. Contingencies not reached when stop is set keep a default
// SearchOutcome, and the result still has size() elements.
std::vector<SearchOutcome> ScreenPlan::Run(int jobs, std::atomic<bool>* stop) const {
  std::vector<SearchOutcome> outcomes(size());
  RunOnThreadPool(outcomes.size(), jobs, [&](std::size_t i) {
    if (stop != nullptr && stop->load()) return false;
    outcomes[i] = SearchContingency(ContingencyCaseAt(i), case_file_name_,
                                    std::string(contingency(i).fault_bus.view()), settings_);
    return true;
  });
  return outcomes;
}

// Pairs outcomes with contingencies by position, so the count is checked first; a wrong order with
// the right count would go unnoticed. The plan's own summary stays without outcomes, and the same
// plan can table several sets.
ScreenSummary ScreenPlan::WithOutcomes(const std::vector<SearchOutcome>& outcomes) const {
  if (outcomes.size() != size()) {
    throw UsageError("el cribado tiene " + std::to_string(size()) + " contingencias, no " +
                     std::to_string(outcomes.size()) + " resultados");
  }
  ScreenSummary s = summary_;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    s.outcomes[i].result = outcomes[i].result;
    s.outcomes[i].energy = outcomes[i].energy;
    s.outcomes[i].error = outcomes[i].error;
  }
  return s;
}

std::string ScreenPlan::Csv(const std::vector<SearchOutcome>& outcomes) const {
  return ScreenCsv(WithOutcomes(outcomes));
}

namespace {

SearchSettings Settings(double tolerance, double threshold, bool scan) {
  SearchSettings s;
  s.tolerance = tolerance;
  s.threshold_degrees = threshold;
  s.scan = scan;
  return s;
}

// None gives no value, while an empty sequence gives an empty list. Both leave the choice of buses
// empty, but an empty list still counts as given and so conflicts with a list file.
std::optional<std::vector<std::string>> Names(py::handle names) {
  if (names.is_none()) return std::nullopt;
  std::vector<std::string> out;
  for (py::handle n : names) out.push_back(Bytes(n, "un nombre de buses"));
  return out;
}

template <typename T>
std::optional<T> Optional(py::handle value) {
  if (value.is_none()) return std::nullopt;
  return value.cast<T>();
}

}  // namespace

void RegisterScreen(py::module_& m) {
  py::class_<SearchOutcome>(m, "SearchOutcome",
                            "The outcome of one contingency's clearing-time search (opaque; "
                            "pickles, for the workers of an executor).")
      .def_property_readonly("error", [](const SearchOutcome& o) { return Text(o.error); })
      .def_property_readonly("searched", [](const SearchOutcome& o) { return o.result.has_value(); })
      .def(py::pickle([](const SearchOutcome& o) { return OutcomeState(o); },
                      [](const py::tuple& state) {
                        // A state that OutcomeFromState rejects as malformed reaches the
                        // unpickling caller as a ValueError.
                        try {
                          return OutcomeFromState(state);
                        } catch (const std::invalid_argument& error) {
                          throw py::value_error(error.what());
                        }
                      }));

  py::class_<ScreenPlan>(m, "ScreenPlan", "The contingencies of a screening, ready to search.")
      .def("__len__", &ScreenPlan::size)
      .def("task",
           [](const ScreenPlan& p, std::size_t i) {
             // The index is unsigned, so a negative one from Python fails in the argument
             // conversion instead of counting from the end.
             if (i >= p.size()) throw py::index_error("no hay tal contingencia");
             // The order must match the parameters of search_contingency. Names go as bytes, which
             // need not be valid UTF-8, and the fault bus is untrimmed, just as Run passes it, so
             // both routes search with the same arguments.
             return py::make_tuple(CaseToPython(p.ContingencyCaseAt(i)),
                                   py::bytes(p.case_file_name()),
                                   py::bytes(std::string(p.contingency(i).fault_bus.view())),
                                   p.settings().tolerance, p.settings().threshold_degrees,
                                   p.settings().scan);
           },
           "The arguments of search_contingency for contingency i (0-based).")
      .def("label",
           [](const ScreenPlan& p, std::size_t i) {
             if (i >= p.size()) throw py::index_error("no hay tal contingencia");
             return py::make_tuple(Text(std::string(p.contingency(i).fault_bus.trimmed())),
                                   Text(OpenedLabel(p.contingency(i))));
           })
      .def("run",
           [](const ScreenPlan& p, int jobs) {
             std::vector<SearchOutcome> outcomes;
             std::atomic<bool> stop{false};
             Translated(p.case_file_name(), [&] {
               // The flag and the outcomes outlive the work, because RunWatchingSignals returns or
               // throws after the work has ended. When a handler raised, it throws, and the
               // outcomes gathered so far are dropped.
               RunWatchingSignals([&] { outcomes = p.Run(jobs, &stop); }, &stop);
             });
             return outcomes;
           },
           py::arg("jobs"))
      .def("csv",
           [](const ScreenPlan& p, const std::vector<SearchOutcome>& outcomes) {
             return Translated(p.case_file_name(), [&] { return Text(p.Csv(outcomes)); });
           })
      .def_property_readonly("notes", [](const ScreenPlan& p) {
        py::list notes;
        for (const std::string& n : p.summary().notes) notes.append(Text(n));
        return notes;
      })
      .def_property_readonly("times", [](const ScreenPlan& p) {
        const ScreenTimes& t = p.summary().times;
        return py::dict(py::arg("start") = t.start, py::arg("fault_time") = t.fault_time,
                        py::arg("step") = t.step, py::arg("end") = t.end);
      });

  m.def(
      "plan_screen",
      [](py::handle path_or_case, py::handle name, py::handle buses, bool no_open,
         py::handle list_file, py::handle fault_time, py::handle end, py::handle step,
         double tolerance, bool tolerance_given, double threshold, bool scan) {
        const std::string label = LabelOf(path_or_case, name);
        return Translated(label, [&] {
          const CaseSource source = SourceOf(path_or_case, name);
          ScreenRequest request;
          request.buses = Names(buses);
          request.no_open = no_open;
          if (!list_file.is_none()) {
            // reinterpret_borrow neither checks nor converts, so the Python layer must pass bytes
            // or None here.
            request.list_file = std::string(py::reinterpret_borrow<py::bytes>(list_file));
          }
          // Filled by position: fault time, end, step. A None stays unset and is left for
          // ChooseTimes to settle.
          request.times = {Optional<double>(fault_time), Optional<double>(end),
                           Optional<double>(step)};
          request.settings = Settings(tolerance, threshold, scan);
          request.tolerance_given = tolerance_given;
          std::optional<ScreenPlan> plan;
          // The plan is built without the GIL, possibly on a helper thread, so the source and the
          // request are made into plain C++ values beforehand. The optional is needed because
          // ScreenPlan has no default constructor. No stop flag is passed: after a Ctrl-C the
          // construction runs to its end before the exception is raised.
          RunWatchingSignals([&] { plan.emplace(source, request); }, nullptr);
          return std::move(*plan);
        });
      },
      py::arg("path_or_case"), py::arg("name"), py::arg("buses"), py::arg("no_open"),
      py::arg("list_file"), py::arg("fault_time"), py::arg("end"), py::arg("step"),
      py::arg("tolerance"), py::arg("tolerance_given"), py::arg("threshold"), py::arg("scan"));

  m.def(
      "search_contingency",
      [](py::handle case_data, const py::bytes& case_file_name, const py::bytes& fault_bus,
         double tolerance, double threshold, bool scan) {
        const std::string file(case_file_name);
        return Translated(file, [&] {
          // Everything read from Python objects is copied into C++ values before the GIL is
          // released below.
          const CaseDescription c = CaseFromPython(case_data);
          const std::string bus(fault_bus);
          SearchOutcome outcome;
          {
            py::gil_scoped_release released;
            outcome = SearchContingency(c, file, bus, Settings(tolerance, threshold, scan));
          }
          return outcome;
        });
      },
      "One contingency's search: the arguments are ScreenPlan.task(i)'s.");
}

}  // namespace kirvo::python
