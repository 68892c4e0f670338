// The case description (casedata/case_description.h) of an imported case:
// what `kirvo import` writes into NAME.EST, through the one case-file
// writer (casedata/case_writer.h).  Every real in it is the value its
// eight-column field holds (WrittenValue, imported_case.h), so that the
// description is the case the study will read.
//
// The bus records carry the load flow: |V| and the angle (in degrees with
// the study's value of pi, so that the study gets back the solved angle),
// and PG + jQG, PL + jQL recomputed from the voltages as written:
//   PL + jQL = PD + jQD + (GS - jBS)|V|^2                 (shunts as load)
//   PG + jQG = V conj(sum_j Y_ij V_j) + PL + jQL          (machine buses)
// so that each machine's bus balances exactly with the written voltages.
// At a bus without machine the rounding of V and the angle to eight
// columns would leave a mismatch (up to some 1e-4 pu next to a short
// line); its load is written instead as the power the network draws there,
// -V conj(sum_j Y_ij V_j), which differs from PD + jQD + shunts by that
// mismatch (the largest difference is reported in the summary).  The
// written case is thus an equilibrium to the eight-column rounding of its
// powers, about 1e-6 pu.
//
// Events: CN at 0; with a fault, F3 at the fault time, and at the clearing
// time EF followed by one AE per branch to open; FS at the end.  Every
// period has the same step; the report shows a row every 10 ms (or every
// step when the step is longer), the result files every step.
//
// The titles: "CASO IMPORTADO DE <source>: N BARRAS, M MAQUINAS" and the
// MATPOWER case's title, each cut to the 75 columns a title holds.  The
// headings are left empty: the writer puts the usual ones.
#ifndef KIRVO_IMPORTER_IMPORTED_DESCRIPTION_H_
#define KIRVO_IMPORTER_IMPORTED_DESCRIPTION_H_

#include <string>
#include <vector>

#include <Eigen/Dense>

#include "casedata/case_description.h"
#include "importer/imported_case.h"
#include "importer/load_flow.h"

namespace kirvo {

struct EventPlan {
  int fault_bus = -1;  // bus index, -1: no fault
  double fault_time = 0.1;
  double clear_time = -1.0;  // < 0: the fault is not cleared
  std::vector<int> open_links;  // link indices opened at the clearing time
  double end_time = 3.0;
  double step = 0.001;
};

struct ImportedDescription {
  CaseDescription description;
  double load_adjustment = 0.0;  // largest |written load - (PD + jQD + shunts)|
  long adjusted_bus = 0;         // its MATPOWER bus number
};

// Throws ImportError naming the MATPOWER bus (or "frecuencia", the event
// times) when a value cannot be written in its field.
ImportedDescription DescribeImportedCase(const ImportedCase& c, const LoadFlowResult& flow,
                                         const Eigen::MatrixXcd& network, const EventPlan& events,
                                         double frequency, const std::string& source_name);

}  // namespace kirvo

#endif  // KIRVO_IMPORTER_IMPORTED_DESCRIPTION_H_
