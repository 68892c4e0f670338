/*
 * Turns each generator record into a machine ready for the study. The bus voltage and injected
 * current give the voltage behind the reactance, whose angle becomes the starting rotor angle; the
 * results are stored, printed as a row and followed by the stamp of the reactance link. The bus
 * values and the frequency must therefore be in place before a generator is processed.
 */
#include "network/generator_voltage.h"

#include <cmath>

#include "network/admittance_matrix.h"
#include "recordio/record_format.h"

namespace kirvo {

GeneratorVoltage InternalVoltage(ComplexF v, ComplexF i, double xd) {
  const double xs = static_cast<float>(xd);
  const double e_re = static_cast<double>(v.re) - xs * static_cast<double>(i.im);
  const double e_im = static_cast<double>(v.im) + xs * static_cast<double>(i.re);
  GeneratorVoltage out;
  out.egen = {static_cast<float>(e_re), static_cast<float>(e_im)};
  const double re = out.egen.re;
  const double im = out.egen.im;
  out.magnitude = std::sqrt(re * re + im * im);
  // The test looks at the rounded real part alone, so a purely imaginary voltage also reports no
  // angle, though its magnitude is still valid.
  if (re != 0.0) {
    out.has_angle = true;
    out.delta = std::atan2(im, re);
  }
  return out;
}

Name DefaultGeneratorName(int k) {
  Name name;
  WriteInternal(name.span(), "(4HGEN_,I1)", {k});
  return name;
}

void WriteGeneratorTableHeading(RecordUnit& report) {
  WriteRecord(report,
              "(///3X,'OBTENCION DE LAS TENSIONES DETRAS DE LAS',' REACTANCIAS TRANSITORIAS:'//"
              "1X,13('-'),' R E S U L T A D O S   E N   G E N E R A D O R E S  ',13('-')//"
              "1X,'< GENERADOR >< CONECTADO A >< Xd`',' ><  H  ><  D  >',"
              "'<-- TENSION DETRAS DE Xd`',' -->'/"
              "'  ID  NOMBRE    ID  NOMBRE',11X,'[SEG]  [SEG] P. REAL P.IMAG. MODULO ANGULO'/"
              "1X,78('-'))");
}

void WriteGeneratorTableClosing(RecordUnit& report) { WriteRecord(report, "(1X,78('-')/)"); }

void ProcessGeneratorRecord(CaseData& data, RecordUnit& report, int k, int b,
                            const GeneratorRecord& generator) {
  data.node_name[k] = generator.name;
  if (data.node_name[k] == "") data.node_name[k] = DefaultGeneratorName(k);
  data.damping[k] = generator.d;
  // The frequency must be nonzero; H = 5 at 60 Hz gives about 0.0265.
  data.inertia[k] = generator.h / (data.f * kPi);

  const GeneratorVoltage voltage = InternalVoltage(data.vbus[b], data.iinj[b], generator.xd);
  data.egen[k] = voltage.egen;
  data.egen_magnitude[k] = voltage.magnitude;
  // Without an angle the machine keeps the delta it already held, and the row below prints that
  // stored value.
  if (voltage.has_angle) data.machine[k].delta = voltage.delta;

  const double angle_degrees = data.machine[k].delta * 180.0 / kPi;
  WriteRecord(report, "( 2(2X,I2,2X,A8),1X,F7.5,F7.3,F7.4,2F7.3,F8.4,F7.2)",
              {k, data.node_name[k], b, data.node_name[b], generator.xd, generator.h, generator.d,
               voltage.egen.re, voltage.egen.im, voltage.magnitude, angle_degrees});
  // Two machines on the same bus each add their own admittance to its diagonal, while their
  // internal nodes k stay separate.
  StampGeneratorLink(data, k, b, generator.xd);
}

}  // namespace kirvo
