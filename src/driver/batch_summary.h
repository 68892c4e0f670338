// The closing summary of a batch run on standard output: one line of
// figures, one of the verdict, or the same as one JSON object (--json).
//
//    RESUMEN: 5 periodos, 304 pasos de integracion; separacion angular maxima
//   70.943 grados entre MAQ_2 y MAQ_1 en t = 0.550 s          (one line)
//    VEREDICTO: ESTABLE (la separacion angular queda por debajo de 180.0 grados)
//    VEREDICTO: PIERDE SINCRONISMO (la separacion angular llega a 180.0 grados
//   en t = 0.550 s entre GEN y RED)                           (one line)
//
// The JSON object:
//   {"caso", "carpeta", "periodos", "pasos", "maquinas", "veredicto",
//    "estable", "umbral_grados", "separacion_maxima_grados",
//    "separacion_maxima_entre": [ahead, behind], "separacion_maxima_t_s",
//    "umbral_alcanzado": null or {"t_s", "entre": [ahead, behind]},
//    "archivos": [the files written, in the order of the dialogue's list,
//                 the trace last]}
// The separation figures are null when the run took no step or has one
// machine.
#ifndef KIRVO_DRIVER_BATCH_SUMMARY_H_
#define KIRVO_DRIVER_BATCH_SUMMARY_H_

#include <string>
#include <vector>

namespace kirvo {

struct BatchSummary {
  std::string case_name;      // as run, without folder or suffix
  std::string folder;         // where it ran, as given ("" for the working folder)
  int periods = 0;
  long steps = 0;
  int machines = 0;
  bool has_separation = false;  // a step was taken and there are two machines or more
  double largest = 0.0;         // degrees
  std::string leading, lagging;
  double time_of_largest = 0.0;
  double threshold = 180.0;
  bool stable = true;
  double time_passed = 0.0;     // when not stable
  std::string ahead, behind;
  std::vector<std::string> files;
};

// The two lines, each ending in "\n".
std::string SummaryText(const BatchSummary& summary);

// The JSON object, ending in "\n".
std::string SummaryJson(const BatchSummary& summary);

}  // namespace kirvo

#endif  // KIRVO_DRIVER_BATCH_SUMMARY_H_
