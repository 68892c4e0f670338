/*
 * Renders one clearing-time search result either as Spanish console text or as a single JSON
 * object. The text is printed piece by piece to a stream, with the answer line ahead of the
 * details and the energy estimate at the end; the JSON is joined by hand into one string, with
 * names and free text passing through JsonString. Both forms use CriticalDuration and
 * EnergyDuration for derived values, so an absent value becomes a sentence in the text and null in
 * the JSON. The functions keep no state between calls and leave the result unchanged.
 */
#include "frontend/clearing_report.h"

#include <cmath>
#include <cstdio>

#include "recordio/printable_text.h"
#include "recordio/step_time.h"
#include "textio/json_text.h"

namespace kirvo {

std::string JsonNumber(double value) {
  std::string out;
  AppendJsonNumber(out, value);
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

const char* VerdictWord(ClearingVerdict verdict) {
  switch (verdict) {
    case ClearingVerdict::kBracketed: return "bracketed";
    case ClearingVerdict::kUnstableAtOnce: return "unstable_at_once";
    case ClearingVerdict::kStableThroughout: return "stable_throughout";
  }
  // Reached only by a value outside the three enumerators; the empty word keeps the pointer valid
  // for the string joins in ClearingJson.
  return "";
}

// This is the lower end of the bracket, not a midpoint: with 0.20 s stable and 0.21 s unstable it
// gives 0.20. The verdict is not consulted, so a search that is stable throughout also yields a
// value, its longest stable trial, which is then a lower bound and not a critical duration.
std::optional<double> CriticalDuration(const ClearingSearchResult& r) {
  if (!r.stable) return std::nullopt;
  return r.stable->duration.duration;
}

namespace {

void PrintTrial(std::FILE* out, const char* label, const ClearingTrial& t) {
  // Once a machine's state stops being finite, the line names that machine and the time instead of
  // a separation, and returns before the separation is printed.
  if (t.non_finite) {
    std::fprintf(out, "   %-10s falla simulada de %s s (%d pasos; despeje escrito en %s s), "
                 "el estado de la maquina %s deja de ser finito en t = %.3f s\n",
                 label, ShowNumber(t.duration.duration).c_str(), t.duration.steps,
                 ShowNumber(t.duration.clearing_time).c_str(),
                 PrintableText(t.non_finite_machine).c_str(), t.non_finite_time);
    return;
  }
  std::fprintf(out, "   %-10s falla simulada de %s s (%d pasos; despeje escrito en %s s), "
               "separacion maxima %.3f grados entre %s y %s en t = %.3f s\n",
               label, ShowNumber(t.duration.duration).c_str(), t.duration.steps,
               ShowNumber(t.duration.clearing_time).c_str(), t.largest_separation,
               PrintableText(t.leading_machine).c_str(), PrintableText(t.lagging_machine).c_str(),
               t.time_of_largest);
}

// The null is bare, without quotes. JsonNumber gives null for a non-finite value too, so a reader
// cannot tell the two cases apart from this key alone.
std::string Optional(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : "null";
}

// A trial has the same keys whether or not its state stayed finite; non_finite is what tells the
// two apart. Numbers and booleans go in bare, the verdict word carries its own quotes, and machine
// names are quoted by JsonString.
std::string TrialJson(const ClearingTrial& t) {
  return "{\"duration_s\":" + JsonNumber(t.duration.duration) +
         ",\"steps\":" + std::to_string(t.duration.steps) +
         ",\"clearing_time_s\":" + JsonNumber(t.duration.clearing_time) +
         ",\"verdict\":" + (t.stable ? "\"stable\"" : "\"unstable\"") +
         ",\"largest_separation_deg\":" + JsonNumber(t.largest_separation) +
         ",\"time_of_largest_s\":" + JsonNumber(t.time_of_largest) +
         ",\"leading\":" + JsonString(t.leading_machine) +
         ",\"lagging\":" + JsonString(t.lagging_machine) +
         ",\"non_finite\":" + (t.non_finite ? "true" : "false") + "}";
}

}  // namespace

// The estimate is an instant on the simulation's clock, so the fault time is taken off to get a
// duration: clearing at 1.25 s with the fault at 1.00 s gives 0.25 s. The difference is not
// clamped at zero.
std::optional<double> EnergyDuration(const ClearingSearchResult& r, const EnergyEstimate& energy) {
  if (!energy.clearing_time) return std::nullopt;
  return *energy.clearing_time - r.fault_time;
}

void PrintEnergyText(std::FILE* out, const ClearingSearchResult& r, const EnergyEstimate& energy) {
  // This early return is also what allows the dereferences below: EnergyDuration is empty under
  // exactly this condition.
  if (!energy.clearing_time) {
    std::fprintf(out, "   estimacion por energia: no hay; %s\n", energy.missing.c_str());
    return;
  }
  std::fprintf(out, "   estimacion por energia (superficie limite de energia potencial): despeje en "
               "%.4f s (duracion de la falla %.4f s)\n",
               *energy.clearing_time, *EnergyDuration(r, energy));
  // Having a critical duration is not enough, because a search stable throughout has one as well;
  // comparing with it would measure the distance to the end of the range. A positive difference
  // means the estimate is later than the simulation: 1.25 s against 1.00 + 0.20 s prints +0.0500.
  if (const std::optional<double> critical = CriticalDuration(r);
      critical && r.verdict == ClearingVerdict::kBracketed) {
    std::fprintf(out, "   diferencia con la simulacion: %+.4f s (estimacion menos tiempo critico "
                 "de despeje %s s)\n",
                 *energy.clearing_time - (r.fault_time + *critical),
                 ShowNumber(r.fault_time + *critical).c_str());
  } else {
    std::fprintf(out, "   la simulacion no da un tiempo critico con que compararla\n");
  }
}

void PrintClearingAnswer(std::FILE* out, const ClearingSearchResult& r) {
  // Clearing instants are the fault time plus the simulated duration.
  const auto instant = [&](const ClearingTrial& t) {
    // Returns a string by value; the temporary lives until the fprintf call that uses its c_str()
    // ends, so the pointer must not be kept beyond that statement.
    return ShowNumber(r.fault_time + t.duration.duration);
  };
  // The trials are dereferenced without a test, so the verdict and the result must agree:
  // bracketed needs both stable and unstable, unstable at once needs unstable, and stable
  // throughout needs stable.
  switch (r.verdict) {
    case ClearingVerdict::kBracketed:
      std::fprintf(out, " tiempo critico de despeje: entre %s s (estable) y %s s (inestable); "
                   "duracion critica de la falla entre %s s y %s s\n",
                   instant(*r.stable).c_str(), instant(*r.unstable).c_str(),
                   ShowNumber(r.stable->duration.duration).c_str(),
                   ShowNumber(r.unstable->duration.duration).c_str());
      break;
    case ClearingVerdict::kUnstableAtOnce:
      // Zero steps means the fault was cleared immediately and synchronism was still lost, so no
      // critical time exists. With one step or more, the shortest fault tried already fails, and
      // the answer is just an upper bound.
      if (r.unstable->duration.steps == 0) {
        std::fprintf(out, " tiempo critico de despeje: ninguno; el sistema pierde el sincronismo "
                     "aun con el despeje inmediato de la falla (en %s s)\n",
                     instant(*r.unstable).c_str());
      } else {
        std::fprintf(out, " tiempo critico de despeje: antes de %s s; el sistema pierde el "
                     "sincronismo aun con la falla mas corta del rango (%s s)\n",
                     instant(*r.unstable).c_str(),
                     ShowNumber(r.unstable->duration.duration).c_str());
      }
      break;
    case ClearingVerdict::kStableThroughout:
      std::fprintf(out, " tiempo critico de despeje: despues de %s s; el sistema es estable con "
                   "toda duracion de la falla del rango (hasta %s s)\n",
                   instant(*r.stable).c_str(), ShowNumber(r.stable->duration.duration).c_str());
      break;
  }
}

void PrintClearingText(std::FILE* out, const ClearingSearchResult& r,
                       const EnergyEstimate* energy) {
  PrintClearingAnswer(out, r);
  std::fprintf(out, "   falla trifasica en la barra %s desde %s s\n",
               PrintableText(r.fault_bus).c_str(), ShowNumber(r.fault_time).c_str());
  // The remark after the tolerance appears when it is finer than the step, for instance 0.001 s
  // with a step of 0.01 s: faults last whole steps, so the search cannot separate durations that
  // closely.
  std::fprintf(out, "   criterio: separacion angular maxima menor que %s grados; tolerancia %s s%s; "
               "resolucion %s s; %zu corridas de prueba%s\n",
               ShowNumber(r.threshold_degrees, 1).c_str(), ShowNumber(r.tolerance).c_str(),
               r.tolerance < r.step ? " (menor que el paso)" : "", ShowNumber(r.resolution).c_str(),
               r.trials.size(), r.scanned ? " (todas las duraciones del rango)" : "");
  std::fprintf(out, "   la falla dura pasos enteros de %s s (cada periodo toma trunc(duracion/paso) + 1 pasos)\n",
               ShowNumber(r.step).c_str());
  std::fprintf(out, "   duraciones posibles: de %s s a %s s\n", ShowNumber(r.range_low).c_str(),
               ShowNumber(r.range_high).c_str());
  if (r.narrowed) std::fprintf(out, "   rango reducido: %s\n", r.narrowing.c_str());
  // The trials that bound the answer.
  if (r.stable) PrintTrial(out, "estable:", *r.stable);
  if (r.unstable) PrintTrial(out, "inestable:", *r.unstable);
  // monotone has three states. This tests whether the check was made, not its outcome; the outcome
  // is the dereferenced value further down.
  if (!r.monotone) {
    std::fprintf(out, "   monotonia: no verificada (--scan prueba todas las duraciones)\n");
  } else {
    std::string intervals;
    for (const StableInterval& i : r.stable_intervals) {
      intervals += (intervals.empty() ? "" : ", ") + std::string("[") + ShowNumber(i.first) +
                   ", " + ShowNumber(i.last) + "]";
    }
    if (intervals.empty()) intervals = "ninguno";
    std::fprintf(out, "   %s; intervalos estables de la duracion (s): %s\n",
                 *r.monotone ? "estabilidad monotona en la duracion"
                             : "ATENCION: la estabilidad NO es monotona en la duracion",
                 intervals.c_str());
  }
  if (energy != nullptr) PrintEnergyText(out, r, *energy);
}

// A null opened or energy pointer leaves its keys out altogether, which differs from a key whose
// value is null. An opened list that is present but empty is written as [].
std::string ClearingJson(const ClearingSearchResult& r, const std::vector<std::string>* opened,
                         const EnergyEstimate* energy) {
  const std::optional<double> critical = CriticalDuration(r);
  std::string json = "{\"fault_bus\":" + JsonString(r.fault_bus);
  if (opened != nullptr) {
    json += ",\"opened\":[";
    for (std::size_t i = 0; i < opened->size(); ++i) {
      json += (i > 0 ? "," : "") + JsonString((*opened)[i]);
    }
    json += "]";
  }
  json += ",\"fault_time_s\":" + JsonNumber(r.fault_time);
  json += ",\"critical_duration_s\":" + Optional(critical);
  json += ",\"critical_clearing_time_s\":" +
          (critical ? JsonNumber(StepTime(r.fault_time, *critical, 1)) : std::string("null"));
  // The explicit optional is needed because a double and nullopt have no common type for the
  // conditional operator.
  json += ",\"stable_duration_s\":" +
          Optional(r.stable ? std::optional<double>(r.stable->duration.duration) : std::nullopt);
  json += ",\"unstable_duration_s\":" +
          Optional(r.unstable ? std::optional<double>(r.unstable->duration.duration)
                              : std::nullopt);
  json += ",\"step_s\":" + JsonNumber(r.step);
  json += ",\"tolerance_s\":" + JsonNumber(r.tolerance);
  json += ",\"resolution_s\":" + JsonNumber(r.resolution);
  json += ",\"threshold_deg\":" + JsonNumber(r.threshold_degrees);
  json += std::string(",\"verdict\":\"") + VerdictWord(r.verdict) + "\"";
  json += ",\"monotone\":" + std::string(!r.monotone ? "null" : (*r.monotone ? "true" : "false"));
  json += std::string(",\"scanned\":") + (r.scanned ? "true" : "false");
  json += ",\"range_s\":{\"low\":" + JsonNumber(r.range_low) + ",\"high\":" +
          JsonNumber(r.range_high) + "}";
  json += std::string(",\"narrowed\":") + (r.narrowed ? "true" : "false");
  json += ",\"narrowing\":" + (r.narrowed ? JsonString(r.narrowing) : std::string("null"));
  json += ",\"stable_intervals_s\":";
  // Null says monotony was not checked, while [] says it was checked and no stable interval was
  // found. Two intervals come out as nested pairs, such as [[0,0.2],[0.25,0.3]].
  if (!r.monotone) {
    json += "null";
  } else {
    json += "[";
    for (std::size_t i = 0; i < r.stable_intervals.size(); ++i) {
      json += (i > 0 ? "," : "") + std::string("[") + JsonNumber(r.stable_intervals[i].first) +
              "," + JsonNumber(r.stable_intervals[i].last) + "]";
    }
    json += "]";
  }
  if (energy != nullptr) {
    json += ",\"energy_estimate_s\":" +
            (energy->clearing_time ? JsonNumber(*energy->clearing_time) : std::string("null"));
    json += ",\"energy_duration_s\":" + Optional(EnergyDuration(r, *energy));
    // The note is the mirror of the estimate: exactly one of energy_estimate_s and energy_note is
    // filled by a present or missing clearing time.
    json += ",\"energy_note\":" +
            (energy->clearing_time ? std::string("null") : JsonString(energy->missing));
  }
  json += ",\"trials\":[";
  for (std::size_t i = 0; i < r.trials.size(); ++i) {
    json += (i > 0 ? "," : "") + TrialJson(r.trials[i]);
  }
  return json + "]}";
}

}  // namespace kirvo
