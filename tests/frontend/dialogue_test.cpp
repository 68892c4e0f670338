// End-to-end tests of the console dialogue, the name check and the file set,
// run on the built program in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace kirvo::testing {
namespace {

// A negative count must not reach this function: converted to the string's size type it becomes
// huge and the constructor throws.
std::string Blanks(int n) { return std::string(n, ' '); }

// The banner, line by line as the dialogue lays it out.
std::vector<std::string> BannerLines() {
  // The rule of 21 signs fills columns 30 to 50 and the 19-character title fills columns 31 to 49.
  // The blank lines at both ends are compared too. The console tests and the report test share
  // these lines, so an edit here changes what is expected of both.
  return {"",
          Blanks(29) + std::string(21, '='),
          Blanks(30) + "K I R V O   2 0 1 2",
          Blanks(29) + std::string(21, '='),
          "",
          Blanks(14) + "Programa para el Analisis de Estabilidad Transitoria",
          Blanks(23) + "en Sistemas Electricos de Potencia",
          "",
          Blanks(21) + "Version 2.3 - GNU/Linux x86-64 - Septiembre 2012",
          "",
          Blanks(28) + "Modelo clasico de maquinas",
          Blanks(25) + "Integracion predictor-corrector",
          Blanks(23) + "Reduccion de Kron a nudos internos",
          Blanks(35) + "Uso academico",
          "",
          "",
          ""};
}

// The last line gets its CR LF as well, so an empty element stands for a blank line and an empty
// list gives no text at all.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Kept without a line end, because what the program writes next continues on the same line.
const std::string kPrompt = "   INGRESE EL NOMBRE DEL ARCHIVO CON DATOS [.EST] ... ";

// Needs s no longer than n, since the subtraction is unsigned and would wrap. "CASO1.SAL" padded
// to 34 gets 25 trailing blanks.
std::string Padded(const std::string& s, std::size_t n) { return s + Blanks(n - s.size()); }

// The widths fit the longest accepted stem exactly: 30 characters plus ".SAL" make 34, and 30 plus
// "_d.ADF" make 36. The trailing blanks are part of the expected text.
std::vector<std::string> FileListLines(const std::string& stem) {
  return {"",
          "   ARCHIVOS A SER GENERADOS CON RESULTADOS DEL CALCULO:",
          "",
          "   Preparacion e Inicializacion del caso, y mas .... " + Padded(stem + ".SAL", 34),
          "   Angulos de par versus tiempo .................... " + Padded(stem + "_d.ADF", 36),
          "   Velocidades angulares relativas versus tiempo ... " + Padded(stem + "_w.ADF", 36),
          "   Aceleraciones angulares relativas versus tiempo . " + Padded(stem + "_a.ADF", 36),
          "   Potencias Acelerantes versus tiempo ............. " + Padded(stem + "_P.ADF", 36),
          "   Potencias Electricas generadas versus tiempo .... " + Padded(stem + "_E.ADF", 36),
          "",
          ""};
}

// The limit applies to the answer as typed, leading blanks included: 25 blanks and the six letters
// and digits of CASO01 make 31, one too many. This refusal has status 2, unlike the status 1 of a
// file or console failure.
TEST(CaseNameCheck, NameLongerThanThirtyIsRefusedOnThePromptLineAndNothingIsCreated) {
  struct Case {
    std::string answer;
  } cases[] = {{std::string(31, 'A')}, {Blanks(25) + "CASO01"}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    std::string input = c.answer + "\n";
    ProgramResult run = RunKirvo(folder, input.c_str());
    EXPECT_EQ(run.status, 2) << c.answer;
    EXPECT_EQ(run.out, Join(BannerLines()) + kPrompt +
                           " ERROR: EL NOMBRE DEL ARCHIVO FUENTE\r\n"
                           " SUPERA LOS  30 CARACTERES ADMITIDOS\r\n");
    EXPECT_TRUE(folder.Files().empty());
  }
}

// The answer is used as it stands: leading blanks and lower case are kept, and the extension is
// added even to a name that already has it or to an empty one.
TEST(CaseNameCheck, AcceptedNamesLookForTheirCaseFileAndCreateNothingWhenItIsMissing) {
  struct Case {
    std::string answer;
    std::string case_file;
  } cases[] = {
      {std::string(30, 'B'), std::string(30, 'B') + ".EST"},
      // Characters beyond the 80th are never looked at.
      {std::string(30, 'C') + Blanks(50) + "XYZ", std::string(30, 'C') + ".EST"},
      {"  caso1", "  caso1.EST"},
      {"CASO1.EST", "CASO1.EST.EST"},
      {"", ".EST"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    // The answer ends in CR LF here. If the CR counted as part of the name, the 30-character
    // answer would be 31 long and refused.
    std::string input = c.answer + "\r\n";
    ProgramResult run = RunKirvo(folder, input.c_str());
    EXPECT_EQ(run.status, 1) << c.answer;
    EXPECT_NE(run.err.find("case file '" + c.case_file + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Cannot open file"), std::string::npos) << run.err;
    EXPECT_TRUE(folder.Files().empty()) << c.answer;
  }
}

// An empty input and a closed one fail for different reasons but with the same status, and before
// any name is known, so no file may appear.
TEST(ConsoleInput, EndOrClosedStandardInputAtThePromptIsAnInputFailure) {
  struct Case {
    const char* input;  // nullptr: standard input closed
    const char* reason;
  } cases[] = {{"", "End of file"}, {nullptr, "Read failed"}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    ProgramResult run = RunKirvo(folder, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("kirvo: console"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_TRUE(folder.Files().empty());
  }
}

TEST(Preamble, ReportAndConsoleShowTheFileListAndOldOutputsSurviveAnEarlyEnd) {
  ScratchFolder folder;
  WriteFile(folder / "CASO1.EST", "");  // ends before its first title
  WriteFile(folder / "CASO1_d.ADF", "old angles\r\n");
  WriteFile(folder / "CASO1.SAL", "an old report that is much longer than the new one\r\n");
  // The first line answers the prompt and the empty second one passes the pause, so the run gets
  // as far as reading the case file.
  ProgramResult run = RunKirvo(folder, "CASO1\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("case file 'CASO1.EST', record 1"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("End of file"), std::string::npos) << run.err;

  // The file list's leading slash ends the prompt line.
  std::vector<std::string> console = FileListLines("CASO1");
  // The list's first blank line gives way to the prompt, and the CR LF that Join adds then ends
  // the prompt line.
  console.front() = kPrompt;
  console.push_back("");
  console.push_back(Blanks(18) + "PRESIONE CUALQUIER TECLA PARA PROSEGUIR");
  EXPECT_EQ(run.out, Join(BannerLines()) + Join(console));

  std::vector<std::string> report = BannerLines();
  report.push_back("");
  report.push_back("   EL ARCHIVO CON DATOS PARA LA PRESENTE SIMULACION ES EL " +
                   Padded("CASO1.EST", 34));
  report.push_back("");
  report.push_back("");
  // In the report no prompt precedes the list, so its leading blank line stays.
  for (const auto& line : FileListLines("CASO1")) report.push_back(line);
  report.push_back("");
  report.push_back(Blanks(3) + "TITULOS:");
  report.push_back("");
  EXPECT_EQ(ReadFile(folder / "CASO1.SAL"), Join(report));
  // The report has been rewritten by now, but a result file that existed keeps its old rows, while
  // one that did not exist is created empty.
  EXPECT_EQ(ReadFile(folder / "CASO1_d.ADF"), "old angles\r\n");
  EXPECT_EQ(ReadFile(folder / "CASO1_w.ADF"), "");
  EXPECT_EQ(folder.Files(),
            (std::set<std::string>{"CASO1.EST", "CASO1.SAL", "KIRVOPAX.DBG", "CASO1_d.ADF",
                                   "CASO1_w.ADF", "CASO1_a.ADF", "CASO1_E.ADF", "CASO1_P.ADF"}));
}

TEST(ConsoleInput, ClosedStandardInputAtThePauseIsAnInputFailureAndKeepsThePreamble) {
  ScratchFolder folder;
  WriteFile(folder / "CASO1.EST", "TITULO\n");
  // Only the prompt gets an answer, so the input ends at the pause. The file list is written
  // before the pause and the titles heading after it, which is why the report must hold the first
  // and lack the second.
  ProgramResult run = RunKirvo(folder, "CASO1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("console"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("End of file"), std::string::npos) << run.err;
  std::string report = ReadFile(folder / "CASO1.SAL");
  EXPECT_NE(report.find("ARCHIVOS A SER GENERADOS"), std::string::npos);
  EXPECT_EQ(report.find("TITULOS:"), std::string::npos);
}

}  // namespace
}  // namespace kirvo::testing
