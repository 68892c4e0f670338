/*
 * Turns a bus record into its voltage phasor, injected current and load admittance, and carries
 * the results into the case and the report. ConvertBus is pure arithmetic on the record;
 * ProcessBusRecord stores its results, prints the row and stamps the load. Single and double
 * precision are mixed on purpose along the way, so a changed cast or a changed order of operations
 * can alter the last digits of the results. The table heading and closing rule are separate calls
 * that the caller places around the rows.
 */
#include "network/load_conversion.h"

#include <cmath>

#include "network/admittance_matrix.h"
#include "recordio/record_format.h"

namespace kirvo {

// Example: v = 1, th = 0, pg = 0.8, qg = 0.6 gives iinj = 0.8 - j0.6, modulo 1 and angulo about
// -36.87 degrees. With v = 0.5 and pl = 0.5, w is 0.25 and gl is 2.
BusConversion ConvertBus(const BusRecord& bus) {
  BusConversion out;
  const double th = bus.th * kPi / 180.0;
  const double v_re = bus.v * std::cos(th);
  const double v_im = bus.v * std::sin(th);
  out.vbus = {static_cast<float>(v_re), static_cast<float>(v_im)};

  const ComplexF s_conjugate{static_cast<float>(bus.pg), -static_cast<float>(bus.qg)};
  // Conjugates the rounded vbus, not v_re and v_im, so the current agrees with the voltage that is
  // stored in the case.
  const ComplexF v_conjugate{out.vbus.re, -out.vbus.im};
  out.iinj = ComplexQuotient(s_conjugate, v_conjugate);

  // The single-precision parts are widened first, so that the squares and their sum are formed in
  // double precision.
  const double p_real = out.iinj.re;
  const double p_imag = out.iinj.im;
  out.modulo = std::sqrt(p_real * p_real + p_imag * p_imag);
  // atan2 takes the sign of both parts, so currents in the left half plane get their proper
  // quadrant, within -180 to 180 degrees.
  out.angulo = p_real != 0.0 ? std::atan2(p_imag, p_real) * 180.0 / kPi : 0.0;

  // An unloaded bus gets plain zeros. The formula below would give it a bl of -0.0, and 0 / 0 if
  // the voltage were zero.
  if (bus.pl == 0.0 && bus.ql == 0.0) {
    out.gl = 0.0;
    out.bl = 0.0;
  } else {
    const double w = v_re * v_re + v_im * v_im;
    // The demand is rounded to single precision and widened again before the division, which is
    // then done in double precision.
    out.gl = static_cast<double>(static_cast<float>(bus.pl)) / w;
    out.bl = -static_cast<double>(static_cast<float>(bus.ql)) / w;
  }
  return out;
}

void WriteBusTableHeading(RecordUnit& report) {
  WriteRecord(report,
              "(///3X'CONVERSION DE LAS' ' DEMANDAS DE POTENCIA EN ADMITANCIAS:'///1X,17('-'),"
              " ' R E S U L T A D O S   E N   B A R R A S  ',17('-')//,"
              " 2X,'<- EN BARRA ->   <---- CORRIENTES  INYECTADAS ---->' ' <-ADMITACIAS DE CARGA->'/"
              " 3X'ID   NOMBRE     P. REAL  P.IMAG.   MODULO   ANGULO' '     G-LOAD     B-LOAD',/,"
              "1X,76('-'))");
}

// The eight items must stay in the order of the format: I3 for the node, A8 for the name, four
// F7.3 for the current's parts, modulus and angle, two F8.4 for the load admittance.
void WriteBusRow(RecordUnit& report, int node, const Name& name, const BusConversion& bus) {
  WriteRecord(report, "(2X,I3,3X,A8,1X,4(2X,F7.3),2(3X,F8.4))",
              {node, name, bus.iinj.re, bus.iinj.im, bus.modulo, bus.angulo, bus.gl, bus.bl});
}

void WriteBusTableClosing(RecordUnit& report) { WriteRecord(report, "(1X,76('-'),/)"); }

// The caller passes the node number in the whole matrix, not the position of the record. The name
// has to be stored here for every bus before branch or generator records are read, because those
// refer to buses by name.
void ProcessBusRecord(CaseData& data, RecordUnit& report, int node, const BusRecord& bus) {
  data.node_name[node] = bus.name;
  const BusConversion converted = ConvertBus(bus);
  data.vbus[node] = converted.vbus;
  data.iinj[node] = converted.iinj;
  WriteBusRow(report, node, data.node_name[node], converted);
  StampLoad(data, node, ComplexD{converted.gl, converted.bl});
}

}  // namespace kirvo
