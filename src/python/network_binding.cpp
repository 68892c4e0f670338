/*
 * Serves Python calls that read a power network once and then simulate it, search its clearing
 * time, screen its contingencies or compute its modes. ReadNetwork fills a NetworkStudy that the
 * later calls take as const: a simulation or clearing search merges a request into a copy of its
 * options, checks them, and places events in a copy of its plan. During a simulation the samples
 * go from the engine to the judge, then to SampleRows, then to the results file if one is written;
 * the row buffers become NumPy arrays afterwards. Long work touches C++ values without the GIL,
 * while dictionaries, strings and exceptions are built with it held.
 */
#include "python/network_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/network_results_file.h"
#include "frontend/network_run.h"
#include "frontend/network_modes.h"
#include "frontend/network_screen.h"
#include "frontend/screen_outputs.h"
#include "frontend/network_setup.h"
#include "frontend/network_summary.h"
#include "python/case_objects.h"
#include "python/python_errors.h"
#include "python/signal_watch.h"
#include "python/study_bindings.h"
#include "sparse/sparse_error.h"
#include "sparse/sparse_study.h"

namespace kirvo::python {
namespace py = pybind11;

namespace {

// A network read once: what simulate copies and places its events in.
struct NetworkStudy {
  // OptionsOf starts from a copy of these for a run, and network_path also names the network in
  // failures raised by later calls.
  NetworkRunOptions options;  // the network's own: its files, version, frequency
  PlannedNetworkStudy plan;   // without events
};

// The run's events as the Python layer passes them: branches as
// (from, to, circuit, text), reclosings with their time last, trips as
// (bus, id, time, text).
using BranchTuple = std::tuple<long, long, std::string, std::string>;
using RecloseTuple = std::tuple<long, long, std::string, std::string, double>;
using TripTuple = std::tuple<long, std::string, double, std::string>;

// The bindings at the end of the file fill this with designated initializers, which C++ requires
// in declaration order, so a new or moved field must keep the same order there. Fields a binding
// leaves out take the defaults below: the clearing search, for instance, never sets save_every or
// write_files.
struct RunRequest {
  long fault_bus = 0;
  double fault_time = 0.1, clear = -1.0, fault_r = 0.0, fault_x = 0.0;
  std::vector<BranchTuple> opens;
  std::vector<RecloseTuple> recloses;
  std::vector<TripTuple> trips;
  double step = 0.001, end = 3.0, threshold = 180.0;
  bool absolute = false;
  // This is a divisor in SampleRows::Sample and in ExpectedSamples, so it has to be 1 or more.
  long save_every = 1;  // steps between kept samples
  bool write_files = false;  // the command's results file, NAME.h5, as well
  long file_every = 0;       // its steps between samples; 0: the command's default
};

// An input failure names its file; the rest as every call of the package.
template <typename Body>
auto NetworkTranslated(const std::string& network, Body&& body) -> decltype(body()) {
  // The inner catch sees an IoFailure before Translated does, so the network form of the error is
  // raised rather than the general one. What it throws is already a pending Python error, for
  // which Translated has no handler, so it passes through unchanged.
  return Translated(network, [&]() -> decltype(body()) {
    try {
      return body();
    } catch (const IoFailure& failure) {
      RaiseNetworkCaseError(network, failure);
    }
  });
}

// Keeps the samples after the command's judge has seen them, row by row,
// sample after sample, as the arrays hold them (handed to NumPy without a
// copy): the angle converted to degrees as the judge converts it, the
// speed and the two powers as the engine gives them.  As the command's
// results file keeps them (sparse/network_results_writer.h): every
// save_every-th step, the first sample at or after each event's instant,
// and the run's last.  Hands every sample on to the results file, when one
// is written, and stops the run when a signal handler raises.
class SampleRows : public SparseSampleSink {
 public:
  // The event times must ascend, because Sample walks them once and never goes back. Whether this
  // is the main thread is asked once, here, which holds because Simulate builds the object and
  // runs the engine from the same thread.
  SampleRows(std::size_t machines, std::size_t expected_samples, long save_every,
             std::vector<double> event_times, SparseSampleSink* next)
      : next_(next),
        save_every_(save_every),
        event_times_(std::move(event_times)),
        latest_(4 * machines),
        main_thread_(OnMainThread()),
        next_check_(std::chrono::steady_clock::now() + kCheckInterval) {
    // These are reservations, not limits: an estimate that is too low costs a reallocation and
    // loses no sample.
    time_.reserve(expected_samples);
    for (std::vector<double>* rows : {&angle_, &speed_, &electrical_, &mechanical_}) {
      rows->reserve(expected_samples * machines);
    }
  }

  bool Sample(const SparseSample& s) override {
    // With save_every 10, steps 0, 10 and 20 are kept for their count alone; the loop below can
    // add others.
    bool keep = s.steps % save_every_ == 0;
    // The loop steps past all events up to this sample's time, so events at one instant cost one
    // row. With event times 0.1, 0.1 and 0.25, the first sample at or after 0.1 moves next_event_
    // from 0 to 2 and is kept once; the next one forced this way is the first at or after 0.25.
    for (; next_event_ < event_times_.size() && event_times_[next_event_] <= s.time; ++next_event_) {
      keep = true;
    }
    if (keep) {
      Keep(s.time, s.delta, s.omega, s.pe, s.pm);
      // A kept sample is newer than the one held, so the held one is dropped; otherwise Finish
      // would append it after a later time.
      pending_ = false;
    } else {
      // Held until the next one: the run's last sample is always kept.
      const std::size_t n = s.delta.size();
      latest_time_ = s.time;
      // The four quarters of latest_ are delta, omega, pe and pm, and Finish cuts them in this
      // same order: with 3 machines, pm starts at index 9. The angles stay in radians here, since
      // Keep converts them on the way into the rows.
      std::copy(s.delta.begin(), s.delta.end(), latest_.begin());
      std::copy(s.omega.begin(), s.omega.end(), latest_.begin() + n);
      std::copy(s.pe.begin(), s.pe.end(), latest_.begin() + 2 * n);
      std::copy(s.pm.begin(), s.pm.end(), latest_.begin() + 3 * n);
      pending_ = true;
    }
    // The next sink gets the sample whether or not it was kept above. Its refusal is returned at
    // once, before the signal check, so such a stop does not set interrupted_.
    if (next_ != nullptr && !next_->Sample(s)) return false;
    return !InterruptedNow();
  }

  // After the run: its last sample, when it was held.
  void Finish() {
    // A last sample that was already kept leaves pending_ false and is not written twice. With
    // save_every 10, no events and a last step of 3004, step 3000 is kept, 3001 to 3004 overwrite
    // one another in latest_, and 3004 is appended here.
    if (!pending_) return;
    const std::span<const double> all(latest_);
    const std::size_t n = latest_.size() / 4;
    Keep(latest_time_, all.subspan(0, n), all.subspan(n, n), all.subspan(2 * n, n),
         all.subspan(3 * n, n));
    pending_ = false;
  }

  // The arrays hold no bus voltage: unless the sink after this one wants
  // them, the engine solves the network only as far as the machines need it.
  bool WantsBusVoltages() const override {
    return next_ != nullptr && next_->WantsBusVoltages();
  }

  bool interrupted() const { return interrupted_; }

  // (samples,) and (samples, machines), C order.
  std::vector<double>& time() { return time_; }
  // These are mutable references so that Simulate can move the buffers out; once moved, a buffer
  // must not be read again.
  std::vector<double>& angle() { return angle_; }
  std::vector<double>& speed() { return speed_; }
  std::vector<double>& electrical() { return electrical_; }
  std::vector<double>& mechanical() { return mechanical_; }

 private:
  bool InterruptedNow() {
    // Python runs signal handlers on its main thread alone, so elsewhere the check would cost the
    // GIL and find nothing.
    if (!main_thread_) return false;
    const auto now = std::chrono::steady_clock::now();
    // The clock is read for each sample, but the GIL is taken no more than once per
    // kCheckInterval, which keeps other Python threads from slowing the run.
    if (now < next_check_) return false;
    next_check_ = now + kCheckInterval;
    // Simulate released the GIL around the run, so it must be taken back before touching the
    // interpreter. A nonzero result means a handler raised; that exception stays pending on this
    // thread until Simulate throws PythonSignalPending and Translated passes it on.
    py::gil_scoped_acquire gil;
    interrupted_ = PyErr_CheckSignals() != 0;
    return interrupted_;
  }

  // Appends one row to each buffer: time_ grows by one and the other four by the number of
  // machines, so sample k of machine m lies at k * machines + m. That is the C order which Rows
  // and the loop over accelerating power rely on.
  void Keep(double time, std::span<const double> delta, std::span<const double> omega,
            std::span<const double> pe, std::span<const double> pm) {
    time_.push_back(time);
    for (const double d : delta) angle_.push_back(d * (180.0 / std::numbers::pi));
    speed_.insert(speed_.end(), omega.begin(), omega.end());
    electrical_.insert(electrical_.end(), pe.begin(), pe.end());
    mechanical_.insert(mechanical_.end(), pm.begin(), pm.end());
  }

  // Not owned. Simulate declares the writer before this object, so the writer is destroyed after
  // it.
  SparseSampleSink* next_;  // the results file, when one is written
  long save_every_;
  std::vector<double> event_times_;  // by time
  std::size_t next_event_ = 0;
  std::vector<double> latest_;  // delta, omega, pe, pm of a held sample
  double latest_time_ = 0.0;
  bool pending_ = false;
  std::vector<double> time_, angle_, speed_, electrical_, mechanical_;
  bool main_thread_;
  bool interrupted_ = false;
  std::chrono::steady_clock::time_point next_check_;
};

// The samples of a run: the time, one at 0 and one per step, plus one
// more at each instant a piece ends early.
std::size_t ExpectedSamples(const SparseStudyOptions& s, long save_every) {
  // With end 3.0, step 0.001, save_every 10 and two events this gives 3000 / 10 + 2 + 2 = 304. The
  // integer division rounds down, and the extra 2 leaves room for the sample at time 0 and a held
  // last one. The events must already be in the study for their count to matter.
  const double steps = std::ceil(s.end / s.step);
  return static_cast<std::size_t>(steps) / static_cast<std::size_t>(save_every) +
         s.events.size() + 2;
}

py::list Names(const std::vector<std::string>& names) {
  py::list out;
  for (const std::string& n : names) out.append(Text(n));
  return out;
}

py::dict NetworkToPython(const NetworkStudy& n) {
  const PlannedNetworkStudy& p = n.plan;
  py::dict d;
  d["format"] = p.format == NetworkFormat::kPsse ? "psse" : "matpower";
  // The counts of buses and branches come from p.part and case_buses from p.model, so the two bus
  // counts may differ.
  d["buses"] = p.part.node_count();
  d["branches"] = p.part.branches.size();
  d["case_buses"] = p.model.buses.size();
  d["machines"] = Names(p.machine_names);
  d["frequency"] = p.study.frequency;
  const MachineSource s = p.source;
  // A source that is neither the table nor the DYR file is reported as typical, so a new
  // MachineSource value needs its own case here.
  d["machine_data"] = s == MachineSource::kTable ? "table" : s == MachineSource::kDyr ? "dyr"
                                                                                      : "typical";
  d["typical_machines"] = p.typical_machines;
  py::list constants;
  for (const MachineConstants& c : p.constants) {
    // The tuple is positional: a reader in Python has to unpack it in this order.
    constants.append(py::make_tuple(c.h, c.xd, c.d, c.rating_mva));
  }
  d["constants"] = constants;
  d["base_mva"] = p.model.base_mva;
  d["notes"] = Names(p.notes);
  return d;
}

NetworkStudy ReadNetwork(const py::bytes& path, const py::object& machines, const py::object& dyr,
                         int raw_version, double frequency, bool ignore_unsupported) {
  NetworkStudy n;
  NetworkRunOptions& o = n.options;
  // The Python arguments are copied into C++ strings while the GIL is held, because the load below
  // runs without it. Paths come as bytes, so a name that is not valid UTF-8 survives; None leaves
  // the option at its default.
  o.network_path = std::string(path);
  if (!machines.is_none()) o.machines = std::string(py::bytes(machines));
  if (!dyr.is_none()) o.dyr_path = std::string(py::bytes(dyr));
  o.raw_version = raw_version;
  o.frequency = frequency;
  o.ignore_unsupported = ignore_unsupported;
  return NetworkTranslated(o.network_path, [&] {
    // The options are checked before any file is loaded, and a refusal reaches Python as a
    // UsageError rather than a CaseError.
    if (const std::string error = CheckNetworkRunOptions(o); !error.empty()) {
      throw UsageError(error);
    }
    {
      // Read on this thread: a Ctrl-C meanwhile is raised when the call
      // returns, as a helper thread would have it, without the helper's
      // start on a busy machine.
      py::gil_scoped_release released;
      // If this throws, unwinding destroys the release guard and takes the GIL back before
      // NetworkTranslated builds the Python exception.
      n.plan = LoadNetworkStudy(o);
    }
    // The lambda captures n by reference, so a plain return would copy the whole network; the move
    // has to be explicit.
    return std::move(n);
  });
}

// Works on a copy, so the network's own options stay as they were read and calls on other threads
// are not disturbed. It checks nothing: its callers pass the result to CheckNetworkRunOptions
// themselves.
NetworkRunOptions OptionsOf(const NetworkStudy& n, const RunRequest& r) {
  NetworkRunOptions o = n.options;
  o.fault_bus = r.fault_bus;
  o.fault_time = r.fault_time;
  o.clear_time = r.clear;
  o.fault_r = r.fault_r;
  o.fault_x = r.fault_x;
  // A circuit by its ID ("": every circuit between the two buses).
  for (const auto& [from, to, id, text] : r.opens) o.opens.push_back({from, to, id, text});
  for (const auto& [from, to, id, text, time] : r.recloses) {
    o.recloses.push_back({.branch = {from, to, id, text}, .time = time});
  }
  for (const auto& [bus, id, time, text] : r.trips) {
    o.trips.push_back({.bus = bus, .id = id, .time = time, .text = text});
  }
  o.step = r.step;
  o.end = r.end;
  o.threshold = r.threshold;
  o.criterion = r.absolute ? VerdictCriterion::kAbsolute : VerdictCriterion::kRelative;
  o.no_results = !r.write_files;
  // This is the results file's interval, not the one for the arrays, which goes from the request
  // straight to SampleRows. The two are independent: the arrays can hold each step while the file
  // holds one in ten.
  o.save_every = r.file_every;
  return o;
}

// The verdict refers to machines by index, so m must come from a run of this same plan.
py::object Machine(const PlannedNetworkStudy& p, std::size_t m) { return Text(p.machine_names[m]); }

py::dict VerdictToPython(const PlannedNetworkStudy& p, const RunVerdict& v, bool absolute) {
  py::dict d;
  d["threshold"] = v.threshold;
  d["judged"] = v.judged;
  d["stable"] = v.stable;
  // As the command's summary: no figure when nothing was judged or a
  // state stopped being finite.
  const bool figure = v.judged && !v.non_finite;
  d["largest_separation"] = figure ? py::object(py::float_(v.largest)) : py::none();
  d["time_of_largest"] = figure ? py::object(py::float_(v.time_of_largest)) : py::none();
  // The condition also guards the lookup: without a figure the index is never used to read a name.
  d["leading"] = figure ? Machine(p, v.largest_ahead) : py::none();
  d["lagging"] = figure ? Machine(p, v.largest_behind) : py::none();
  // These entries depend on v.reached alone, so a run whose state stopped being finite still
  // reports a threshold it had reached, though the largest separation is None.
  d["reached"] = v.reached;
  d["time_reached"] = v.reached ? py::object(py::float_(v.time_reached)) : py::none();
  d["reached_leading"] = v.reached ? Machine(p, v.reached_ahead) : py::none();
  d["reached_lagging"] = v.reached ? Machine(p, v.reached_behind) : py::none();
  d["non_finite"] = v.non_finite;
  d["non_finite_machine"] = v.non_finite ? Machine(p, v.non_finite_machine) : py::none();
  d["non_finite_time"] = v.non_finite ? py::object(py::float_(v.non_finite_time)) : py::none();
  d["criterion"] = absolute ? "absolute" : "relative";
  return d;
}

// Each event gets the same keys, with None where one does not apply, so a script can read any key
// without testing the kind first. An open_branch event has from_bus, to_bus and the circuit but a
// None bus; a fault has a bus, r and x.
py::list EventsToPython(const PlannedNetworkStudy& p) {
  py::list events;
  for (const PlannedEvent& e : p.events) {
    const bool branch = e.kind == "open_branch" || e.kind == "close_branch";
    const bool fault = e.kind == "fault";
    events.append(py::dict(
        py::arg("time") = e.event.time, py::arg("kind") = e.kind,
        py::arg("bus") = branch ? py::object(py::none()) : py::object(py::int_(e.bus)),
        py::arg("from_bus") = branch ? py::object(py::int_(e.from)) : py::object(py::none()),
        py::arg("to_bus") = branch ? py::object(py::int_(e.to)) : py::object(py::none()),
        py::arg("circuit") = branch ? py::object(py::int_(e.circuit)) : py::object(py::none()),
        py::arg("circuit_id") = branch ? Text(e.circuit_id) : py::object(py::none()),
        py::arg("machine") = e.machine.empty() ? py::object(py::none()) : Text(e.machine),
        py::arg("r") = fault ? py::object(py::float_(e.event.r)) : py::object(py::none()),
        py::arg("x") = fault ? py::object(py::float_(e.event.x)) : py::object(py::none()),
        py::arg("description") = Text(e.description)));
  }
  return events;
}

// The cells are not initialised, as with numpy.empty, so a caller must write them all before
// Python sees the array.
py::array_t<double> Empty(std::size_t samples, std::size_t machines) {
  return py::array_t<double>({static_cast<py::ssize_t>(samples), static_cast<py::ssize_t>(machines)});
}

// A (samples, machines) array that takes over rows, without a copy.
py::array_t<double> Rows(std::vector<double>&& rows, std::size_t samples, std::size_t machines) {
  // With no samples or no machines there is no buffer to hand over, but the shape is kept: 3001
  // samples of no machines give (3001, 0).
  if (rows.empty()) return Empty(samples, machines);
  // Moving the vector to the heap keeps its buffer where it is. The capsule owns that vector and
  // deletes it when the last array that refers to it goes away.
  auto* owned = new std::vector<double>(std::move(rows));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  // Passing the capsule as the base is what avoids the copy: given data without a base, pybind11
  // copies it into an array of its own.
  return py::array_t<double>({static_cast<py::ssize_t>(samples), static_cast<py::ssize_t>(machines)},
                             owned->data(), free);
}

py::dict Simulate(const NetworkStudy& n, const RunRequest& request) {
  return NetworkTranslated(n.options.network_path, [&] {
    const NetworkRunOptions o = OptionsOf(n, request);
    if (const std::string error = CheckNetworkRunOptions(o); !error.empty()) {
      throw UsageError(error);
    }
    // The events and the sink are written into this copy; n.plan may be in use by another thread's
    // run at the same time.
    PlannedNetworkStudy plan = n.plan;
    PlanNetworkEvents(o, plan);
    const std::size_t machines = plan.part.generators.size();
    std::vector<double> event_times;
    for (const PlannedEvent& e : plan.events) event_times.push_back(e.event.time);
    std::optional<NetworkResultsWriter> results;
    if (request.write_files) results.emplace(PlanNetworkResults(o, plan));
    // ExpectedSamples is called after PlanNetworkEvents so that it sees the placed events.
    SampleRows rows(machines, ExpectedSamples(plan.study, request.save_every), request.save_every,
                    std::move(event_times), results ? &*results : nullptr);
    // The engine knows the judge alone, and the judge hands the samples on to rows.
    NetworkJudge judge(plan.trip_time, o.criterion, o.threshold, &rows);
    plan.study.sink = &judge;
    SparseRunResult run;
    {
      py::gil_scoped_release released;
      try {
        run = RunSparseStudy(plan.model, plan.constants, plan.study);
      } catch (const SparseError& e) {
        RefuseNetworkStudy(e);
      }
    }
    // The test stands after the GIL is back and before anything is finished: an interrupted run
    // returns no dictionary and skips results->Finish.
    if (rows.interrupted()) throw PythonSignalPending{};
    rows.Finish();
    plan.study.sink = nullptr;
    const RunVerdict& verdict = judge.verdict();
    py::dict out;
    const NetworkReport report{o, plan, run, verdict, judge.steps()};
    // The same text goes into the results file's attributes and into the dictionary's summary, so
    // the two agree.
    const std::string json = NetworkSummaryJson(report);
    if (results) {
      py::gil_scoped_release released;
      results->Finish(NetworkResultAttributes(report, json));
    }
    out["summary"] = py::str(json);
    // The count is taken after rows.Finish(), which may have added the last row; the shapes of all
    // arrays below follow from it.
    const std::size_t samples = rows.time().size();
    py::array_t<double> time(static_cast<py::ssize_t>(samples));
    std::copy(rows.time().begin(), rows.time().end(), time.mutable_data());
    out["time"] = time;
    py::array_t<double> accelerating = Empty(samples, machines);
    {
      const std::vector<double>& pe = rows.electrical();
      const std::vector<double>& pm = rows.mechanical();
      double* cells = accelerating.mutable_data();
      // The difference needs both power buffers, so it is computed before they are moved into
      // arrays below. One flat index is enough because both have the same row layout.
      for (std::size_t k = 0; k < samples * machines; ++k) cells[k] = pm[k] - pe[k];
    }
    out["accelerating_power"] = accelerating;
    out["angle"] = Rows(std::move(rows.angle()), samples, machines);
    out["speed"] = Rows(std::move(rows.speed()), samples, machines);
    out["electrical_power"] = Rows(std::move(rows.electrical()), samples, machines);
    out["mechanical_power"] = Rows(std::move(rows.mechanical()), samples, machines);
    out["machines"] = Names(plan.machine_names);
    out["events"] = EventsToPython(plan);
    out["verdict"] = VerdictToPython(plan, verdict, request.absolute);
    return out;
  });
}

// kirvo cct NETWORK --json of request's fault and openings (its clear is
// ignored: the search moves the clearing from one step after the fault).
// Ctrl-C stops the search before its next trial.
py::str ClearingTime(const NetworkStudy& n, RunRequest request, double tolerance,
                     bool tolerance_given, bool scan) {
  return NetworkTranslated(n.options.network_path, [&] {
    request.clear = -1.0;
    NetworkRunOptions o = OptionsOf(n, request);
    CheckSearchTimes(o);
    // The checks and PlanNetworkEvents need a definite clearing, so the search's starting point is
    // filled in: a fault at 0.1 with a step of 0.001 gives 0.101. CheckSearchTimes has by then
    // seen the options with the clearing still at -1.0.
    o.clear_time = o.fault_time + o.step;
    if (const std::string error = CheckNetworkRunOptions(o); !error.empty()) {
      throw UsageError(error);
    }
    SearchSettings settings;
    settings.tolerance = tolerance;
    settings.threshold_degrees = o.threshold;
    settings.scan = scan;
    // The body leaves its answer in a C++ string, and the Python string is made after
    // RunWatchingSignals has returned.
    std::string json;
    std::atomic<bool> stop{false};
    RunWatchingSignals(
        [&] {
          PlannedNetworkStudy plan = n.plan;
          PlanNetworkEvents(o, plan);
          const NetworkFaultClearing found =
              SearchNetworkFault(o, plan, settings, tolerance_given, [&] {
                // The search is left by an exception here, whereas Screen hands its searches a
                // callback that returns the flag.
                if (stop.load()) throw PythonSignalPending{};
              });
          json = NetworkClearingJson(found, o.criterion);
        },
        &stop);
    return Text(json);
  });
}

struct ScreenRequest {
  std::optional<std::string> buses;  // as --bus takes them; none: every bus
  bool no_open = false;
  std::optional<std::string> list_file, contingency_table;
  double tolerance = 0.001;
  bool tolerance_given = false, scan = false;
  int jobs = 1;
};

// NAME_screen.csv of kirvo screen NETWORK for run's times and criterion
// and request's contingencies, searched on request.jobs threads.  Ctrl-C
// stops the searches before their next trial.
py::str Screen(const NetworkStudy& n, const RunRequest& run, const ScreenRequest& request) {
  return NetworkTranslated(n.options.network_path, [&] {
    const NetworkRunOptions o = OptionsOf(n, run);
    CheckSearchTimes(o);
    if (const std::string error = CheckNetworkRunOptions(o); !error.empty()) {
      throw UsageError(error);
    }
    NetworkScreenRequest r;
    // The request's strings are lent, not copied, and stay alive until Screen returns. Null stands
    // for an option that was not given; an empty string still gives a pointer.
    r.buses = request.buses ? &*request.buses : nullptr;
    r.no_open = request.no_open;
    r.list_file = request.list_file ? &*request.list_file : nullptr;
    r.contingency_table = request.contingency_table ? &*request.contingency_table : nullptr;
    r.settings.tolerance = request.tolerance;
    r.settings.threshold_degrees = o.threshold;
    r.settings.scan = request.scan;
    r.tolerance_given = request.tolerance_given;
    std::string csv;
    std::atomic<bool> stop{false};
    RunWatchingSignals(
        [&] {
          NetworkScreening screening = PlanNetworkScreening(o, n.plan, r);
          SearchNetworkScreening(
              screening, n.plan, request.jobs, [&] { return stop.load(); }, {});
          csv = ScreenCsv(screening.summary);
        },
        &stop);
    return Text(csv);
  });
}

// The modes of kirvo modes NETWORK: the network reduced to its machines at
// the prefault equilibrium, with the GIL released.
py::dict Modes(const NetworkStudy& n) {
  return NetworkTranslated(n.options.network_path, [&] {
    PeriodStart state;
    std::vector<ElectromechanicalMode> modes;
    RunWatchingSignals(
        [&] {
          // The machines are kept in state, outside the body, because ModesToPython needs them
          // together with the modes. They must come first, as the modes are computed from them. No
          // stop flag is passed, so neither step polls one.
          state.machines = NetworkMachines(n.plan);
          modes = ElectromechanicalModes(state.machines);
        },
        nullptr);
    return ModesToPython(modes, state);
  });
}

}  // namespace

void RegisterNetwork(py::module_& m) {
  m.def("modes_network", &Modes, py::arg("network"));
  // No constructor is bound, so Python gets a NetworkStudy from read_network and cannot build an
  // empty one.
  py::class_<NetworkStudy>(m, "NetworkStudy")
      .def("describe", [](const NetworkStudy& n) { return NetworkToPython(n); });
  m.def("read_network", &ReadNetwork, py::arg("path"), py::arg("machines"), py::arg("dyr"),
        py::arg("raw_version"), py::arg("frequency"), py::arg("ignore_unsupported"));
  // pybind11 matches the py::arg names to the lambda's parameters by position. Two neighbours of
  // the same type, such as fault_r and fault_x, would swap without a compile error if one list
  // were reordered and not the other.
  m.def(
      "simulate_network",
      [](const NetworkStudy& n, long fault_bus, double fault_time, double clear, double fault_r,
         double fault_x, std::vector<BranchTuple> opens, std::vector<RecloseTuple> recloses,
         std::vector<TripTuple> trips, double step, double end, double threshold, bool absolute,
         long save_every, bool write_files, long file_every) {
        return Simulate(n, RunRequest{.fault_bus = fault_bus,
                                      .fault_time = fault_time,
                                      .clear = clear,
                                      .fault_r = fault_r,
                                      .fault_x = fault_x,
                                      .opens = std::move(opens),
                                      .recloses = std::move(recloses),
                                      .trips = std::move(trips),
                                      .step = step,
                                      .end = end,
                                      .threshold = threshold,
                                      .absolute = absolute,
                                      .save_every = save_every,
                                      .write_files = write_files,
                                      .file_every = file_every});
      },
      py::arg("network"), py::arg("fault_bus"), py::arg("fault_time"), py::arg("clear"),
      py::arg("fault_r"), py::arg("fault_x"), py::arg("opens"), py::arg("recloses"),
      py::arg("trips"), py::arg("step"), py::arg("end"), py::arg("threshold"),
      py::arg("absolute"), py::arg("save_every"), py::arg("write_files"),
      py::arg("file_every"));
  m.def(
      "clearing_time_network",
      [](const NetworkStudy& n, long fault_bus, double fault_time, double fault_r, double fault_x,
         std::vector<BranchTuple> opens, double step, double end, double threshold, bool absolute,
         double tolerance, bool tolerance_given, bool scan) {
        // Reclosings and trips are left empty, so the search covers the fault and the openings.
        return ClearingTime(n,
                            RunRequest{.fault_bus = fault_bus,
                                       .fault_time = fault_time,
                                       .fault_r = fault_r,
                                       .fault_x = fault_x,
                                       .opens = std::move(opens),
                                       .recloses = {},
                                       .trips = {},
                                       .step = step,
                                       .end = end,
                                       .threshold = threshold,
                                       .absolute = absolute},
                            tolerance, tolerance_given, scan);
      },
      py::arg("network"), py::arg("fault_bus"), py::arg("fault_time"), py::arg("fault_r"),
      py::arg("fault_x"), py::arg("opens"), py::arg("step"), py::arg("end"),
      py::arg("threshold"), py::arg("absolute"), py::arg("tolerance"),
      py::arg("tolerance_given"), py::arg("scan"));
  m.def(
      "screen_network",
      [](const NetworkStudy& n, std::optional<std::string> buses, bool no_open,
         std::optional<std::string> list_file, std::optional<std::string> contingency_table,
         double fault_time, double step, double end, double threshold, bool absolute,
         double tolerance, bool tolerance_given, bool scan, int jobs) {
        // The fault bus stays 0 and the event lists stay empty: this request carries the times,
        // threshold and criterion, and the contingencies come from the ScreenRequest.
        RunRequest run;
        run.fault_time = fault_time;
        run.step = step;
        run.end = end;
        run.threshold = threshold;
        run.absolute = absolute;
        return Screen(n, run,
                      ScreenRequest{.buses = std::move(buses),
                                    .no_open = no_open,
                                    .list_file = std::move(list_file),
                                    .contingency_table = std::move(contingency_table),
                                    .tolerance = tolerance,
                                    .tolerance_given = tolerance_given,
                                    .scan = scan,
                                    .jobs = jobs});
      },
      py::arg("network"), py::arg("buses"), py::arg("no_open"), py::arg("list_file"),
      py::arg("contingency_table"), py::arg("fault_time"), py::arg("step"), py::arg("end"),
      py::arg("threshold"), py::arg("absolute"), py::arg("tolerance"),
      py::arg("tolerance_given"), py::arg("scan"), py::arg("jobs"));
}

}  // namespace kirvo::python
