/*
 * Prepares the generators for a swing study. TypicalMachineConstants proposes one set of constants
 * per generator; PrepareMachines checks each set, moves it to the system base and derives the EMF
 * and rotor angle that match the solved load flow. Sets are matched to generators by position, so
 * constants, part.generators, part.generator_node and the flow's pg and qg must keep one order.
 */
#include "sparse/classical_machines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "sparse/sparse_error.h"

namespace kirvo {

std::vector<MachineConstants> TypicalMachineConstants(const NetworkModel& model,
                                                      const EnergizedPart& part) {
  // One differing MBASE switches all generators to MBASE. With a base of 100, MBASE values 100 and
  // 250 give ratings 100 and 250; if both were 100, a unit with PMAX 80 and PG 90 would get 90.
  const bool rated = std::any_of(part.generators.begin(), part.generators.end(), [&](int g) {
    return model.generators[g].mbase != model.base_mva;
  });
  std::vector<MachineConstants> constants;
  for (int g : part.generators) {
    const NetworkGenerator& gen = model.generators[g];
    // An infinite PMAX ("no limit") gives no rating.
    const double pmax = std::isfinite(gen.pmax) ? gen.pmax : 0.0;
    const double rating = rated ? gen.mbase : std::max(pmax, std::abs(gen.pg));
    // The floor keeps an idle unit with PMAX and PG both zero from getting a zero rating, which
    // CheckConstants refuses.
    constants.push_back(MachineConstants{.rating_mva = std::max(rating, 1.0)});
  }
  return constants;
}

namespace {

void CheckConstants(const NetworkModel& model, int generator, const MachineConstants& c) {
  const auto refuse = [&](const std::string& what, double value) {
    throw SparseError(SparseErrorKind::kInvalidStudy,
                      model.name + ": la maquina del generador " + std::to_string(generator + 1) +
                          " en la barra " + std::to_string(model.generators[generator].bus) +
                          " tiene " + what + " " + SparseNumber(value) + ", que no es positiva");
  };
  // The negated comparison also refuses NaN, which c.h <= 0.0 would let through.
  if (!(c.h > 0.0)) refuse("H", c.h);
  if (!(c.xd > 0.0)) refuse("Xd'", c.xd);
  if (!(c.rating_mva > 0.0)) refuse("potencia nominal", c.rating_mva);
  if (!std::isfinite(c.d)) refuse("D", c.d);
}

}  // namespace

std::vector<ClassicalMachine> PrepareMachines(const NetworkModel& model, const EnergizedPart& part,
                                              const LoadFlowSolution& flow,
                                              const std::vector<MachineConstants>& constants,
                                              double frequency) {
  if (constants.size() != part.generators.size()) {
    throw SparseError(SparseErrorKind::kInvalidStudy,
                      model.name + ": " + std::to_string(constants.size()) +
                          " juegos de constantes de maquina para " +
                          std::to_string(part.generators.size()) + " generadores en servicio");
  }
  std::vector<ClassicalMachine> machines;
  for (std::size_t k = 0; k < constants.size(); ++k) {
    const MachineConstants& c = constants[k];
    CheckConstants(model, part.generators[k], c);
    const double to_system = c.rating_mva / model.base_mva;
    // A 200 MVA machine on a 100 MVA base has to_system = 2: H = 5 becomes 10 and Xd' = 0.25
    // becomes 0.125.
    const double xd = c.xd / to_system;
    const int node = part.generator_node[k];
    const std::complex<double> v = flow.v[node];
    const std::complex<double> current =
        std::conj(std::complex<double>(flow.pg[k], flow.qg[k]) / v);
    // With v = 1, power 0.8 + j0 and xd = 0.125, the EMF is 1 + j0.1, so e is about 1.005 and
    // delta0 about 0.0997 rad.
    const std::complex<double> emf = v + std::complex<double>(0.0, xd) * current;
    machines.push_back(ClassicalMachine{.generator = part.generators[k],
                                        .node = node,
                                        .m = c.h * to_system / (std::numbers::pi * frequency),
                                        .d = c.d * to_system,
                                        .y = 1.0 / std::complex<double>(0.0, xd),
                                        .e = std::abs(emf),
                                        .delta0 = std::arg(emf)});
  }
  return machines;
}

}  // namespace kirvo
