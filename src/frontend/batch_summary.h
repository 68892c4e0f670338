// The closing summary of a batch run on standard output: one line of
// figures and one of the verdict, or the same as one JSON object (--json).
//
//    RESUMEN: 5 periodos, 304 pasos de integracion; separacion angular maxima
//   70.943 grados entre MAQ_2 y MAQ_1 en t = 0.550 s          (one line)
//    VEREDICTO: ESTABLE (la separacion angular queda por debajo de 180.0 grados)
//    VEREDICTO: PIERDE SINCRONISMO (la separacion angular llega a 180.0 grados
//   en t = 0.550 s entre GEN y RED)                           (one line)
//
// A run whose state stops being finite says so in both lines instead of
// the separation ("el estado de la maquina M deja de ser finito en t = ...")
// and does not keep synchronism.
//
// The JSON object, every time in seconds and every angle in degrees at the
// full precision the study held:
//   {"schema_version": 1, "case", "folder", "case_file", "periods", "steps",
//    "machines": [names in the order of the case file],
//    "verdict": "ESTABLE" or "PIERDE SINCRONISMO", "stable": bool,
//    "threshold_deg", "largest_separation_deg",
//    "largest_separation_between": [ahead, behind], "largest_separation_time_s",
//    "threshold_reached": null or {"time_s", "between": [ahead, behind]},
//    "non_finite_state": null or {"machine", "time_s"},
//    "files": [the files written, as paths from the working folder, in
//              the order of the dialogue's list, the trace last]}
// The separation figures are null when the run took no step, has one
// machine or went non-finite.
#ifndef KIRVO_FRONTEND_BATCH_SUMMARY_H_
#define KIRVO_FRONTEND_BATCH_SUMMARY_H_

#include <string>
#include <vector>

#include "study/run_result.h"

namespace kirvo {

struct BatchSummary {
  std::string case_name;  // as run, without folder or suffix
  std::string folder;     // where it ran, as typed ("" for the working folder)
  int periods = 0;
  long steps = 0;
  std::vector<std::string> machines;
  bool has_separation = false;  // finite steps were taken and there are two machines or more
  double largest = 0.0;
  std::string leading, lagging;
  double time_of_largest = 0.0;
  bool non_finite = false;
  std::string non_finite_machine;
  double non_finite_time = 0.0;
  double threshold = 180.0;
  bool stable = true;
  bool reached = false;  // the threshold was reached (then not stable)
  double time_reached = 0.0;
  std::string ahead, behind;
  std::vector<std::string> files;  // names in the case's folder
};

// The verdict's figures, its machines named from summary.machines.
void SetVerdict(BatchSummary& summary, const RunVerdict& verdict);

// The two lines, each ending in "\n".
std::string SummaryText(const BatchSummary& summary);

// The JSON object, ending in "\n".
std::string SummaryJson(const BatchSummary& summary);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_BATCH_SUMMARY_H_
