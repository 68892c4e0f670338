/*
 * Turns a sparse network run into a verdict on synchronism and reports it as Spanish text or as a
 * JSON object with English keys. NetworkJudge is fed samples in time order, either as a sink while
 * the run goes or by JudgeNetworkRun from stored arrays; the first sample fixes the reference
 * angles and the later ones update one shared RunVerdict. That verdict, the plan and the run reach
 * the two summary functions through a NetworkReport, which they only read. Each helper writes one
 * section, so the order of the calls is the order of the output.
 */
#include "frontend/network_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "frontend/clearing_report.h"
#include "recordio/printable_text.h"
#include "study/network_clearing.h"
#include "textio/json_text.h"

namespace kirvo {
namespace {

// Three decimals: 0.1 gives "0.100". snprintf stops at 63 characters, so an enormous value is cut
// short and cannot overrun the buffer.
std::string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Suits mismatches, which span many orders of magnitude: 0.000123 gives "1.23e-04", where three
// fixed decimals would show 0.000.
std::string Scientific(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2e", value);
  return text;
}

// Four significant digits without trailing zeros: 12.3456 gives "12.35" and 0.5 gives "0.5".
std::string General(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

bool Relative(const NetworkReport& r) {
  return r.options.criterion == VerdictCriterion::kRelative;
}

std::string Network(const NetworkReport& r) {
  const PlannedNetworkStudy& p = r.plan;
  std::string out = "kirvo run: " + PrintableText(r.options.network_path) +
                    (p.format == NetworkFormat::kPsse ? " (PSS/E)\n" : " (MATPOWER)\n");
  out += "  red: " + std::to_string(p.part.node_count()) + " barras, " +
         std::to_string(p.part.branches.size()) + " ramas, " +
         std::to_string(p.part.generators.size()) + " maquinas en servicio\n";
  // Unsigned subtraction: it relies on the studied part holding no more buses than the whole
  // model, or the count would wrap. A model of 30 buses with 28 in the part gives 2; equal counts
  // give 0 and the line is left out.
  const std::size_t left = p.model.buses.size() - p.part.node_bus.size();
  if (left > 0) {
    out += "  " + std::to_string(left) +
           " barras del caso quedan fuera (aisladas, o en partes sin generacion ni carga)\n";
  }
  return out;
}

std::string LoadFlow(const LoadFlowSolution& f) {
  std::string out = "  flujo de carga: desde ";
  out += f.start == VoltageStart::kStoredPoint ? "el punto de operacion guardado en el caso"
                                               : "las consignas de tension de los generadores";
  out += " (desbalance inicial " + Scientific(f.stored_mismatch) + " pu); iteraciones de Newton " +
         std::to_string(f.iterations) + ", desbalance final " + Scientific(f.mismatch) + " pu\n";
  out += "  las tensiones se apartan de las guardadas a lo sumo " + General(f.largest_vm_change) +
         " pu (barra " + std::to_string(f.vm_change_bus) + ") y " + General(f.largest_va_change) +
         " grados (barra " + std::to_string(f.va_change_bus) + ")\n";
  return out;
}

std::string Machines(const NetworkReport& r) {
  const PlannedNetworkStudy& p = r.plan;
  // These figures are literal text, not read from the plan, so a change to the typical data must
  // be repeated here.
  const std::string typical = "datos tipicos (H 5 s, Xd' 0.25 pu, D 0 sobre la potencia nominal "
                              "de cada maquina)";
  switch (p.source) {
    case MachineSource::kTable:
      return "  maquinas: tabla " + PrintableText(r.options.machines) + "\n";
    case MachineSource::kTypical:
      return "  maquinas: " + typical + "\n";
    // Leaves the switch for the longer line below: a run with a DYR file may mix recorded machines
    // with typical ones, and then the count of the latter is added.
    case MachineSource::kDyr:
      break;
  }
  std::string out = "  maquinas: " + PrintableText(r.options.dyr_path);
  if (p.typical_machines > 0) {
    out += "; " + std::to_string(p.typical_machines) + " sin registro de maquina, con " + typical;
  }
  return out + "\n";
}

std::string Events(const NetworkReport& r) {
  const PlannedNetworkStudy& p = r.plan;
  char head[160];
  // %g drops trailing zeros, so the line reads "frecuencia 60 Hz, paso 0.005 s" for 60 and 0.005,
  // while the end time keeps three decimals like the event times below it.
  std::snprintf(head, sizeof head, "  frecuencia %g Hz, paso %g s, fin %.3f s\n",
                p.study.frequency, p.study.step, p.study.end);
  std::string out = head;
  out += p.events.empty() ? "  eventos: ninguno\n" : "  eventos:\n";
  for (const PlannedEvent& e : p.events) {
    out += "    t = " + Fixed3(e.event.time) + " s: " + e.description + "\n";
  }
  for (const std::string& note : p.notes) out += "  " + PrintableText(note) + "\n";
  return out;
}

// Writes two lines that answer different questions: RESUMEN gives the largest figure or the failed
// state, VEREDICTO the reason for the decision. The texts used by more than one branch are built
// first.
std::string Verdict(const NetworkReport& r) {
  const RunVerdict& v = r.verdict;
  const std::vector<std::string>& names = r.plan.machine_names;
  const std::string figure = Relative(r) ? "el cambio de la separacion angular desde la prefalla"
                                         : "la separacion angular";
  std::string out = " RESUMEN: " + std::to_string(r.steps) + " pasos de integracion, " +
                    std::to_string(r.run.refactors) + " refactorizaciones de la red";
  // Built whether or not it is used, so the name is looked up only when non_finite is set;
  // otherwise the machine index has no meaning and an empty string takes its place.
  const std::string non_finite = "el estado de la maquina " +
                                 (v.non_finite ? names[v.non_finite_machine] : std::string()) +
                                 " deja de ser finito en t = " + Fixed3(v.non_finite_time) + " s";
  // A state that is no longer finite takes the place of the maximum, even if earlier samples were
  // judged. With neither flag set, as after a run of a single sample, the line ends at the
  // refactorizations.
  if (v.non_finite) {
    out += "; " + non_finite;
  } else if (v.judged) {
    out += std::string("; ") + (Relative(r) ? "cambio maximo de la separacion angular "
                                            : "separacion angular maxima ") +
           Fixed3(v.largest) + " grados entre " + names[v.largest_ahead] + " y " +
           names[v.largest_behind] + " en t = " + Fixed3(v.time_of_largest) + " s";
  }
  const std::string threshold = ShowNumber(v.threshold, 1);
  out += "\n VEREDICTO: ";
  // Order matters when a run both reached the threshold and later stopped being finite: reached is
  // tested first, so this line names the crossing while RESUMEN names the failed state. The last
  // branch counts on an unstable run that never reached the threshold having non_finite set.
  if (v.stable) {
    out += "ESTABLE (" + figure + " queda por debajo de " + threshold + " grados)\n";
  } else if (v.reached) {
    out += "PIERDE SINCRONISMO (" + figure + " llega a " + threshold + " grados en t = " +
           Fixed3(v.time_reached) + " s entre " + names[v.reached_ahead] + " y " +
           names[v.reached_behind] + ")\n";
  } else {
    out += "PIERDE SINCRONISMO (" + non_finite + ")\n";
  }
  return out;
}

// Writes the comma before the key, so it can't be used for the first member of an object. The key
// is copied without escaping and must be a plain literal.
void AppendKey(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

// Opens with a comma and closes its own object, so it has to follow an earlier member. Real values
// go through AppendJsonNumber; the integer counts and bus numbers are written directly.
void AppendLoadFlowJson(std::string& out, const LoadFlowSolution& f) {
  out += ",\"load_flow\":{\"start\":";
  out += f.start == VoltageStart::kStoredPoint ? "\"stored_point\"" : "\"setpoints\"";
  AppendKey(out, "stored_mismatch_pu");
  AppendJsonNumber(out, f.stored_mismatch);
  out += ",\"iterations\":" + std::to_string(f.iterations);
  AppendKey(out, "mismatch_pu");
  AppendJsonNumber(out, f.mismatch);
  AppendKey(out, "largest_vm_change_pu");
  AppendJsonNumber(out, f.largest_vm_change);
  out += ",\"vm_change_bus\":" + std::to_string(f.vm_change_bus);
  AppendKey(out, "largest_va_change_deg");
  AppendJsonNumber(out, f.largest_va_change);
  out += ",\"va_change_bus\":" + std::to_string(f.va_change_bus) + "}";
}

void AppendMachineDataJson(std::string& out, const NetworkReport& r) {
  const MachineSource s = r.plan.source;
  out += ",\"machine_data\":{\"source\":";
  out += s == MachineSource::kTable ? "\"table\"" : s == MachineSource::kDyr ? "\"dyr\"" : "\"typical\"";
  out += ",\"file\":";
  // Typical data come from no file, hence null. The other two sources keep their paths in
  // different options, and the choice here must match the source written just above.
  if (s == MachineSource::kTypical) {
    out += "null";
  } else {
    AppendJsonString(out, s == MachineSource::kDyr ? r.options.dyr_path : r.options.machines);
  }
  out += ",\"typical_machines\":" + std::to_string(r.plan.typical_machines) + "}";
}

void AppendEventsJson(std::string& out, const NetworkReport& r) {
  out += ",\"events\":[";
  for (std::size_t k = 0; k < r.plan.events.size(); ++k) {
    const PlannedEvent& e = r.plan.events[k];
    out += k == 0 ? "{\"time_s\":" : ",{\"time_s\":";
    AppendJsonNumber(out, e.event.time);
    out += ",\"kind\":";
    AppendJsonString(out, e.kind);
    // The kind decides which members follow. A fault carries its bus and impedance, its clearing
    // only the bus, a generator trip the machine; whatever kind is left falls to the last branch
    // and is written as a branch event with its two ends and circuit, so a new kind needs a test
    // of its own here.
    if (e.kind == "fault") {
      out += ",\"bus\":" + std::to_string(e.bus);
      AppendKey(out, "r_pu");
      AppendJsonNumber(out, e.event.r);
      AppendKey(out, "x_pu");
      AppendJsonNumber(out, e.event.x);
    } else if (e.kind == "clear_fault") {
      out += ",\"bus\":" + std::to_string(e.bus);
    } else if (e.kind == "trip_generator") {
      out += ",\"machine\":";
      AppendJsonString(out, e.machine);
    } else {
      out += ",\"from\":" + std::to_string(e.from) + ",\"to\":" + std::to_string(e.to) +
             ",\"circuit\":" + std::to_string(e.circuit) + ",\"circuit_id\":";
      AppendJsonString(out, e.circuit_id);
    }
    out += '}';
  }
  out += ']';
}

void AppendVerdictJson(std::string& out, const NetworkReport& r) {
  const RunVerdict& v = r.verdict;
  const std::vector<std::string>& names = r.plan.machine_names;
  out += Relative(r) ? ",\"criterion\":\"relative\"" : ",\"criterion\":\"absolute\"";
  AppendKey(out, "threshold_deg");
  AppendJsonNumber(out, v.threshold);
  out += v.stable ? ",\"verdict\":\"ESTABLE\",\"stable\":true"
                  : ",\"verdict\":\"PIERDE SINCRONISMO\",\"stable\":false";
  // The names of the batch run's summary (frontend/batch_summary.h).
  AppendKey(out, "largest_separation_deg");
  // Same rule as the text's RESUMEN: once a state is not finite the maximum is withheld, even if
  // samples before it were judged. The else branch writes all three members as null, so a reader
  // finds the same keys in either case.
  if (v.judged && !v.non_finite) {
    AppendJsonNumber(out, v.largest);
    AppendKey(out, "largest_separation_between");
    AppendJsonPair(out, names[v.largest_ahead], names[v.largest_behind]);
    AppendKey(out, "largest_separation_time_s");
    AppendJsonNumber(out, v.time_of_largest);
  } else {
    out += "null,\"largest_separation_between\":null,\"largest_separation_time_s\":null";
  }
  AppendKey(out, "threshold_reached");
  // Independent of non_finite_state below: a run can cross the threshold first and fail later, and
  // then both members are objects.
  if (v.reached) {
    out += "{\"time_s\":";
    AppendJsonNumber(out, v.time_reached);
    out += ",\"between\":";
    AppendJsonPair(out, names[v.reached_ahead], names[v.reached_behind]);
    out += '}';
  } else {
    out += "null";
  }
  AppendKey(out, "non_finite_state");
  if (v.non_finite) {
    out += "{\"machine\":";
    AppendJsonString(out, names[v.non_finite_machine]);
    out += ",\"time_s\":";
    AppendJsonNumber(out, v.non_finite_time);
    out += '}';
  } else {
    out += "null";
  }
}

}  // namespace

// Members are initialised in the order the class declares them, and trip_time_ comes first. The
// three work vectors therefore take their size from the filled member; the parameter has been
// moved from by then. That size is the number of machines for the judge's whole life.
NetworkJudge::NetworkJudge(std::vector<double> trip_time, VerdictCriterion criterion,
                           double threshold, SparseSampleSink* next)
    : trip_time_(std::move(trip_time)),
      relative_(criterion == VerdictCriterion::kRelative),
      next_(next),
      start_(trip_time_.size()),
      degrees_(trip_time_.size()),
      x_(trip_time_.size()) {
  verdict_.threshold = threshold;
}

// Converts radians to degrees (pi/2 becomes 90) into a buffer kept between samples, so no
// allocation is made per step. The verdict never affects the answer: without a next sink it is
// true, even after synchronism is lost.
bool NetworkJudge::Sample(const SparseSample& sample) {
  for (std::size_t m = 0; m < degrees_.size(); ++m) {
    degrees_[m] = sample.delta[m] * (180.0 / std::numbers::pi);
  }
  Judge(sample.time, degrees_, sample.omega);
  steps_ = sample.steps;
  return next_ == nullptr || next_->Sample(sample);
}

// Passes on the wish of the next sink, which receives the same sample object and would otherwise
// not get the voltages it asked for.
bool NetworkJudge::WantsBusVoltages() const {
  return next_ != nullptr && next_->WantsBusVoltages();
}

// Each sample after the first, until a state stops being finite: the
// machines still in the network, the two furthest apart.
void NetworkJudge::Judge(double time, std::span<const double> angle,
                         std::span<const double> speed) {
  RunVerdict& v = verdict_;
  const std::size_t machines = start_.size();
  // The first sample is stored and not judged, under either criterion. Feeding a second run to the
  // same judge would measure it from the first run's start, so each run needs its own.
  if (samples_++ == 0) {
    std::copy(angle.begin(), angle.end(), start_.begin());
    return;
  }
  // Freezes the verdict at the first non-finite state; later samples are still counted and, in
  // Sample, still passed on.
  if (v.non_finite) return;
  // Example: two machines start at 10 and -30 degrees and stand now at 50 and -50. Relative gives
  // 40 and -20, a separation of 60; absolute keeps the angles and gives 100.
  for (std::size_t m = 0; m < machines; ++m) x_[m] = angle[m] - (relative_ ? start_[m] : 0.0);
  JudgeNetworkSample(v, x_, speed, trip_time_, time);
}

// Replays a stored run through the same judge, so live and stored runs follow one rule. The stored
// angles must already be in degrees, since Judge does not convert, and trip_time needs one entry
// per machine of the run.
RunVerdict JudgeNetworkRun(const SparseRunResult& run, const std::vector<double>& trip_time,
                           VerdictCriterion criterion, double threshold) {
  NetworkJudge judge(trip_time, criterion, threshold);
  const std::size_t machines = run.angle.size();
  std::vector<double> angle(machines), speed(machines);
  for (std::size_t i = 0; i < run.time.size(); ++i) {
    // Storage is by machine and then by sample, while Judge wants all machines at one instant, so
    // column i is gathered first.
    for (std::size_t m = 0; m < machines; ++m) {
      angle[m] = run.angle[m][i];
      speed[m] = run.speed[m][i];
    }
    judge.Judge(run.time[i], angle, speed);
  }
  return judge.verdict();
}

std::string NetworkSummaryText(const NetworkReport& r) {
  return Network(r) + LoadFlow(r.run.flow) + Machines(r) + Events(r) + Verdict(r);
}

// Built by hand in a fixed order: the first member has no comma before it, and the helpers called
// later each begin with one, so a section can be moved as a whole but not put first.
std::string NetworkSummaryJson(const NetworkReport& r) {
  const PlannedNetworkStudy& p = r.plan;
  std::string out = "{\"schema_version\":1,\"network\":";
  AppendJsonString(out, r.options.network_path);
  out += p.format == NetworkFormat::kPsse ? ",\"format\":\"psse\"" : ",\"format\":\"matpower\"";
  // Two bus counts: "buses" is the part that was simulated and "case_buses" the whole case. With
  // 30 buses and 2 left out they are 28 and 30.
  out += ",\"buses\":" + std::to_string(p.part.node_count()) +
         ",\"branches\":" + std::to_string(p.part.branches.size()) +
         ",\"case_buses\":" + std::to_string(p.model.buses.size()) + ",\"machines\":[";
  for (std::size_t k = 0; k < p.machine_names.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonString(out, p.machine_names[k]);
  }
  out += ']';
  AppendKey(out, "frequency_hz");
  AppendJsonNumber(out, p.study.frequency);
  AppendKey(out, "step_s");
  AppendJsonNumber(out, p.study.step);
  AppendKey(out, "end_s");
  AppendJsonNumber(out, p.study.end);
  AppendLoadFlowJson(out, r.run.flow);
  AppendMachineDataJson(out, r);
  AppendEventsJson(out, r);
  out += ",\"notes\":[";
  for (std::size_t k = 0; k < p.notes.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonString(out, p.notes[k]);
  }
  out += "],\"steps\":" + std::to_string(r.steps) +
         ",\"refactors\":" + std::to_string(r.run.refactors);
  AppendVerdictJson(out, r);
  return out + "}\n";
}

}  // namespace kirvo
