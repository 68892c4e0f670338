/*
 * Turns the text of a reference option into an AngleReference and subtracts that reference from
 * the angle curves. ResolveReference tries "coi", then a machine number, then a name, and touches
 * out only when one of them fits. AnglesRelativeTo leaves a machine reference to RelativeAngles
 * and computes the inertia-weighted mean itself. It repeats none of the checks on events, so it
 * must get the same angles and events that ResolveReference accepted.
 */
#include "plot/reference_angles.h"

#include <charconv>
#include <cmath>

namespace kirvo {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ResolveReference(std::string_view text, const ResultSeries& angles,
                             const CaseEvents* events, AngleReference& out) {
  const std::size_t machines = angles.machine_count();
  if (SameLetters(text, "coi")) {
    if (events == nullptr || events->generators.size() != machines) {
      return "--reference coi necesita las constantes de inercia del archivo de datos";
    }
    double total = 0.0;
    for (const CaseGenerator& g : events->generators) total += g.h;
    // The negated test refuses a NaN sum too; AnglesRelativeTo divides by this sum.
    if (!(total > 0.0)) return "--reference coi: la suma de las constantes de inercia no es positiva";
    out.centre_of_inertia = true;
    return {};
  }
  unsigned long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the whole text: "2a", or a number too large for the type, goes on to
  // the name search.
  if (error == std::errc() && end == text.data() + text.size()) {
    if (number == 0 || number > machines) {
      return "--reference " + std::string(text) + ": la corrida tiene " + std::to_string(machines) +
             (machines == 1 ? " maquina" : " maquinas");
    }
    out.machine = number - 1;
    return {};
  }
  // A name: exactly as written first, then regardless of case.
  for (int pass = 0; pass < 2; ++pass) {
    // The exact pass runs over all machines first, so with "Gen1" and "GEN1" both present, "GEN1"
    // picks the second.
    for (std::size_t m = 0; m < machines; ++m) {
      const std::string& name = angles.machine_names[m];
      if (pass == 0 ? name == text : SameLetters(name, text)) {
        out.machine = m;
        return {};
      }
    }
  }
  std::string listed;
  for (const std::string& name : angles.machine_names) listed += (listed.empty() ? "" : ", ") + name;
  return "--reference '" + std::string(text) + "': no es un numero de maquina, ni 'coi', ni una " +
         "de las maquinas de la corrida (" + listed + ")";
}

ResultSeries AnglesRelativeTo(const ResultSeries& angles, const AngleReference& reference,
                              const CaseEvents* events) {
  if (!reference.centre_of_inertia) return RelativeAngles(angles, reference.machine);
  ResultSeries relative = angles;
  relative.gaps = 0;
  relative.not_finite = 0;
  const std::size_t machines = angles.machine_count();
  double total = 0.0;
  for (std::size_t m = 0; m < machines; ++m) total += events->generators[m].h;
  for (std::size_t i = 0; i < angles.times.size(); ++i) {
    double weighted = 0.0;
    for (std::size_t m = 0; m < machines; ++m) {
      // One NaN angle makes the whole sum NaN, even where that machine's H is 0, so the sample
      // becomes a gap for every machine.
      weighted += events->generators[m].h * angles.values[m][i];
    }
    // With H of 3 and 1 and angles of 10 and 30, the centre is 60 / 4 = 15 and the curves become
    // -5 and 15.
    const double centre = weighted / total;
    for (std::size_t m = 0; m < machines; ++m) {
      relative.values[m][i] = angles.values[m][i] - centre;
      if (std::isnan(relative.values[m][i])) ++relative.gaps;
    }
  }
  return relative;
}

std::string ReferenceName(const ResultSeries& angles, const AngleReference& reference) {
  if (reference.centre_of_inertia) return "el centro de inercia";
  return angles.machine_names[reference.machine];
}

}  // namespace kirvo
