// End-to-end tests of the batch and clearing-time front ends against the
// interactive program, on the bundled example cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

// The text between the first occurrence of before (after it) and the next
// occurrence of after, or "" when either is missing.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  std::size_t from = text.find(before);
  if (from == std::string::npos) return "";
  from += before.size();
  std::size_t to = text.find(after, from);
  return to == std::string::npos ? "" : text.substr(from, to - from);
}


TEST(BatchRun, WritesTheSameFilesAsTheInteractiveRunAndASummary) {
  for (std::string name : {"NUEVEBAR", "DOSMAQ"}) {
    ScratchFolder interactive, batch;
    CopyExample(interactive, name);
    CopyExample(batch, name);
    ProgramResult a = RunKirvo(interactive, (name + "\n\n").c_str());
    ProgramResult b = RunKirvo(batch, nullptr, name);
    ASSERT_EQ(a.status, 0) << name << a.err;
    ASSERT_EQ(b.status, 0) << name << b.err;
    ASSERT_EQ(interactive.Files(), batch.Files());
    for (const auto& file : interactive.Files()) {
      EXPECT_EQ(ReadFile(interactive / file), ReadFile(batch / file)) << name << " " << file;
    }
    // The interactive console holds the banner, the prompt, the file list
    // and the pause; a batch run that ends normally writes nothing on its
    // console (standard error) and its summary alone on standard output.
    EXPECT_NE(a.out.find("PRESIONE CUALQUIER TECLA"), std::string::npos);
    EXPECT_NE(a.out.find("ARCHIVOS A SER GENERADOS CON RESULTADOS DEL CALCULO:"),
              std::string::npos);
    EXPECT_EQ(b.err, "");
    // " RESUMEN: 5 periodos, 403 pasos de integracion; separacion angular
    // maxima 18.422 grados entre CHICA y GRANDE en t = 0.360 s", then the
    // verdict: all of standard output.
    EXPECT_EQ(b.out.rfind(" RESUMEN: ", 0), 0u) << b.out;
    std::string summary = b.out.substr(0, b.out.find(" VEREDICTO: "));
    EXPECT_EQ(b.out.substr(summary.size()),
              " VEREDICTO: ESTABLE (la separacion angular queda por debajo de 180.0 grados)\n");
    EXPECT_EQ(summary.back(), '\n');
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1) << summary;
    EXPECT_GT(std::stoi(Between(summary, " RESUMEN: ", " periodos, ")), 0) << summary;
    EXPECT_GT(std::stol(Between(summary, " periodos, ", " pasos de integracion; ")), 0) << summary;
    EXPECT_GE(std::stod(Between(summary, "separacion angular maxima ", " grados entre ")), 0.0)
        << summary;
    EXPECT_FALSE(Between(summary, " grados entre ", " y ").empty()) << summary;
    EXPECT_GE(std::stod(Between(summary, " en t = ", " s\n")), 0.0) << summary;
  }
}

TEST(BatchRun, RefusesAnOverlongNameAndAMissingCaseLikeTheDialogue) {
  ScratchFolder folder;
  ProgramResult longer = RunKirvo(folder, nullptr, std::string(31, 'A'));
  EXPECT_EQ(longer.status, 2);
  EXPECT_EQ(longer.err,
            " ERROR: EL NOMBRE DEL ARCHIVO FUENTE\r\n SUPERA LOS  30 CARACTERES ADMITIDOS\r\n");
  EXPECT_EQ(longer.out, "");
  ProgramResult missing = RunKirvo(folder, nullptr, "NOHAY");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("case file 'NOHAY.EST'"), std::string::npos) << missing.err;
  EXPECT_TRUE(folder.Files().empty());
}

TEST(CommandLine, HelpVersionAndBadArguments) {
  ScratchFolder folder;
  ProgramResult help = RunKirvo(folder, nullptr, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("kirvo cct CASO"), std::string::npos);
  EXPECT_NE(help.out.find("exit status"), std::string::npos);
  EXPECT_EQ(RunKirvo(folder, nullptr, "--version").status, 0);
  EXPECT_EQ(RunKirvo(folder, nullptr, "--bogus").status, 3);
  EXPECT_EQ(RunKirvo(folder, nullptr, "A B").status, 3);
  EXPECT_EQ(RunKirvo(folder, nullptr, "cct").status, 3);
  EXPECT_EQ(RunKirvo(folder, nullptr, "cct UNAMAQ --tolerance -1").status, 3);
}

// One machine against a very large inertia through a lossless reactance, a
// solid fault at its terminals and a clearing that restores the prefault
// network: the equal-area criterion gives the critical clearing time.
TEST(CriticalClearingTime, AgreesWithTheEqualAreaCriterion) {
  // The case's data (examples/UNAMAQ.EST): the machine bus and the infinite
  // bus from the load flow, the line and the two machines.
  const double f = 50.0, h = 5.0, pm = 0.90;
  const double v1 = 1.00, th1 = 15.6643 * M_PI / 180.0, q1 = 0.12380;
  const double v2 = 1.00, p2 = -0.90, q2 = 0.12380;
  const double x_line = 0.30, xd1 = 0.20, xd2 = 0.05;
  // E = V + j xd I with I = (P - jQ) / conj(V).
  auto internal_voltage = [](double v, double th, double p, double q, double xd, double& mag,
                             double& ang) {
    double vr = v * std::cos(th), vi = v * std::sin(th);
    double den = vr * vr + vi * vi;
    double ir = (p * vr + q * vi) / den, ii = (-q * vr + p * vi) / den;
    double er = vr - xd * ii, ei = vi + xd * ir;
    mag = std::hypot(er, ei);
    ang = std::atan2(ei, er);
  };
  double e1, a1, e2, a2;
  internal_voltage(v1, th1, pm, q1, xd1, e1, a1);
  internal_voltage(v2, 0.0, p2, q2, xd2, e2, a2);
  double pmax = e1 * e2 / (xd1 + x_line + xd2);
  double d0 = a1 - a2;
  ASSERT_NEAR(pmax * std::sin(d0), pm, 1e-3);  // the load flow is consistent
  double dc = std::acos((M_PI - 2 * d0) * std::sin(d0) - std::cos(d0));
  double tc = std::sqrt(2 * h * (dc - d0) / (M_PI * f * pm));

  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  ProgramResult run = RunKirvo(folder, nullptr, "cct UNAMAQ --tolerance 0.0005");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string duration =
      Between(run.out, "tiempo critico de despeje: ", " s\n");
  ASSERT_NE(duration.find("; duracion critica de la falla entre "), std::string::npos) << run.out;
  double simulated =
      std::stod(Between(duration + " s", "; duracion critica de la falla entre ", " s y "));
  // The simulated fault lasts whole steps: the last stable one is within a
  // step of the equal-area time (258 steps of 1 ms against 0.257943 s).
  const double step = 0.001;
  EXPECT_NEAR(simulated, tc, step) << run.out << "equal-area tc = " << tc;
  // Trial runs write nothing.
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"UNAMAQ.EST"}));

  // The screening's fault at the machine's bus cleared without opening
  // anything is the same contingency.
  ProgramResult screen = RunKirvo(folder, nullptr, "screen UNAMAQ --bus MAQUINA --jobs 1 --json");
  ASSERT_EQ(screen.status, 0) << screen.err;
  const std::string unopened =
      Between(screen.out, "{\"fault_bus\":\"MAQUINA\",\"opened\":[],", "\"trials\"");
  const double screened = std::stod(Between(unopened, "\"stable_duration_s\":", ","));
  EXPECT_NEAR(screened, tc, step) << screen.out;
}

TEST(CriticalClearingTime, RefusesACaseWithoutAFault) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  ProgramResult run = RunKirvo(folder, nullptr, "cct UNAMAQ --bus NINGUNA");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no tiene una falla trifasica en la barra NINGUNA"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace kirvo::testing
