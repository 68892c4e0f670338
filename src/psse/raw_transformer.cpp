// Transformers of versions 32 and 33 (psse/raw_reader.h gives the model).
//   line 1: I, J, K, CKT, CW, CZ, CM, MAG1, MAG2, NMETR, 'NAME', STAT, ...
//   line 2: R1-2, X1-2, SBASE1-2 [, R2-3, X2-3, SBASE2-3, R3-1, X3-1,
//           SBASE3-1, VMSTAR, ANSTAR]
//   line 3: WINDV1, NOMV1, ANG1, ...
//   line 4: WINDV2, NOMV2 [, ANG2, ...]
//   line 5 (K not 0): WINDV3, NOMV3, ANG3, ...
#include <cmath>
#include <complex>
#include <string>
#include <utility>

#include "psse/raw_build.h"

namespace kirvo {

namespace {

using Complex = std::complex<double>;

// Ten significant digits for the refusals; std::to_string would show 1.5e-07 as 0.000000.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

struct TransformerCodes {
  long cw = 1, cz = 1, cm = 1;
};

// One winding: its bus (-1 isolated), its ratio in pu of the bus base
// voltage, its phase shift in degrees.
struct Winding {
  int bus = -1;
  double ratio = 1.0;
  double shift = 0.0;
  double nominal_kv = 0.0;  // NOMV, the bus base when 0
};

// Turns WINDV into a ratio in pu of the bus base. On a 230 kV bus, CW 2 with WINDV 241.5 gives
// 241.5 / 230 = 1.05; CW 3 with WINDV 1.05 and NOMV 220 gives 1.05 * 220 / 230 = 1.0043.
// record_line is the line that holds CW, named when the bus has no base voltage to convert with.
Winding ReadWinding(RawBuild& b, const PsseLine& l, int bus, long cw, long record_line) {
  Winding w{.bus = bus};
  const double base_kv = bus >= 0 ? b.out.network.buses[bus].base_kv : 0.0;
  // NOMV is settled before WINDV, because under CW 2 an omitted WINDV takes the nominal voltage.
  w.nominal_kv = RealField(b.text, l, 1, "NOMV", 0.0);
  if (w.nominal_kv == 0.0) w.nominal_kv = base_kv;
  const double windv = RealField(b.text, l, 0, "WINDV", cw == 2 ? w.nominal_kv : 1.0);
  w.shift = RealField(b.text, l, 2, "ANG", 0.0);
  // An isolated bus has no base voltage to divide by; its WINDV is kept as read, and the callers
  // build no branch from it.
  if (bus < 0 || cw == 1) {
    w.ratio = windv;
  } else if (!(base_kv > 0.0)) {
    RefuseRecord(b, record_line, "transformador con CW " + std::to_string(cw) +
                                     " en la barra " +
                                     std::to_string(b.out.network.buses[bus].number) +
                                     " de tension base " + Number(base_kv) + " kV");
  } else {
    w.ratio = cw == 2 ? windv / base_kv : windv * w.nominal_kv / base_kv;
  }
  if (bus >= 0 && !(w.ratio > 0.0)) {
    RefuseRecord(b, l.number, "relacion de transformacion WINDV " + Number(windv) +
                                  " no es positiva");
  }
  return w;
}

// R, X of one winding pair on the system base.
Complex ImpedanceOnSystemBase(RawBuild& b, const PsseLine& l, std::size_t at, long cz) {
  // at is the field of R; X and SBASE follow it, so the pairs 1-2, 2-3 and 3-1 start at 0, 3 and
  // 6.
  const double r = RealField(b.text, l, at, "R", 0.0), x = RealField(b.text, l, at + 1, "X", 0.0);
  if (cz == 1) return Complex(r, x);
  const double winding_base = RealField(b.text, l, at + 2, "SBASE", b.sbase);
  if (!(winding_base > 0.0)) {
    RefuseRecord(b, l.number, "transformador: SBASE del devanado " + Number(winding_base) +
                                  " no es positivo");
  }
  Complex z(r, x);  // CZ 2: pu on the winding base
  if (cz == 3) {    // R: load loss, W; X: |Z|, pu on the winding base
    // Watts to MW, then to pu: 500000 W on 100 MVA gives 0.5 / 100 = 0.005. With |Z| 0.1, X is
    // sqrt(0.01 - 0.000025) = 0.0999; a |Z| below the resistance would put a negative number under
    // the root.
    const double rw = r / 1e6 / winding_base;
    if (std::fabs(x) < rw) {
      RefuseRecord(b, l.number, "transformador (CZ 3): |Z| " + Number(x) +
                                    " menor que la resistencia de las perdidas " + Number(rw));
    }
    z = Complex(rw, std::sqrt(x * x - rw * rw));
  }
  // Impedance in pu grows with the base: 0.1 on a 50 MVA winding is 0.1 * 100 / 50 = 0.2 on a 100
  // MVA system.
  return z * (b.sbase / winding_base);
}

// The magnetising admittance at bus I, pu on the system base.
Complex Magnetising(RawBuild& b, const PsseLine& first, const PsseLine& second, long cm,
                    const Winding& w1) {
  // CM 1 gives the admittance directly. CM 2 gives loss and current, from which the susceptance
  // follows as the other leg of a right triangle, negative because it is inductive. w1 must then
  // have a bus, as its index is used below.
  const double mag1 = RealField(b.text, first, 7, "MAG1", 0.0);
  const double mag2 = RealField(b.text, first, 8, "MAG2", 0.0);
  if (cm == 1) return Complex(mag1, mag2);
  const double winding_base = RealField(b.text, second, 2, "SBASE1-2", b.sbase);
  if (!(winding_base > 0.0)) RefuseRecord(b, second.number, "transformador: SBASE1-2 no es positivo");
  const double g = mag1 / 1e6 / winding_base;  // no-load loss, W
  if (std::fabs(mag2) < g) {
    RefuseRecord(b, first.number, "transformador (CM 2): corriente de vacio MAG2 " + Number(mag2) +
                                      " menor que las perdidas " + Number(g));
  }
  const double base_kv = b.out.network.buses[w1.bus].base_kv;
  // The admittance is in pu of the winding's nominal voltage; moving it to the bus base multiplies
  // it by (base / nominal) squared, 1.093 for 230 over 220 kV. If either voltage is unknown it
  // stays as it is.
  const double voltage = w1.nominal_kv > 0.0 && base_kv > 0.0 ? base_kv / w1.nominal_kv : 1.0;
  return Complex(g, -std::sqrt(mag2 * mag2 - g * g)) * (winding_base / b.sbase) * voltage * voltage;
}

// Refuses unknown codes here, so that the conversions can leave their last case untested. An
// omitted code counts as 1.
TransformerCodes ReadCodes(RawBuild& b, const PsseLine& l) {
  TransformerCodes c{.cw = IntegerField(b.text, l, 4, "CW", 1),
                     .cz = IntegerField(b.text, l, 5, "CZ", 1),
                     .cm = IntegerField(b.text, l, 6, "CM", 1)};
  if (c.cw < 1 || c.cw > 3) RefuseRecord(b, l.number, "transformador: CW " + std::to_string(c.cw) + " no es 1, 2 ni 3");
  if (c.cz < 1 || c.cz > 3) RefuseRecord(b, l.number, "transformador: CZ " + std::to_string(c.cz) + " no es 1, 2 ni 3");
  if (c.cm < 1 || c.cm > 2) RefuseRecord(b, l.number, "transformador: CM " + std::to_string(c.cm) + " no es 1 ni 2");
  return c;
}

// The branch of winding w to the node whose ratio is 1 (the other winding's
// side, or the star), impedance z on the system base seen between the
// ideal transformers, the far side's ratio far.
NetworkBranch WindingBranch(const RawBuild& b, const Winding& w, long to, Complex z, double far) {
  // Moving the far ideal transformer across z multiplies z by its ratio squared and leaves a
  // single tap, the quotient. Ratios 1.05 and 0.95 with X 0.1 give tap 1.1053 and X 0.1 * 0.9025 =
  // 0.09025.
  const Complex referred = z * far * far;
  return NetworkBranch{.from = b.out.network.buses[w.bus].number,
                       .to = to,
                       .r = referred.real(),
                       .x = referred.imag(),
                       .b = 0.0,
                       .tap = w.ratio / far,
                       .shift = w.shift};
}

void AddTwoWinding(RawBuild& b, const PsseLine& first, const TransformerCodes& c, bool on) {
  // The remaining lines are taken before the early return, so that a transformer out of service
  // still leaves the reader at the next record.
  const PsseLine second = ReadRecordLine(b, "transformador");
  const PsseLine third = ReadRecordLine(b, "transformador");
  const PsseLine fourth = ReadRecordLine(b, "transformador");
  const int i = BusIndexOf(b, first, 0, "I"), j = BusIndexOf(b, first, 1, "J");
  if (!on || i < 0 || j < 0) return;
  const Winding w1 = ReadWinding(b, third, i, c.cw, first.number);
  const Winding w2 = ReadWinding(b, fourth, j, c.cw, first.number);
  const Complex z = ImpedanceOnSystemBase(b, second, 0, c.cz);
  NetworkBranch branch = WindingBranch(b, w1, b.out.network.buses[j].number, z, w2.ratio);
  branch.id = TextField(first, 3, "1");
  b.out.network.branches.push_back(std::move(branch));
  const Complex y = Magnetising(b, first, second, c.cm, w1);
  // From pu to MW and Mvar at 1 pu voltage: 0.0005 pu on 100 MVA is 0.05 MW.
  AddBusShunt(b, i, y.real() * b.sbase, y.imag() * b.sbase);
  ++b.out.transformers;
}

// Makes the star point a bus of its own and returns its index. Network buses and their RawBusData
// are two lists under one index, so each gets one entry here.
int AddStarBus(RawBuild& b, const PsseLine& first, const PsseLine& second, int i) {
  // Raising largest_bus itself gives the next star a different number: after 999 come 1000 and
  // 1001.
  const long number = ++b.largest_bus;
  std::string name = TextField(first, 10);
  if (name.empty()) {
    name = TextField(first, 0) + " " + TextField(first, 1) + " " + TextField(first, 2) + " " +
           TextField(first, 3, "1");
  }
  const NetworkBus& bus_i = b.out.network.buses[i];
  b.bus_index[number] = static_cast<int>(b.out.network.buses.size());
  // bus_i refers into the list that grows here: its base voltage is copied into the new bus first,
  // and the reference must not be used afterwards.
  b.out.network.buses.push_back(NetworkBus{.number = number,
                                           .type = BusType::kPQ,
                                           .vm = RealField(b.text, second, 9, "VMSTAR", 1.0),
                                           .va = RealField(b.text, second, 10, "ANSTAR", 0.0),
                                           .base_kv = bus_i.base_kv});
  const RawBusData& data_i = b.out.buses[i];
  b.out.buses.push_back(RawBusData{.name = "ESTRELLA " + name,
                                   .area = data_i.area,
                                   .zone = data_i.zone,
                                   .owner = data_i.owner});
  ++b.out.star_buses;
  return b.bus_index[number];
}

// STAT: 0 out, 1 in, 2 winding 2 out, 3 winding 3 out, 4 winding 1 out.
void AddThreeWinding(RawBuild& b, const PsseLine& first, const TransformerCodes& c, long stat) {
  const PsseLine second = ReadRecordLine(b, "transformador de tres devanados");
  const PsseLine lines[3] = {ReadRecordLine(b, "transformador de tres devanados"),
                             ReadRecordLine(b, "transformador de tres devanados"),
                             ReadRecordLine(b, "transformador de tres devanados")};
  const int buses[3] = {BusIndexOf(b, first, 0, "I"), BusIndexOf(b, first, 1, "J"),
                        BusIndexOf(b, first, 2, "K")};
  if (stat == 0 || buses[0] < 0) return;
  const Complex z12 = ImpedanceOnSystemBase(b, second, 0, c.cz);
  const Complex z23 = ImpedanceOnSystemBase(b, second, 3, c.cz);
  const Complex z31 = ImpedanceOnSystemBase(b, second, 6, c.cz);
  // Splits the pair impedances into star legs whose sums give them back: 0.10 for 1-2, 0.12 for
  // 2-3 and 0.20 for 3-1 give legs of 0.09, 0.01 and 0.11.
  const Complex star[3] = {(z12 + z31 - z23) / 2.0, (z12 + z23 - z31) / 2.0,
                           (z23 + z31 - z12) / 2.0};
  // The index, from 0, of the winding that is out; -1 matches none.
  const int out_winding = stat == 2 ? 1 : stat == 3 ? 2 : stat == 4 ? 0 : -1;
  const int star_bus = AddStarBus(b, first, second, buses[0]);
  const long star_number = b.out.network.buses[star_bus].number;
  Winding w1;
  for (int k = 0; k < 3; ++k) {
    const Winding w = ReadWinding(b, lines[k], buses[k], c.cw, first.number);
    if (k == 0) w1 = w;
    if (k == out_winding || w.bus < 0) continue;
    NetworkBranch branch = WindingBranch(b, w, star_number, star[k], 1.0);
    branch.id = TextField(first, 3, "1");
    b.out.network.branches.push_back(std::move(branch));
  }
  if (out_winding != 0) {
    const Complex y = Magnetising(b, first, second, c.cm, w1);
    AddBusShunt(b, buses[0], y.real() * b.sbase, y.imag() * b.sbase);
  }
  ++b.out.transformers;
}

}  // namespace

void ReadTransformer(RawBuild& b, const PsseLine& first) {
  const TransformerCodes codes = ReadCodes(b, first);
  // The kind of record depends only on whether K is zero, so its sign is dropped.
  const long k = std::labs(IntegerField(b.text, first, 2, "K", 0));
  const long stat = IntegerField(b.text, first, 11, "STAT", 1);
  // STAT 2 to 4 name one winding out of three, so they are refused when K is 0.
  if (stat < 0 || stat > (k == 0 ? 1 : 4)) {
    RefuseRecord(b, first.number, "transformador: STAT " + std::to_string(stat) + " no valido");
  }
  if (k == 0) {
    AddTwoWinding(b, first, codes, stat != 0);
  } else {
    AddThreeWinding(b, first, codes, stat);
  }
}

}  // namespace kirvo
