#include "frontend/dialogue.h"

#include "cli/case_name_check.h"
#include "recordio/record_format.h"

namespace kirvo {
namespace {

// Lines 1 to 17 of the banner: the program's name and year, what it does,
// the version line with the build platform, and four credit lines.
constexpr std::string_view kBanner =
    "(/29X,21('=')/30X,'K I R V O   2 0 1 2'/29X,21('=')//"
    "14X,'Programa para el Analisis de Estabilidad Transitoria'/"
    "23X,'en Sistemas Electricos de Potencia'//"
    "21X,'Version 2.3 - GNU/Linux x86-64 - Septiembre 2012'//"
    "28X,'Modelo clasico de maquinas'/"
    "25X,'Integracion predictor-corrector'/"
    "23X,'Reduccion de Kron a nudos internos'/"
    "35X,'Uso academico'///)";

constexpr std::string_view kPrompt = "(3X,'INGRESE EL NOMBRE DEL ARCHIVO CON DATOS [.EST] ... '$)";

constexpr std::string_view kCaseFileLine =
    "( /3X,'EL ARCHIVO CON DATOS PARA LA PRESENTE SIMULACION' ' ES EL ',A34,//)";

constexpr std::string_view kFileList =
    "(/3X,'ARCHIVOS A SER GENERADOS CON RESULTADOS DEL CALCULO:' "
    "//3X,'Preparacion e Inicializacion del caso, y mas .... 'A34/ "
    "3X,'Angulos de par versus tiempo .................... ',A36/ "
    "3X,'Velocidades angulares relativas versus tiempo ... ',A36/ "
    "3X,'Aceleraciones angulares relativas versus tiempo . ',A36/ "
    "3X,'Potencias Acelerantes versus tiempo ............. ',A36/ "
    "3X,'Potencias Electricas generadas versus tiempo .... ',A36//)";

}  // namespace

void WriteBanner(RecordUnit& unit) { WriteRecord(unit, kBanner); }

bool CheckCaseName(RecordUnit& console, std::string_view answer, CaseName& name) {
  if (TrimmedLength(answer) > kMaxCaseNameLength) {
    WriteListDirected(console, {kNameTooLong[0]});
    WriteListDirected(console, {kNameTooLong[1]});
    return false;
  }
  const std::string_view typed = answer.substr(0, TrimmedLength(answer));
  if (const std::size_t at = ControlBytePosition(typed); at != 0) {
    const std::string refusal = ControlByteRefusal(typed, at);
    WriteListDirected(console, {std::string_view(refusal)});
    return false;
  }
  name.Assign(answer.substr(0, std::min(answer.size(), kMaxCaseNameLength)));
  return true;
}

bool AskCaseName(RecordUnit& console, CaseName& name) {
  WriteBanner(console);
  WriteRecord(console, kPrompt);
  FixedText<80> answer;
  ReadRecord(console, "(A80)", {answer});
  return CheckCaseName(console, answer.view(), name);
}

void WriteReportPreamble(const StudyUnits& units, const FileNames& names) {
  WriteBanner(*units.report);
  WriteRecord(*units.report, kCaseFileLine, {names.case_file});
  // The list names the accelerating powers before the electrical powers.
  // A batch run leaves it out of the console, whose lines are then its
  // messages alone; its summary names the files.
  const auto& r = names.results;
  if (units.interactive) {
    WriteRecord(*units.console, kFileList, {names.report, r[0], r[1], r[2], r[4], r[3]});
  }
  WriteRecord(*units.report, kFileList, {names.report, r[0], r[1], r[2], r[4], r[3]});
}

}  // namespace kirvo
