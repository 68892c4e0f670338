// End-to-end tests of `kirvo cct` on the bundled examples: the search never
// makes a case the study refuses, answers in whole steps of the fault
// period, checks its options and prints what it found for scripts too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace kirvo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The maximum cases' faults last 3 s in steps of 0.1 ms: clearing at once
// would push the last opening back 3 s and give the last period 60000
// steps, over the 16-bit limit the user's case respects.
TEST(CctCommand, NarrowsTheRangeInsteadOfMakingACaseTheStudyRefuses) {
  ScratchFolder folder;
  CopyExample(folder, "MAXIMO9");
  CopyExample(folder, "MAXIMO");
  for (std::string args : {"cct MAXIMO9", "cct MAXIMO", "cct MAXIMO --bus BAR08"}) {
    ProgramResult run = RunKirvo(folder, nullptr, args);
    ASSERT_EQ(run.status, 0) << args << "\n" << run.out << run.err;
    EXPECT_FALSE(Has(run.err, "LIMITE 32767")) << run.err;
    EXPECT_TRUE(Has(run.out, "rango reducido: con una falla mas corta el periodo 9 superaria el "
                             "limite de 32767 pasos"))
        << run.out;
  }
  EXPECT_EQ(folder.Files(), (std::set<std::string>{"MAXIMO.EST", "MAXIMO9.EST"}));
}

// NUEVEBAR runs in steps of 10 ms: the bracket is two neighbouring
// whole-step durations and the resolution is the step.
TEST(CctCommand, BracketsWithNeighbouringWholeStepDurations) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "cct NUEVEBAR --threshold 90");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "estable:   falla simulada de 0.1300 s (13 pasos;")) << run.out;
  EXPECT_TRUE(Has(run.out, "inestable: falla simulada de 0.1400 s (14 pasos;")) << run.out;
  EXPECT_TRUE(Has(run.out, "tolerancia 0.0010 s (menor que el paso); resolucion 0.0100 s"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "duracion critica de la falla entre 0.1300 s y 0.1400 s")) << run.out;
  EXPECT_TRUE(Has(run.out, "monotonia: no verificada")) << run.out;
}

// The answer comes first, in one line: the clearing instants (fault time
// plus duration) and the durations of the last stable and the first
// unstable trial; then the fault, the criterion, those two trials and the
// rest.
TEST(CctCommand, TheFirstLineIsTheAnswer) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "cct NUEVEBAR");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            " tiempo critico de despeje: entre 0.3200 s (estable) y 0.3300 s (inestable); "
            "duracion critica de la falla entre 0.2200 s y 0.2300 s\n")
      << run.out;
  const std::size_t fault = run.out.find("\n   falla trifasica en la barra BARRA_7 desde 0.1000 s\n");
  const std::size_t stable = run.out.find("\n   estable:   falla simulada de 0.2200 s (22 pasos;");
  const std::size_t unstable = run.out.find("\n   inestable: falla simulada de 0.2300 s (23 pasos;");
  const std::size_t energy = run.out.find("\n   estimacion por energia");
  ASSERT_NE(energy, std::string::npos) << run.out;
  EXPECT_LT(fault, stable) << run.out;
  EXPECT_LT(stable, unstable) << run.out;
  EXPECT_LT(unstable, energy) << run.out;
  // Said once: no other line gives a critical clearing time of its own.
  EXPECT_EQ(run.out.find("tiempo critico de despeje:", run.out.find('\n')), std::string::npos)
      << run.out;
}

TEST(CctCommand, TheScanRunsEveryDurationAndReportsTheStableIntervals) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "cct NUEVEBAR --scan");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // 0, then 2 .. 248 steps.
  EXPECT_TRUE(Has(run.out, "248 corridas de prueba (todas las duraciones del rango)")) << run.out;
  EXPECT_TRUE(Has(run.out, "estabilidad monotona en la duracion; intervalos estables de la "
                           "duracion (s): [0.0000, 0.2200]"))
      << run.out;
}

TEST(CctCommand, SaysPlainlyWhenStableOverTheWholeRangeOrUnstableAtOnce) {
  ScratchFolder folder;
  CopyExample(folder, "DOSMAQ");
  CopyExample(folder, "UNAMAQ");
  ProgramResult stable = RunKirvo(folder, nullptr, "cct DOSMAQ");
  ASSERT_EQ(stable.status, 0) << stable.err;
  EXPECT_EQ(stable.out.rfind(" tiempo critico de despeje: despues de 2.0000 s; el sistema es "
                             "estable con toda duracion de la falla del rango (hasta 1.9000 s)\n",
                             0),
            0u)
      << stable.out;
  EXPECT_TRUE(Has(stable.out, "\n   estable:   falla simulada de 1.9000 s")) << stable.out;
  EXPECT_FALSE(Has(stable.out, "inestable:")) << stable.out;
  ProgramResult at_once = RunKirvo(folder, nullptr, "cct UNAMAQ --threshold 20");
  ASSERT_EQ(at_once.status, 0) << at_once.err;
  EXPECT_EQ(at_once.out.rfind(" tiempo critico de despeje: ninguno; el sistema pierde el "
                              "sincronismo aun con el despeje inmediato de la falla (en "
                              "0.0500 s)\n",
                              0),
            0u)
      << at_once.out;
  EXPECT_TRUE(Has(at_once.out, "\n   inestable: falla simulada de 0.0000 s (0 pasos;"))
      << at_once.out;
  EXPECT_FALSE(Has(at_once.out, " estable:")) << at_once.out;
}

TEST(CctCommand, OptionsAreCheckedAndNamed) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  struct Bad {
    const char* args;
    const char* named;
  };
  const Bad bad[] = {
      {"cct UNAMAQ --tolerance inf", "--tolerance"},
      {"cct UNAMAQ --tolerance nan", "--tolerance"},
      {"cct UNAMAQ --tolerance 0", "--tolerance"},
      {"cct UNAMAQ --tolerance=-0.001", "--tolerance"},
      {"cct UNAMAQ --tolerance 1e400", "--tolerance"},
      {"cct UNAMAQ --tolerance 5", "mayor que el rango"},
      {"cct UNAMAQ --threshold inf", "--threshold"},
      {"cct UNAMAQ --threshold 0", "--threshold"},
      {"cct UNAMAQ --threshold=abc", "--threshold"},
      {"cct UNAMAQ --bus", "--bus"},
      {"cct UNAMAQ --bus=", "--bus"},
      {"cct UNAMAQ --busca X", "--busca"},
      {"cct UNAMAQ --scan=1", "--scan"},
      {"cct UNAMAQ OTRO", "OTRO"},
      {"cct --json", "falta el nombre del caso"},
  };
  for (const Bad& b : bad) {
    ProgramResult run = RunKirvo(folder, nullptr, b.args);
    EXPECT_EQ(run.status, 3) << b.args << "\n" << run.out << run.err;
    EXPECT_TRUE(Has(run.err, b.named)) << b.args << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << b.args;
  }
  // Both spellings of a value; a tolerance finer than the step is the step
  // and prints with the decimals it needs.
  ProgramResult equals = RunKirvo(folder, nullptr, "cct UNAMAQ --threshold=170 --tolerance=0.00001");
  ASSERT_EQ(equals.status, 0) << equals.err;
  EXPECT_TRUE(Has(equals.out, "menor que 170.0 grados")) << equals.out;
  EXPECT_TRUE(Has(equals.out, "tolerancia 0.00001 s (menor que el paso); resolucion 0.0010 s"))
      << equals.out;
  ProgramResult spaced = RunKirvo(folder, nullptr, "cct UNAMAQ --threshold 170 --tolerance 0.00001");
  EXPECT_EQ(spaced.out, equals.out);
}

// The JSON object carries the same answer as the text.
TEST(CctCommand, JsonGivesTheAnswerAndEveryTrial) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "cct NUEVEBAR --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& j = run.out;
  EXPECT_EQ(j.front(), '{');
  EXPECT_EQ(j.substr(j.size() - 2), "}\n");
  EXPECT_EQ(j.find('\n'), j.size() - 1);  // one line, nothing else
  for (const char* part :
       {"\"fault_bus\":\"BARRA_7\"", "\"fault_time_s\":0.1,", "\"critical_duration_s\":0.22,",
        "\"stable_duration_s\":0.22,", "\"unstable_duration_s\":0.23,", "\"resolution_s\":0.01,",
        "\"verdict\":\"bracketed\"", "\"monotone\":null", "\"trials\":[{\"duration_s\":0,",
        "\"verdict\":\"unstable\"", "\"leading\":\"MAQ_2\""}) {
    EXPECT_TRUE(Has(j, part)) << part << "\n" << j;
  }
  ProgramResult scanned = RunKirvo(folder, nullptr, "cct NUEVEBAR --json --scan");
  EXPECT_TRUE(Has(scanned.out, "\"monotone\":true")) << scanned.out;
  EXPECT_TRUE(Has(scanned.out, "\"stable_intervals_s\":[[0,0.22]]")) << scanned.out;
}

// The number after "key": in a JSON object (NaN when absent or null).
double JsonValue(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nan("");
  const std::string rest = json.substr(at + key.size() + 3);
  return rest.rfind("null", 0) == 0 ? std::nan("") : std::stod(rest);
}

// UNAMAQ: one machine on an infinite bus, equal-area critical clearing
// time 0.3079 s; the study's answer and the estimate both run one 1 ms step
// later (the fault period's first step), each within 1.5 ms of it.
TEST(CctCommand, TheEnergyEstimateStandsBesideTheTimeDomainAnswer) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  ProgramResult json = RunKirvo(folder, nullptr, "cct UNAMAQ --json");
  ASSERT_EQ(json.status, 0) << json.err;
  const double estimate = JsonValue(json.out, "energy_estimate_s");
  const double critical = JsonValue(json.out, "critical_clearing_time_s");
  EXPECT_NEAR(estimate, 0.3079, 0.0015) << json.out;
  EXPECT_NEAR(critical, 0.3079, 0.0015) << json.out;
  EXPECT_NEAR(JsonValue(json.out, "energy_duration_s"), estimate - 0.05, 1e-12);
  EXPECT_TRUE(Has(json.out, "\"energy_note\":null")) << json.out;

  ProgramResult text = RunKirvo(folder, nullptr, "cct UNAMAQ");
  ASSERT_EQ(text.status, 0) << text.err;
  char line[400];
  std::snprintf(line, sizeof line,
                "estimacion por energia (superficie limite de energia potencial): despeje en "
                "%.4f s (duracion de la falla %.4f s)\n"
                "   diferencia con la simulacion: %+.4f s (estimacion menos tiempo critico de "
                "despeje %.4f s)",
                estimate, estimate - 0.05, estimate - critical, critical);
  EXPECT_TRUE(Has(text.out, line)) << text.out;
}

// Clearing by opening the only line leaves GEN with its shaft power and
// nothing to send it to: no post-fault equilibrium, so no estimate, and the
// time-domain answer stands alone.
TEST(CctCommand, NoEnergyEstimateWithoutAPostFaultEquilibrium) {
  ScratchFolder folder;
  std::string text = ReadFile(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples/UNAMAQ.EST");
  const std::string clearing = "  0.2500  0.0010      50       1EF             MAQUINA";
  ASSERT_NE(text.find(clearing), std::string::npos);
  text.replace(text.find(clearing), clearing.size(),
               "  0.2500  0.0010      50       1AE             MAQUINA INFINITA");
  WriteFile(folder / "ABIERTA.EST", text);
  ProgramResult run = RunKirvo(folder, nullptr, "cct ABIERTA");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "estimacion por energia: no hay; el metodo de Newton no converge al "
                           "equilibrio estable de la red de posfalla"))
      << run.out;
  ProgramResult json = RunKirvo(folder, nullptr, "cct ABIERTA --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(Has(json.out, "\"energy_estimate_s\":null,\"energy_duration_s\":null,"
                            "\"energy_note\":\"el metodo de Newton no converge"))
      << json.out;
}

// A bus by its number among the bus records finds what its name finds, in
// cct and in screen.
TEST(CctCommand, ABusIsNamedByItsNameOrItsNumber) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  const ProgramResult by_name = RunKirvo(folder, nullptr, "cct NUEVEBAR --bus BARRA_7 --json");
  const ProgramResult by_number = RunKirvo(folder, nullptr, "cct NUEVEBAR --bus 7 --json");
  ASSERT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_number.status, 0) << by_number.err;
  EXPECT_EQ(by_number.out, by_name.out);
  const ProgramResult screened = RunKirvo(folder, nullptr, "screen NUEVEBAR --bus 7 --jobs 1 --json");
  ASSERT_EQ(screened.status, 0) << screened.err;
  EXPECT_NE(screened.out.find("\"fault_bus\":\"BARRA_7\""), std::string::npos) << screened.out;
  const ProgramResult none = RunKirvo(folder, nullptr, "screen NUEVEBAR --bus 10 --jobs 1");
  EXPECT_EQ(none.status, 3) << none.err;
  EXPECT_NE(none.err.find("el caso no tiene la barra 10"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace kirvo::testing
