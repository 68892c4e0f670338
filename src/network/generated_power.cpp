/*
 * Computes each generator's complex power from the reduced network and prints it as a table. The
 * table routine also sets the shaft and accelerating powers, so it changes the machines' starting
 * state as well as the report. It must run after the internal voltages are known and ywork has
 * been reduced.
 */
#include "network/generated_power.h"

#include "recordio/record_format.h"

namespace kirvo {

ComplexF GeneratedPower(const CaseData& data, int i) {
  ComplexF s{0.0f, 0.0f};
  for (int j = 1; j <= data.ng; ++j) {
    const ComplexD& y = data.ywork(i, j);
    const double e_re = data.egen[j].re;
    const double e_im = data.egen[j].im;
    const double term_re = y.re * e_re - y.im * e_im;
    const double term_im = y.re * e_im + y.im * e_re;
    // The running sum is narrowed to float after each term, so the result depends on the order of
    // j; summing in double and rounding once could change the last digits.
    s.re = static_cast<float>(static_cast<double>(s.re) + term_re);
    s.im = static_cast<float>(static_cast<double>(s.im) + term_im);
  }
  const double e_re = data.egen[i].re;
  const double e_im = data.egen[i].im;
  const double s_re = s.re;
  const double s_im = s.im;
  // This is E times the conjugate of the current: E = 1 and S = 0.5 - j0.2 give 0.5 + j0.2, so
  // lagging current counts as positive reactive power.
  return {static_cast<float>(e_re * s_re + e_im * s_im),
          static_cast<float>(e_im * s_re - e_re * s_im)};
}

void WriteGeneratedPowerHeading(RecordUnit& report, const CaseData& data) {
  WriteRecord(report,
              "(//5X,'NOTA 2: Las Potencias Electricas Activas Generadas','  y  anotadas en'/"
              "13X,'la Tabla siguiente, se calcularon en',' base a la ecuacion ...'//"
              "13X,'SG(i) = E`(i) * CONGJ {SUMATORIA [Ykron(i,j) * E`(j)]}'/"
              "17X,'con i = 1, 2, ..., NG  y  j = 1, 2, ..., NG'//"
              "13X,'y deben concordar con los valores de  \"PG\"  que  figuran'/"
              "13X,'en el lote de \"Datos de Barras\" del archivo ',A12//"
              "18X,37('-')/18X,'< GENERADOR >< POTENCIAS  GENERADAS >'/"
              "19X,'ID  NOMBRE  <  ACTIVA  >< REACTIVA >'/18X,37('-'))",
              {data.file_names.case_file});
}

void GeneratedPowerTable(CaseData& data, RecordUnit& report) {
  for (int i = 1; i <= data.ng; ++i) {
    data.sg[i] = GeneratedPower(data, i);
    WriteRecord(report, "(19X,I2,2X,A8,2(1X,F10.4))",
                {i, data.node_name[i], data.sg[i].re, data.sg[i].im});
    // Shaft power takes the already rounded active part, the same value the row prints from.
    data.pmec[i] = data.sg[i].re;
    // Zero for any finite power, so the rotors start with no accelerating power, in both the
    // current and the kept value.
    data.machine[i].pacel = data.pmec[i] - data.pmec[i];
    data.machine[i].previous_pacel = data.machine[i].pacel;
  }
  WriteRecord(report, "(18X,37('-'))");
}

}  // namespace kirvo
