// Newton's method for the equilibrium relative to the centre of inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modes/equilibrium.h"
#include "modes/study_state.h"
#include "modes_fixture.h"

namespace kirvo {
namespace {

using testing::ReadText;
using testing::SourcePath;

MachineNetwork Machines(const std::string& name, int period = 0) {
  const std::string text = ReadText(SourcePath("examples/" + name + ".EST"));
  return period == 0 ? PrefaultMachines(text, name + ".EST")
                     : StateAtPeriodStart(text, name + ".EST", period).machines;
}

TEST(Equilibrium, PrefaultNetworkReturnsToTheInitialAnglesFromAPerturbedStart) {
  for (std::string name : {"NUEVEBAR", "DOSMAQ", "MAXIMO"}) {
    const MachineNetwork net = Machines(name);
    // Angles moved apart, the centre of inertia kept where it was.
    Eigen::VectorXd push(net.size());
    for (int i = 0; i < net.size(); ++i) push(i) = 0.2 * std::cos(2.3 * (i + 1));
    push.array() -= net.m.dot(push) / net.m.sum();
    const EquilibriumResult r = SolveEquilibrium(net, net.delta + push);
    ASSERT_TRUE(r.converged) << name << " mismatch " << r.mismatch;
    EXPECT_LT(r.iterations, 10) << name;
    EXPECT_LT(r.mismatch, 1e-10);
    // The study's initial angles balance the shaft powers to the single
    // precision of its powers.
    EXPECT_LT((r.delta - net.delta).cwiseAbs().maxCoeff(), 1e-5) << name;
  }
}

TEST(Equilibrium, PostfaultNetworkWithALineOpenHasItsOwnEquilibrium) {
  // NUEVEBAR's period 4 runs with the line BARRA_5 - BARRA_7 open.
  const MachineNetwork net = Machines("NUEVEBAR", 4);
  const MachineNetwork prefault = Machines("NUEVEBAR");
  const EquilibriumResult r = SolveEquilibrium(net, prefault.delta);
  ASSERT_TRUE(r.converged) << r.mismatch;
  EXPECT_LT(CentreOfInertiaMismatch(net, r.delta).cwiseAbs().maxCoeff(), 1e-10);
  EXPECT_NEAR(net.m.dot(r.delta), net.m.dot(prefault.delta), 1e-12);
  // Weaker link, larger angle between machine 2 and the rest.
  const double before = prefault.delta(1) - prefault.delta(0);
  EXPECT_GT(r.delta(1) - r.delta(0), before + 0.01);
}

TEST(Equilibrium, FaultOnTheMachinesTerminalHasNoEquilibrium) {
  // UNAMAQ's fault period: GEN's terminal solidly grounded, so no angle lets
  // it deliver its shaft power.
  const MachineNetwork net = Machines("UNAMAQ", 2);
  const EquilibriumResult r = SolveEquilibrium(net, Machines("UNAMAQ").delta);
  EXPECT_FALSE(r.converged);
  EXPECT_GT(r.mismatch, 0.1);
}

}  // namespace
}  // namespace kirvo
