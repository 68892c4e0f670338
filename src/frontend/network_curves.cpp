/*
 * Draws the rotor curves of screened contingencies by running them again in memory at their
 * critical duration and at the first unstable one. The plots come either from a screening just
 * made (MostCriticalNetworkCurves, then WriteNetworkCurves) or from the files a past one left
 * (PlotNetworkContingency, which plans it again and finds the row with NetworkCurveOfScreening).
 * Both paths meet in NetworkCurvePages, where RunOne drives a stepper whose samples pass through a
 * CurveRecorder to a TrialJudge. A run whose verdict differs from the screening's is refused, so
 * no page contradicts the table it belongs to.
 */
#include "frontend/network_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>

#include "casedata/refusal_text.h"
#include "cli/command_line.h"
#include "frontend/contingency_curves.h"
#include "frontend/network_results_file.h"
#include "frontend/screen_outputs.h"
#include "frontend/screen_search.h"
#include "frontend/screening_command.h"
#include "plot/network_page.h"
#include "recordio/io_failure.h"
#include "recordio/whole_file.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// The trip time of a machine that stays in service: no finite time reaches it.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The samples of a curve run, kept as kirvo run keeps them in NAME.h5 (every
// save_every-th step, each event's instant, the last), and judged, every
// one, as the screening's trial judged it.  The judgement stops where the
// trial stopped (the verdict is then decided); the samples go on to the
// end, or to the first whose state is not finite.
class CurveRecorder : public SparseSampleSink {
 public:
  // Keeps a reference to the judge, which must outlive the recorder. The hint only sizes the
  // reserves; a low one costs reallocations, not samples.
  CurveRecorder(TrialJudge& judge, long save_every, std::vector<double> event_times,
                std::size_t machines, std::size_t samples_hint)
      : judge_(judge), save_every_(save_every), event_times_(std::move(event_times)),
        angle_(machines), speed_(machines), latest_angle_(machines), latest_speed_(machines) {
    // Sample walks these times with an index that only moves forward, so they must ascend.
    std::sort(event_times_.begin(), event_times_.end());
    times_.reserve(samples_hint);
    for (std::size_t m = 0; m < machines; ++m) {
      angle_[m].reserve(samples_hint);
      speed_[m].reserve(samples_hint);
    }
  }

  // Returns false to end the run. That happens only on a state that is not finite, never on a
  // verdict alone, so the curves of an unstable case run on past the loss of synchronism.
  bool Sample(const SparseSample& s) override {
    // Once the judge returns false it is not called again, which freezes the verdict and its
    // largest separation as the screening's trial left them.
    if (judging_) judging_ = judge_.Sample(s);
    // Past the verdict the judge sees no more samples: a state that stops
    // being finite ends the curves here all the same.
    if (judge_.verdict().non_finite || (!judging_ && !Finite(s))) {
      // The sample that is not finite is not kept; the curves end at the last good one, added here
      // if it was held back.
      Finish();
      return false;
    }
    // With save_every_ = 10, steps 0, 10 and 20 are kept. An event between them, say at step 13,
    // adds its own sample through the loop below.
    bool keep = s.steps % save_every_ == 0;
    // The first sample at or past an event's time stands for it. The loop, rather than a single
    // test, passes several events at one instant together, and the sample is still stored once.
    while (next_event_ < event_times_.size() && event_times_[next_event_] <= s.time) {
      keep = true;
      ++next_event_;
    }
    if (keep) {
      Keep(s.time, s.delta, s.omega);
      // A sample held earlier is dropped: a later one is now stored, so it can no longer be the
      // last.
      held_ = false;
    } else {
      // Held until the next one: the run's last sample is always kept.
      latest_time_ = s.time;
      // Copied into vectors sized in the constructor, so holding a sample allocates nothing,
      // however many are thinned out.
      std::copy(s.delta.begin(), s.delta.end(), latest_angle_.begin());
      std::copy(s.omega.begin(), s.omega.end(), latest_speed_.begin());
      held_ = true;
    }
    return true;
  }
  bool WantsBusVoltages() const override { return false; }

  // The sample held back, if any.
  void Finish() {
    // Clearing the flag makes a second call do nothing. Sample calls this when it ends the run
    // itself; RunOne calls it when the run reaches its end.
    if (held_) Keep(latest_time_, latest_angle_, latest_speed_);
    held_ = false;
  }

  // These return references that can be changed so that RunOne can move the curves out; the
  // recorder is of no use after that.
  std::vector<double>& times() { return times_; }
  std::vector<std::vector<double>>& angle() { return angle_; }  // degrees
  std::vector<std::vector<double>>& speed() { return speed_; }  // rad/s

 private:
  static bool Finite(const SparseSample& s) {
    for (std::size_t m = 0; m < s.delta.size(); ++m) {
      if (!std::isfinite(s.delta[m]) || !std::isfinite(s.omega[m])) return false;
    }
    return true;
  }

  // The one place where curves grow, so the times and each machine's angles and speeds stay the
  // same length. Angles arrive in radians and are stored in degrees; speeds are stored as they
  // come.
  void Keep(double t, std::span<const double> delta, std::span<const double> omega) {
    times_.push_back(t);
    for (std::size_t m = 0; m < angle_.size(); ++m) {
      angle_[m].push_back(delta[m] * kDegrees);
      speed_[m].push_back(omega[m]);
    }
  }

  TrialJudge& judge_;
  bool judging_ = true;
  long save_every_ = 1;
  std::vector<double> event_times_;
  // Index of the first event that no sample has reached yet.
  std::size_t next_event_ = 0;
  std::vector<double> times_;
  std::vector<std::vector<double>> angle_, speed_;
  // True while the latest_ members hold a sample that is not yet in the curves.
  bool held_ = false;
  double latest_time_ = 0.0;
  std::vector<double> latest_angle_, latest_speed_;
};

// The K of a branch among the model's branches between its two buses, in
// the file's order (kirvo run's --open F-T:K).
int CircuitOf(const NetworkModel& model, int branch) {
  const NetworkBranch& b = model.branches[static_cast<std::size_t>(branch)];
  int circuit = 0;
  // Counts up to and including the branch itself, so the result is at least 1, and either
  // direction matches. With branches 1-2, 2-1, 1-2 in the file, the third (branch = 2) is circuit
  // 3.
  for (int k = 0; k <= branch; ++k) {
    const NetworkBranch& o = model.branches[static_cast<std::size_t>(k)];
    if ((o.from == b.from && o.to == b.to) || (o.from == b.to && o.to == b.from)) ++circuit;
  }
  return circuit;
}

// The trial's events as the page marks and lists them, in the words of
// kirvo run's summary.
std::vector<NetworkResultEvent> EventsOfTrial(const std::vector<NetworkEvent>& events,
                                              const PlannedNetworkStudy& plan) {
  std::vector<NetworkResultEvent> out;
  for (const NetworkEvent& e : events) {
    NetworkResultEvent r;
    r.time = e.time;
    switch (e.kind) {
      case NetworkEventKind::kFault:
        r.kind = "fault";
        r.description = "falla trifasica en la barra " + std::to_string(e.bus);
        break;
      case NetworkEventKind::kClearFault:
        r.kind = "clear_fault";
        r.description = "se despeja la falla de la barra " + std::to_string(e.bus);
        break;
      case NetworkEventKind::kOpenBranch:
      // Both switchings share the text; only the verb and the kind differ.
      case NetworkEventKind::kCloseBranch: {
        const bool open = e.kind == NetworkEventKind::kOpenBranch;
        const NetworkBranch& b = plan.model.branches[static_cast<std::size_t>(e.branch)];
        r.kind = open ? "open_branch" : "close_branch";
        r.description = std::string(open ? "se abre" : "se cierra") + " la rama " +
                        std::to_string(b.from) + "-" + std::to_string(b.to) + " (circuito " +
                        std::to_string(CircuitOf(plan.model, e.branch)) + ")";
        break;
      }
      case NetworkEventKind::kTripGenerator: {
        r.kind = "trip_generator";
        // Generators are numbered from 0 and rows from 1, so generator 4 is "de la fila 5" unless
        // the plan lists it. part.generators and machine_names run in parallel, so a match at k
        // gives the name.
        std::string machine = "de la fila " + std::to_string(e.generator + 1);
        for (std::size_t k = 0; k < plan.part.generators.size(); ++k) {
          if (plan.part.generators[k] == e.generator) machine = plan.machine_names[k];
        }
        r.description = "sale de servicio el generador " + machine;
        break;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

// The format must take exactly one double.
std::string Decimals(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The run of the contingency with its fault lasting `duration`, as the
// page draws it; throws UsageError when its verdict is not the one the
// screening found (stable at the critical duration, unstable at the next,
// with the same separation).
NetworkPageRun RunOne(const NetworkScreening& screening, const PlannedNetworkStudy& plan,
                      const NetworkRunOptions& options, const NetworkCurvePlot& plot,
                      SparseStepper& stepper, const TrialDuration& duration, bool stable) {
  const NetworkClearingStudy& study = *screening.study;
  const NetworkOutage& outage = screening.list[plot.index];
  const NetworkContingency& c = outage.run;
  const double tc = study.clearing_time(duration.steps);
  // Events, step and end time come from the screening's own study, so the run repeats the trial
  // rather than an approximation of it.
  const std::vector<NetworkEvent> events = study.TrialEvents(c, duration.steps);
  const SparsePlan trial(study.network(), events, study.times().step, study.times().end);
  const std::size_t machines = study.network().machines.size();

  NetworkPageRun run;
  run.trip_time.assign(machines, kNever);
  for (std::size_t m = 0; m < machines; ++m) {
    const int g = study.network().machines[m].generator;
    if (std::find(c.trip_generators.begin(), c.trip_generators.end(), g) !=
        c.trip_generators.end()) {
      // Tripped generators leave at the instant the fault is cleared, so they share this time.
      run.trip_time[m] = tc;
    }
  }
  TrialJudge judge(study.initial_angles(), study.relative(), study.threshold());
  // Without trips the judge gets an empty span instead of a list of infinities. Otherwise the span
  // looks into run.trip_time, which is left unchanged while the judge is in use.
  judge.SetTripTimes(c.trip_generators.empty() ? std::span<const double>() : run.trip_time);
  const long save_every =
      options.save_every > 0 ? options.save_every : DefaultSaveEvery(study.times().step);
  std::vector<double> event_times;
  for (const NetworkEvent& e : events) event_times.push_back(e.time);
  // Room for the multiples of save_every, one sample per event, and the first and last. For 3001
  // samples, save_every 10 and 3 events: 300 + 3 + 2 = 305.
  CurveRecorder recorder(judge, save_every, event_times, machines,
                         trial.samples() / static_cast<std::size_t>(save_every) + events.size() + 2);
  // The stepper is shared by the critical and the unstable run, so it must be put back at rest
  // before each one.
  stepper.StartAtRest();
  if (stepper.Run(trial, &recorder)) recorder.Finish();

  const RunVerdict& v = judge.verdict();
  // Separations are compared only for an unstable run that stayed finite and has a recorded value.
  // The tolerance is relative, with a floor: 4e-7 degrees for a recorded 400, and 1e-9 for
  // anything up to 1 degree.
  const bool same_separation =
      stable || !plot.unstable_separation || v.non_finite ||
      std::fabs(v.largest - *plot.unstable_separation) <=
          1e-9 * std::max(1.0, std::fabs(*plot.unstable_separation));
  if (v.stable != stable || !same_separation) {
    throw UsageError("la contingencia " + std::to_string(plot.rank) + " con la falla de " +
                     ShowNumber(duration.duration) + " s no da lo que dio en el cribado (" +
                     (v.stable ? "estable" : "inestable") + ", separacion maxima " +
                     Decimals(v.largest, "%.3f") +
                     " grados): la red, sus maquinas o las opciones cambiaron desde el cribado");
  }
  run.network = options.network_path;
  run.verdict = v.stable ? "ESTABLE" : "PIERDE SINCRONISMO";
  run.relative = study.relative();
  run.threshold = study.threshold();
  run.step = study.times().step;
  run.save_every = save_every;
  run.machine_names = plan.machine_names;
  for (const MachineConstants& k : plan.constants) {
    // Moves H from the machine's own rating to the system base: H = 5 on 200 MVA with a 100 MVA
    // base becomes 10.
    run.inertia.push_back(k.h * k.rating_mva / plan.model.base_mva);
  }
  run.events = EventsOfTrial(events, plan);
  run.times = std::move(recorder.times());
  run.angle = std::move(recorder.angle());
  // The speeds are handed over as a function that copies out one machine's curve. The shared
  // pointer lets copies of that function share one set of curves.
  run.speed = [speed = std::make_shared<std::vector<std::vector<double>>>(
                   std::move(recorder.speed()))](std::size_t m, std::vector<double>& out) {
    out = (*speed)[m];
  };
  // Comes after the curves, inertias and trip times have been filled in, since it works on the run
  // itself.
  CentreOfInertia(run);
  const Contingency& shown = outage.shown;
  run.lead_notes.push_back(
      "Contingencia " + std::to_string(plot.rank) + " del cribado: falla trifasica franca en la "
      "barra " + std::string(shown.fault_bus.trimmed()) + " a los " +
      ShowNumber(study.times().fault_time) + " s, despejada " +
      (shown.opened.empty() ? std::string("sin abrir nada") : "abriendo " + OpenedLabel(shown)) +
      ", con la falla de " + ShowNumber(duration.duration) + " s (" +
      (stable ? "la duracion critica: la mas larga estable" : "la primera duracion inestable") +
      "). Corrida en memoria con el paso del cribado; no escribe " +
      NetworkResultsFileOf(screening.summary.case_name) + ".");
  return run;
}

}  // namespace

// Picks up to kNetworkCurveContingencies contingencies, worst first. Those that isolate or have no
// result are passed over without using up a place.
std::vector<NetworkCurvePlot> MostCriticalNetworkCurves(const NetworkScreening& screening) {
  const std::vector<ScreenOutcome>& outcomes = screening.summary.outcomes;
  const std::vector<std::size_t> order = RankOutcomes(outcomes);
  std::vector<NetworkCurvePlot> plots;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    if (plots.size() == kNetworkCurveContingencies) break;
    const ScreenOutcome& o = outcomes[order[rank]];
    if (o.contingency.isolates || !o.result) continue;
    NetworkCurvePlot plot;
    // The rank counts the skipped ones too, so it agrees with the screening's order: if the first
    // isolates, the first plot has rank 2.
    plot.rank = rank + 1;
    plot.index = order[rank];
    if (o.result->stable) plot.critical = o.result->stable->duration;
    if (o.result->unstable) {
      plot.unstable = o.result->unstable->duration;
      // When the state stopped being finite there is no separation to compare; leaving it empty
      // makes RunOne check the verdict alone.
      if (!o.result->unstable->non_finite) {
        plot.unstable_separation = o.result->unstable->largest_separation;
      }
    }
    plots.push_back(plot);
  }
  return plots;
}

std::vector<std::pair<std::string, std::string>> NetworkCurvePages(
    const NetworkScreening& screening, const PlannedNetworkStudy& plan,
    const NetworkRunOptions& options, const NetworkCurvePlot& plot) {
  // Local to the call, so contingencies worked on in different threads do not share a stepper.
  SparseStepper stepper(screening.study->network());
  // Both runs first: a screening they do not reproduce gets no page.
  std::vector<std::pair<std::string, NetworkPageRun>> runs;
  const std::string stem = ContingencyPlotStem(screening.summary.case_name, plot.rank);
  // The last argument is the verdict expected: stable here, unstable below. A duration the
  // screening did not find is left out, so there may be two pages, one or none.
  if (plot.critical) {
    runs.emplace_back(stem + "_critica",
                      RunOne(screening, plan, options, plot, stepper, *plot.critical, true));
  }
  if (plot.unstable) {
    runs.emplace_back(stem + "_inestable",
                      RunOne(screening, plan, options, plot, stepper, *plot.unstable, false));
  }
  std::vector<std::pair<std::string, std::string>> pages;
  for (auto& [name, run] : runs) {
    // The run is moved into the renderer to avoid copying its curves; only the name is used
    // afterwards.
    pages.emplace_back(name + ".html", RenderNetworkPage(name, std::move(run)));
  }
  return pages;
}

std::vector<std::string> WriteNetworkCurves(const NetworkScreening& screening,
                                            const PlannedNetworkStudy& plan,
                                            const NetworkRunOptions& options,
                                            const std::vector<NetworkCurvePlot>& plots, int jobs,
                                            std::span<const FileIdentity> read,
                                            const std::function<bool()>& stop_requested) {
  // One slot per contingency, sized beforehand: a task touches only slot i, so the threads need no
  // lock.
  std::vector<std::vector<std::string>> written(plots.size());
  std::vector<std::exception_ptr> failed(plots.size());
  RunOnThreadPool(plots.size(), jobs, [&](std::size_t i) {
    // The stop is tested before a contingency begins; one already started writes its pages.
    if (stop_requested && stop_requested()) return false;
    try {
      for (const auto& [file, text] : NetworkCurvePages(screening, plan, options, plots[i])) {
        ReplaceWholeFile(file, text, read);
        written[i].push_back(file);
      }
    } catch (...) {
      // An exception must not escape into a worker thread, so it is kept and thrown again by the
      // caller. The task still returns true, so one failure does not ask the others to stop.
      failed[i] = std::current_exception();
    }
    return true;
  });
  // The first failure in the order of plots is the one reported, whichever happened first. Pages
  // already written stay on disk.
  for (const std::exception_ptr& f : failed) {
    if (f) std::rethrow_exception(f);
  }
  std::vector<std::string> files;
  // Gathered by slot, so the list follows the order of plots and not the order in which threads
  // finished.
  for (std::vector<std::string>& w : written) {
    for (std::string& f : w) files.push_back(std::move(f));
  }
  return files;
}

NetworkCurvePlot NetworkCurveOfScreening(const NetworkScreening& screening,
                                         const std::string& csv_text,
                                         const std::string& file_name, std::size_t rank) {
  const ScreeningRow row = ReadScreeningRow(csv_text, file_name, rank);
  NetworkCurvePlot plot;
  plot.rank = rank;
  bool found = false;
  // The table's row is matched by fault bus and opened branches, not by its rank, because the list
  // planned here is not in rank order. The search stops at the first match.
  for (std::size_t i = 0; i < screening.list.size() && !found; ++i) {
    const Contingency& c = screening.list[i].shown;
    // A contingency that opens nothing is compared as an empty string, the form the row has in
    // that case.
    if (c.fault_bus.trimmed() == row.fault_bus &&
        (c.opened.empty() ? std::string() : OpenedLabel(c)) == row.opened) {
      plot.index = i;
      found = true;
    }
  }
  if (!found) {
    throw UsageError("la contingencia " + std::to_string(rank) + " de " + file_name +
                     " (falla en " + row.fault_bus +
                     (row.opened.empty() ? std::string(", sin abrir nada")
                                         : ", abriendo " + row.opened) +
                     ") no es una de las del cribado: la red o las opciones cambiaron desde el "
                     "cribado");
  }
  const DurationRange& range = screening.study->range();
  // Finds the planned trial a duration from the table belongs to, since RunOne needs its number of
  // steps and not just the seconds. The 1e-9 s margin allows for a value that has passed through
  // decimal text; a duration the plan does not hold is refused.
  auto trial = [&](double duration) {
    for (const TrialDuration& d : range.durations) {
      if (std::fabs(d.duration - duration) <= 1e-9) return d;
    }
    throw UsageError("la contingencia " + std::to_string(rank) + " no puede durar " +
                     ShowNumber(duration) + " s con los tiempos del cribado: " + file_name +
                     " no es de este cribado");
  };
  if (row.critical) plot.critical = trial(*row.critical);
  if (row.unstable) plot.unstable = trial(*row.unstable);
  // May be empty, and then RunOne compares only the verdict.
  plot.unstable_separation = row.unstable_separation;
  return plot;
}

std::vector<std::string> PlotNetworkContingency(const std::string& name, std::size_t rank) {
  const std::string record_name = ScreeningCommandFileOf(name);
  const std::string csv_name = name + "_screen.csv";
  // Both files are looked for before any work, so a missing one is named at once.
  for (const std::string& needed : {record_name, csv_name}) {
    if (!std::filesystem::exists(needed)) {
      throw UsageError("falta " + needed + ": criba la red primero (kirvo screen RED.m)");
    }
  }
  std::vector<FileIdentity> read;
  const ScreeningCommand record = ReadScreeningCommand(
      ReadWholeFile(record_name, kMaxContingencyListBytes, nullptr, {}, kMaxContingencyListLine),
      record_name);
  read.push_back(IdentityOfFile(record_name, "the screening's command"));
  // Checked before the recorded command is planned again, which is the costly part.
  CheckScreenedFiles(record, record_name);
  for (const ScreenedFile& f : record.files) {
    read.push_back(IdentityOfFile(f.path, "a file of the screening"));
  }
  // The recorded words are only those after "kirvo screen"; these two fill argv[0] and argv[1],
  // the places the command reader expects.
  std::vector<std::string> words = {"kirvo", "screen"};
  words.insert(words.end(), record.words.begin(), record.words.end());
  // The pointers lead into the strings of words, so words must not change or go out of scope while
  // argv is in use.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  NetworkScreenCommand command;
  ReadNetworkScreenCommand(static_cast<int>(argv.size()), argv.data(), command);
  if (command.options.help) throw UsageError(record_name + " no es el registro de un cribado");
  const PlannedNetworkStudy plan = PlanNetworkStudy(command.options);
  NetworkScreening screening = PlanNetworkScreening(command.options, plan, command.request);
  // The page names and notes are formed from this member, so it is set to the name asked for
  // before any page is made.
  screening.summary.case_name = name;
  const std::string csv = ReadWholeFile(csv_name, kMaxContingencyListBytes, nullptr, {},
                                        kMaxContingencyListLine);
  read.push_back(IdentityOfFile(csv_name, "the screening table"));
  const NetworkCurvePlot plot = NetworkCurveOfScreening(screening, csv, csv_name, rank);
  std::vector<std::string> written;
  // Both pages exist in memory before the first is written, so a run that does not match the table
  // leaves the files as they were.
  for (const auto& [file, text] : NetworkCurvePages(screening, plan, command.options, plot)) {
    ReplaceWholeFile(file, text, read);
    written.push_back(file);
  }
  return written;
}

}  // namespace kirvo
