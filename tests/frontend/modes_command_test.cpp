// `kirvo modes` as a user runs it: the Spanish table, the JSON form, the
// --state option and the refusals with their exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "frontend/program_run.h"
#include "frontend/modes_command.h"

namespace kirvo {
namespace {

using testing::CopyExample;
using testing::ProgramResult;
using testing::RunKirvo;
using testing::ScratchFolder;

// Runs the modes command on example cases copied or written into a scratch folder, and compares
// its exit status, output and error text with fixed Spanish or JSON text. One test skips the
// program and passes a hand-made mode to ModesJson, to reach names the example does not have.
// Count supports the checks on how often a key or label appears; it resumes one character after
// each match, so overlapping matches would count too. Each test has its own folder, so no test
// depends on another.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The six eigenvalues make four modes because a conjugate pair is printed once: two pairs and two
// real values. For mode 1 the frequency is 13.2703 / (2 pi) = 2.1120 Hz and the damping ratio is
// 0.6173 / sqrt(0.6173^2 + 13.2703^2) = 0.04647. Participations are listed from the largest down,
// not in machine order.
TEST(ModesCommand, PrintsEveryModeWithItsFrequencyDampingAndMachines) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "modes NUEVEBAR");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& out = run.out;
  EXPECT_NE(out.find(" MODOS ELECTROMECANICOS DEL CASO NUEVEBAR.EST\n"), std::string::npos) << out;
  EXPECT_NE(out.find("3 maquinas, 6 valores propios"), std::string::npos);
  // Machine 3 against the rest, then machine 2 against machine 1, the
  // decay of the common speed, and the rotation.
  EXPECT_NE(out.find(" MODO 1: valor propio -0.6173 +/- j13.2703 1/s\n"
                     "         frecuencia 2.1120 Hz, razon de amortiguamiento 0.04647\n"
                     "         participacion: MAQ_3 1.0000, MAQ_2 0.2160, MAQ_1 0.0128\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" MODO 2: valor propio -0.5359 +/- j8.5742 1/s\n"), std::string::npos);
  EXPECT_NE(out.find(" MODO 3: valor propio -0.9215 1/s\n"), std::string::npos);
  EXPECT_NE(out.find(" MODO 4: valor propio 0.0000 1/s\n"
                     "         frecuencia 0.0000 Hz, razon de amortiguamiento indefinida\n"
                     "         MODO NULO: giro rigido de todos los rotores (referencia angular)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, "MODO NULO"), 1);
  // The study's files are not touched.
  EXPECT_EQ(folder.Files(), std::set<std::string>{"NUEVEBAR.EST"});
}

TEST(ModesCommand, JsonHasOneEntryPerModeWithEigenvalueFrequencyDampingZeroAndParticipation) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult run = RunKirvo(folder, nullptr, "modes NUEVEBAR --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  // rfind with start 0 can match only at the beginning, so this checks a prefix. The eigenvalue is
  // cut after four decimals because the JSON form may carry more digits than the table.
  EXPECT_EQ(out.rfind("{\"schema_version\": 1, \"modes\": [{\"eigenvalue_per_s\": [-0.6173", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "}]}\n");
  EXPECT_EQ(Count(out, "\"eigenvalue_per_s\": ["), 4);
  EXPECT_EQ(Count(out, "\"frequency_hz\": "), 4);
  EXPECT_EQ(Count(out, "\"damping_ratio\": "), 4);
  // The null mode has eigenvalue 0, so its damping ratio would be 0/0; JSON gives null where the
  // table says "indefinida".
  EXPECT_EQ(Count(out, "\"damping_ratio\": null"), 1);
  EXPECT_EQ(Count(out, "\"zero_mode\": true"), 1);
  EXPECT_EQ(Count(out, "\"zero_mode\": false"), 3);
  EXPECT_EQ(Count(out, "\"participation\": {\"MAQ_3\": 1, \"MAQ_2\": 0.216"), 1);

  // Period 1 (the normal configuration) starts at the prefault equilibrium.
  ProgramResult first = RunKirvo(folder, nullptr, "modes NUEVEBAR --state 1 --json");
  ASSERT_EQ(first.status, 0) << first.err;
  // The whole text must be equal, so the JSON form cannot mention which state was asked for.
  EXPECT_EQ(first.out, out);
  // Period 4 (the line BARRA_5 - BARRA_7 open) swings more slowly.
  ProgramResult opened = RunKirvo(folder, nullptr, "modes --state 4 NUEVEBAR");
  // Here the option stands before the case name, while the run above has it after: both orders
  // must work.
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(opened.out.find("   red del periodo 4 (AE desde 0.1900 s), angulos de los rotores al "
                            "comienzo\n   del periodo\n"),
            std::string::npos)
      << opened.out;
  // Finding the heading is not enough: the prefault value of mode 1 must be gone, which shows that
  // the modes were computed again for the opened network.
  EXPECT_EQ(opened.out.find("j13.2703"), std::string::npos);
}

// The first number of each participation pair is a machine index from 0, so {1, 1.0} is the second
// name. Two machines share the name A"B and would give the same key twice, so they get (2) and
// (1), while the unique C\D gets no suffix. The order of the pairs is kept. The frequency is
// printed as given: 8 / (2 pi) would be about 1.27, not 1.25.
TEST(ModesCommand, JsonKeepsEveryMachineAndEscapesNames) {
  ElectromechanicalMode mode;
  mode.eigenvalue = {-0.5, 8.0};
  mode.frequency_hz = 1.25;
  mode.damping_ratio = 0.0625;
  mode.participation = {{1, 1.0}, {0, 0.5}, {2, 0.25}};
  const std::string json = ModesJson({mode}, {"A\"B", "A\"B", "C\\D"});
  EXPECT_EQ(json,
            "{\"schema_version\": 1, \"modes\": [{\"eigenvalue_per_s\": [-0.5, 8], "
            "\"frequency_hz\": 1.25, \"damping_ratio\": 0.0625, \"zero_mode\": false, \"participation\": "
            "{\"A\\\"B (2)\": 1, \"A\\\"B (1)\": 0.5, \"C\\\\D\": 0.25}}]}\n");
}

// The status tells the kinds of refusal apart: 3 for a bad command line, 1 for a case file that is
// not there, 2 for a case or period that cannot be studied.
TEST(ModesCommand, BadCommandLinesMissingCasesAndImpossibleStatesAreRefused) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  const struct {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"modes", 3, "falta el nombre del caso"},
      {"modes NUEVEBAR --state", 3, "falta el valor de --state"},
      {"modes NUEVEBAR --state 0", 3, "--state necesita un numero de periodo (1, 2, ...), no '0'"},
      {"modes NUEVEBAR --state=2x", 3, "--state necesita un numero de periodo (1, 2, ...), no '2x'"},
      {"modes NUEVEBAR --json=si", 3, "--json no lleva valor"},
      {"modes NUEVEBAR --bus X", 3, "opcion desconocida '--bus'"},
      {"modes NUEVEBAR OTRO", 3, "un solo caso, no tambien 'OTRO'"},
      {"modes NOEXISTE", 1, "NOEXISTE.EST"},
      {"modes NUEVEBAR --state 6", 2, "el caso tiene 5 periodos; no hay periodo 6"},
      {"modes UN_NOMBRE_DE_CASO_DE_MAS_DE_TREINTA", 2, "ERROR"},
  };
  for (const auto& c : cases) {
    ProgramResult run = RunKirvo(folder, nullptr, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    // A refusal must leave standard output empty, so that a reader of the results never gets part
    // of an answer.
    EXPECT_EQ(run.out, "") << c.args;
  }
}

TEST(ModesCommand, ACaseTheStudyRefusesIsRefusedWithItsReason) {
  ScratchFolder folder;
  std::string text = testing::ReadFile(testing::ExamplesFolder() / "UNAMAQ.EST");
  const std::size_t at = text.find("GEN     MAQUINA     0.20    5.00");
  // Stops the test if the example's record has changed; replace would throw on npos.
  ASSERT_NE(at, std::string::npos);
  // Both texts are 32 characters long, so the fields after them in the record keep their columns.
  text.replace(at, 32, "GEN     MAQUINA     0.20    0.00");
  testing::WriteFile(folder / "HCERO.EST", text);
  ProgramResult run = RunKirvo(folder, nullptr, "modes HCERO");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("GENERADOR 1"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("H = 0.0000"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(ModesCommand, HelpNamesTheCommand) {
  ScratchFolder folder;
  ProgramResult help = RunKirvo(folder, nullptr, "--help");
  EXPECT_NE(help.out.find("kirvo modes CASO [--state N] [--json]"), std::string::npos);
  ProgramResult own = RunKirvo(folder, nullptr, "modes --help");
  EXPECT_EQ(own.status, 0);
  // Comparing with the constant itself ties the printed help to kModesUsage. Status 0 also shows
  // that --help needs no case name, whereas a bare "modes" ends with 3.
  EXPECT_EQ(own.out, kModesUsage);
}

}  // namespace
}  // namespace kirvo
