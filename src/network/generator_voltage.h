// Each generator of the case, as its record is read: the constant internal
// voltage behind its transient reactance, the machine's starting rotor angle
// and inertia coefficient, its row of the generator table and the stamp of
// its reactance link into Ybus.
//
// With V = VBUS(b) and I = IINJ(b) of the generator's bus b (single
// precision) and xd = single(Xd'):
//   E     = V + j xd I:  Re E = Re V - xd Im I,  Im E = Im V + xd Re I,
//           each part formed in double and rounded to single (EGEN)
//   |E|   = sqrt(Re E^2 + Im E^2)     from the single-precision parts
//   DELTA = atan2(Im E, Re E)         radians; left at 0 when Re E is 0
//   M     = H / (f pi)                the swing equation's inertia
//                                     coefficient, pi the single value
// The generator's power is the generation of its bus's record: two machines
// on one bus both use the bus's whole injected current.
#ifndef KIRVO_NETWORK_GENERATOR_VOLTAGE_H_
#define KIRVO_NETWORK_GENERATOR_VOLTAGE_H_

#include "casedata/case_data.h"
#include "casedata/complex.h"
#include "casedata/network_reader.h"
#include "recordio/unit.h"

namespace kirvo {

struct GeneratorVoltage {
  ComplexF egen;
  double magnitude = 0.0;
  bool has_angle = false;  // false when Re E is exactly zero
  double delta = 0.0;      // radians, meaningful when has_angle
};

GeneratorVoltage InternalVoltage(ComplexF v, ComplexF i, double xd);

// The name of an unnamed generator k: "GEN_" and k as one digit (an
// asterisk from 10 on), blank padded.
Name DefaultGeneratorName(int k);

// The generator table heading, written before the free line that precedes
// the generator records.
void WriteGeneratorTableHeading(RecordUnit& report);

// The closing rule, written after the last generator record.
void WriteGeneratorTableClosing(RecordUnit& report);

// The whole work of generator k on bus node b, once its record has been
// read: node name k (or its default), damping, inertia, internal voltage and
// initial angle, the row, the reactance link.
void ProcessGeneratorRecord(CaseData& data, RecordUnit& report, int k, int b,
                            const GeneratorRecord& generator);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_GENERATOR_VOLTAGE_H_
