/*
 * Prints the prefault state of the network and prepares the matrices that go with it, in a fixed
 * order. The complete matrix is printed and copied first, then the work copy is reduced and
 * printed, and the generated powers come last.
 */
#include "network/prefault_report.h"

#include "network/generated_power.h"
#include "network/kron_reduction.h"
#include "network/matrix_report.h"
#include "recordio/record_format.h"

namespace kirvo {

void PrefaultReport(CaseData& data, const StudyUnits& units) {
  RecordUnit& report = *units.report;
  WriteRecord(report,
              "(//8X,63('-')/,8X,"
              " 'R E D   E N   C O N F I G U R A C I O N   DE    P R E F A L L A'/8X,63('-')//,8X,"
              " 'NOTA 1: En todo lo que sigue,  los valores contenidos  en  cada' /,16X,"
              " 'celda  de  las  Matrices Admitancias  expuestas deberan'/,16X,"
              " 'interpretarse como  PARTE REAL / PARTE IMAGINARIA.')");
  PrintCompleteMatrix(report, data, data.ybus);

  // The reduction overwrites its matrix, so it gets a copy. ybus stays complete for later use, and
  // ystate starts as a second, unreduced copy.
  CopyNodeBlock(data.ywork, data.ybus, data.nt());
  CopyNodeBlock(data.ystate, data.ybus, data.nt());
  // Has to stand between the copy and the printout: it works on the fresh ywork, and
  // PrintReducedMatrix shows what it leaves there.
  ReduceWorkMatrix(data, units);
  PrintReducedMatrix(report, data);

  WriteGeneratedPowerHeading(report, data);
  GeneratedPowerTable(data, report);
}

}  // namespace kirvo
