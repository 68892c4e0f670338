// End-to-end tests of case data that would run to a report of nonsense:
// a real field that is not finite (the field reader takes "NaN", "Inf" and
// "Infinity"), a frequency that is not positive, an inertia constant whose
// inertia coefficient is not a positive normal number.  Each is refused
// right after its record is read, naming the record, its line, the field
// and the value.  And a machine state that becomes non-finite during the
// integration: the batch summary says so, cct and screen count the trial
// unstable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace kirvo::testing {
namespace {

// The two-machine example with the 8 columns from column `column` (1-based)
// of line `line` (1-based) replaced by value, right-justified.
std::string DosmaqWith(int line, int column, const std::string& value) {
  std::string text = ReadFile(ExamplesFolder() / "DOSMAQ.EST");
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start);
  std::string record = text.substr(start, end - start);
  if (!record.empty() && record.back() == '\r') record.pop_back();
  const std::size_t at = static_cast<std::size_t>(column - 1);
  if (record.size() < at + 8) record.resize(at + 8, ' ');
  record.replace(at, 8, std::string(8 - value.size(), ' ') + value);
  text.replace(start, end - start, record);
  return text;
}

TEST(NonFiniteData, AFieldThatIsNotAFiniteNumberIsRefusedRightAfterItsRecord) {
  struct Case {
    int line, column;
    const char* value;
    const char* refusal;  // the text after " *** CASO RECHAZADO: "
  } const cases[] = {
      {4, 33, "NaN", "DIMENSIONES DEL SISTEMA (LINEA 4 DEL ARCHIVO): F = NAN"},
      {4, 33, "-Inf", "DIMENSIONES DEL SISTEMA (LINEA 4 DEL ARCHIVO): F = -INFINITO"},
      {4, 33, "-50.00",
       "DIMENSIONES DEL SISTEMA (LINEA 4 DEL ARCHIVO): F = -50.0000 (LA FRECUENCIA DEBE SER "
       "POSITIVA)"},
      {7, 9, "NaN", "BARRA 2 (LINEA 7 DEL ARCHIVO): V = NAN"},
      {6, 17, "Infinity", "BARRA 1 (LINEA 6 DEL ARCHIVO): TH = INFINITO"},
      {8, 49, "+Inf", "BARRA 3 (LINEA 8 DEL ARCHIVO): QL = INFINITO"},
      {10, 41, "NaN", "LINEA DE TRANSMISION 1 (LINEA 10 DEL ARCHIVO): B = NAN"},
      {10, 17, "-NaN", "LINEA DE TRANSMISION 1 (LINEA 10 DEL ARCHIVO): R = NAN"},
      {12, 41, "-Inf", "TRANSFORMADOR 1 (LINEA 12 DEL ARCHIVO): N2 = -INFINITO"},
      {12, 49, "NaN", "TRANSFORMADOR 1 (LINEA 12 DEL ARCHIVO): PHI = NAN"},
      {14, 17, "NaN", "GENERADOR 1 (LINEA 14 DEL ARCHIVO): XD' = NAN"},
      {15, 25, "NaN", "GENERADOR 2 (LINEA 15 DEL ARCHIVO): H = NAN"},
      {14, 33, "Inf", "GENERADOR 1 (LINEA 14 DEL ARCHIVO): D = INFINITO"},
      {15, 25, "1.E-320",
       "GENERADOR 2 (LINEA 15 DEL ARCHIVO): H = 9.9999E-321 (M = H / (PI F) = 6.4229E-323 NO ES "
       "UN NUMERO POSITIVO NORMAL)"},
      {15, 25, "-4.00",
       "GENERADOR 2 (LINEA 15 DEL ARCHIVO): CONSTANTE DE INERCIA NEGATIVA (H = -4.0000)"},
      {17, 1, "NaN", "EVENTO 1 (LINEA 17 DEL ARCHIVO): TINICIO = NAN"},
      {18, 9, "Inf", "EVENTO 2 (LINEA 18 DEL ARCHIVO): PASO = INFINITO"},
      {18, 64, "NaN", "EVENTO 2 (LINEA 18 DEL ARCHIVO): RFALLA = NAN"},
      {18, 72, "-Inf", "EVENTO 2 (LINEA 18 DEL ARCHIVO): XFALLA = -INFINITO"},
      {20, 1, "NaN", "EVENTO 4 (LINEA 20 DEL ARCHIVO): TINICIO = NAN"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", DosmaqWith(c.line, c.column, c.value));
    ProgramResult run = RunKirvo(folder, nullptr, "CASO");
    const std::string line = std::string(" *** CASO RECHAZADO: ") + c.refusal;
    EXPECT_EQ(run.status, 2) << c.refusal << "\n" << run.out << run.err;
    // The batch console is standard error.
    EXPECT_NE(run.err.find(line + "\r\n"), std::string::npos) << c.refusal << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.refusal;
    EXPECT_NE(ReadFile(folder / "CASO.SAL").find(line + "\r\n"), std::string::npos) << c.refusal;
    EXPECT_EQ(ReadFile(folder / "CASO.SAL").find("FIN DEL CASO"), std::string::npos) << c.refusal;
  }
}

// Legal but extreme data: both machines with H = 1E-300 (an inertia
// coefficient that is still a normal number) accelerate to infinity in the
// first step of the fault, and their angles then become NaN together, which
// a largest separation would pass over.
std::string ExtremeCase() {
  std::string text = ReadFile(ExamplesFolder() / "DOSMAQ.EST");
  for (int line : {14, 15}) {
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
    text.replace(start + 24, 8, " 1.E-300");
  }
  return text;
}

TEST(NonFiniteState, TheBatchSummaryNamesTheMachineAndTheTime) {
  ScratchFolder folder;
  WriteFile(folder / "CASO.EST", ExtremeCase());
  ProgramResult run = RunKirvo(folder, nullptr, "CASO");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::size_t at = run.out.find(" RESUMEN: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at),
            " RESUMEN: 3 periodos, 403 pasos de integracion; el estado de la maquina GRANDE deja "
            "de ser finito en t = 0.105 s\n"
            " VEREDICTO: PIERDE SINCRONISMO (el estado de la maquina GRANDE deja de ser finito "
            "en t = 0.105 s)\n");
}

TEST(NonFiniteState, TheClearingTimeSearchCountsSuchATrialAsUnstable) {
  ScratchFolder folder;
  WriteFile(folder / "CASO.EST", ExtremeCase());
  ProgramResult run = RunKirvo(folder, nullptr, "cct CASO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("estable para todo despeje"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("   inestable: falla simulada de 0.0100 s (2 pasos; despeje escrito en "
                         "0.1051 s), el estado de la maquina GRANDE deja de ser finito en "
                         "t = 0.105 s\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.rfind(" tiempo critico de despeje: entre 0.1000 s (estable) y 0.1100 s "
                          "(inestable); duracion critica de la falla entre 0.0000 s y 0.0100 s\n",
                          0),
            0u)
      << run.out;
}

// Screening counts it unstable too, and its table, file and page say the
// state went non-finite rather than show the separation reached before.
TEST(NonFiniteState, ScreeningCountsSuchATrialAsUnstableAndSaysSo) {
  ScratchFolder folder;
  WriteFile(folder / "CASO.EST", ExtremeCase());
  ProgramResult run = RunKirvo(folder, nullptr, "screen CASO --bus SUBEST --jobs 1");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string note = "el estado de la maquina GRANDE deja de ser finito en t = 0.105 s";
  // An inertia coefficient of 1E-300 leaves Newton's method for the
  // post-fault equilibrium without a step it can solve: no energy estimate.
  const std::string no_estimate =
      "; sin estimacion por energia: el metodo de Newton no converge al equilibrio";
  // The table's row (first: the network stays whole): no separation, the
  // machine, and its notes below.
  EXPECT_NE(run.out.find("\n3  SUBEST  -               inestable  0.0000        -       -  GRANDE  "
                         "1,2,3\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n   1  inestable aun con el despeje inmediato\n   2  " + note + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n   3  " + no_estimate.substr(2)), std::string::npos) << run.out;
  const std::string csv = ReadFile(folder / "CASO_screen.csv");
  EXPECT_NE(csv.find("\n3,SUBEST,,unstable_at_once,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,,,0,0,,1,,,\"inestable aun con el despeje inmediato; " + note + no_estimate),
            std::string::npos)
      << csv;
  EXPECT_NE(ReadFile(folder / "CASO_screen.html").find("no finito"), std::string::npos);
}

}  // namespace
}  // namespace kirvo::testing
