/*
 * Writes the pause prompt and the refusal line through the caller's units, and ends a run by
 * throwing StudyStopped.
 */
#include "units/study_units.h"

#include "recordio/record_format.h"

namespace kirvo {

void PauseForKey(const StudyUnits& units) {
  if (!units.interactive) return;
  WriteRecord(*units.console, "( /18X'PRESIONE CUALQUIER TECLA PARA PROSEGUIR')");
  FixedText<1> key;
  ReadRecord(*units.console, "(A1)", {key});
}

void RefuseCase(const StudyUnits& units, std::string_view detail) {
  std::string line = " *** CASO RECHAZADO: ";
  line.append(detail);
  // Both units get the line before the throw, because a catcher takes the messages as already
  // written.
  units.console->PutRecord(line);
  units.report->PutRecord(line);
  throw StudyStopped{StudyStopped::Kind::kRefused, std::string(detail)};
}

void AbortRun(std::string reason) {
  throw StudyStopped{StudyStopped::Kind::kAborted, std::move(reason)};
}

}  // namespace kirvo
