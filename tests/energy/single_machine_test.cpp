// One machine against an infinite bus without conductances (the UNAMAQ
// system: RED, of H = 99999.99 s, stands for the bus): the energy estimate
// of the critical clearing time against the equal-area criterion, derived
// here from the case's bus records.
//
//   E = V + j Xd' I at each machine's bus;  X = 0.20 + 0.30 + 0.05
//   Pe = Pmax sin d,  Pmax = |E1||E2| / X, before and after the fault;
//   Pe = 0 during the solid fault at GEN's terminal bus
//   d0 = arg E1 - arg E2,  Pm = Pmax sin d0,  du = pi - d0 (the unstable
//   equilibrium after the fault, which is the prefault network)
//   equal areas: Pm (dc - d0) = Pmax (cos dc - cos du) - Pm (du - dc)
//   fault-on: d = d0 + Pm t^2 / (2 M),  so  tc = sqrt(2 M (dc - d0) / Pm)
//
// Both machines swing, so M is that of their relative motion,
// M1 M2 / (M1 + M2) with M = H / (pi f): the lossless two-machine system
// moves exactly as one machine of that inertia on an infinite bus (M1 alone,
// a truly infinite bus, would give a tc longer by 2.5e-5 relative, 6e-6 s).
// The estimate meets tc to 1 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "casedata/case_reader.h"
#include "energy/study_estimate.h"
#include "modes/modes_fixture.h"

namespace kirvo {
namespace {

using testing::BusOf;
using testing::InternalVoltage;
using testing::ReadText;
using testing::SourcePath;

// UNAMAQ with the clearing record (EF at 0.25 s) replaced and every
// period's step set to `step` (F8.4).
std::string WithClearing(const std::string& record, const std::string& step = "  0.0010") {
  std::string text = ReadText(SourcePath("examples/UNAMAQ.EST"));
  const std::string written = "  0.2500  0.0010      50       1EF             MAQUINA";
  const std::size_t at = text.find(written);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, written.size(), record);
  for (std::size_t p = text.find("  0.0010      50"); p != std::string::npos;
       p = text.find("  0.0010      50", p + 8)) {
    text.replace(p, 8, step);
  }
  return text;
}

// The fault sustained until 1.4 s, past the exit point.
const std::string kSustained = "  1.4000  0.0010      50       1EF             MAQUINA";

struct EqualArea {
  double d0, du, dc, pmax, pm, m, tc;
};

EqualArea EqualAreaOf(const std::string& text) {
  const std::complex<double> e1 = InternalVoltage(BusOf(text, "MAQUINA"), 0.20);
  const std::complex<double> e2 = InternalVoltage(BusOf(text, "INFINITA"), 0.05);
  EqualArea a;
  a.pmax = std::abs(e1) * std::abs(e2) / 0.55;
  a.d0 = std::arg(e1) - std::arg(e2);
  a.pm = a.pmax * std::sin(a.d0);
  a.du = std::numbers::pi - a.d0;
  a.dc = std::acos((a.pm * (a.du - a.d0) + a.pmax * std::cos(a.du)) / a.pmax);
  const double m1 = 5.0 / (std::numbers::pi * 50.0);
  const double m2 = 99999.99 / (std::numbers::pi * 50.0);
  a.m = m1 * m2 / (m1 + m2);
  a.tc = std::sqrt(2.0 * a.m * (a.dc - a.d0) / a.pm);
  return a;
}

// The study's first step of a period moves no angle and averages the
// accelerating power with the previous period's, so its fault-on motion
// runs about one step behind the closed form's: with the example's 1 ms
// steps the estimate comes 1.0 ms late, with 0.1 ms steps 0.1 ms late.
TEST(SingleMachineEnergy, EstimateIsTheEqualAreaClearingTime) {
  const std::string text = WithClearing(kSustained, "  0.0001");
  const EqualArea a = EqualAreaOf(text);
  const double fault_time = 0.05;
  // The closed form, as a check of the derivation: 0.2579 s of fault.
  ASSERT_NEAR(a.tc, 0.2579, 0.0001);

  const CaseDescription c = ReadCaseFromText(text, "case file 'UNAMAQ.EST'");
  const EnergyEstimate e = EstimateClearingFromStudy("UNAMAQ.EST", 2, c, c);
  ASSERT_TRUE(e.clearing_time.has_value()) << e.missing;
  EXPECT_TRUE(e.equilibrium_converged);
  EXPECT_NEAR(*e.clearing_time, fault_time + a.tc, 0.001)
      << "equal area " << fault_time + a.tc;
  RecordProperty("estimate", std::to_string(*e.clearing_time));
  RecordProperty("equal_area", std::to_string(fault_time + a.tc));

  // The post-fault equilibrium is the prefault one; the critical energy is
  // the potential energy of the unstable equilibrium, Vp(du) =
  // -Pm (du - d0) - Pmax (cos du - cos d0), reached at the exit point.
  ASSERT_EQ(e.equilibrium.size(), 2);
  EXPECT_NEAR(e.equilibrium(0) - e.equilibrium(1), a.d0, 1e-5);
  ASSERT_TRUE(e.critical_energy.has_value());
  const double vcr = -a.pm * (a.du - a.d0) - a.pmax * (std::cos(a.du) - std::cos(a.d0));
  EXPECT_NEAR(*e.critical_energy, vcr, 1e-4 * vcr);
  ASSERT_TRUE(e.exit_time.has_value());
  EXPECT_NEAR(*e.exit_time, fault_time + std::sqrt(2.0 * a.m * (a.du - a.d0) / a.pm), 0.002);
  EXPECT_NEAR(e.energy_at_fault, 0.0, 1e-6);
}

TEST(SingleMachineEnergy, NoEstimateWithoutAPostFaultEquilibriumOrAnExitPoint) {
  struct Case {
    const char* what;
    std::string clearing;
    const char* missing;  // part of the reason
  };
  const Case cases[] = {
      // Opening the only line leaves GEN with its shaft power and no load.
      {"line opened", "  0.2500  0.0010      50       1AE             MAQUINA INFINITA",
       "Newton no converge"},
      // The written case: the fault lasts 0.20 s, the exit point comes
      // later (about 0.39 s after the fault's start).
      {"fault too short", "  0.2500  0.0010      50       1EF             MAQUINA",
       "no alcanza un maximo"},
  };
  for (const Case& c : cases) {
    const CaseDescription d =
        ReadCaseFromText(WithClearing(c.clearing), "case file 'UNAMAQ.EST'");
    const EnergyEstimate e = EstimateClearingFromStudy("UNAMAQ.EST", 2, d, d);
    EXPECT_FALSE(e.clearing_time.has_value()) << c.what;
    EXPECT_NE(e.missing.find(c.missing), std::string::npos) << c.what << ": " << e.missing;
  }
}

}  // namespace
}  // namespace kirvo
