// Each bus of the case, as its record is read: the prefault voltage as a
// phasor, the current that the bus's generation injects, and the bus's load
// demand as a constant shunt admittance; then its row of the bus table and
// the load's stamp into Ybus.
//
//   th   = TH pi / 180                    (pi the single-precision value)
//   VBUS = single(|V| cos th) + j single(|V| sin th)
//   S*   = single(PG) - j single(QG)      (a zero QG gives -0.0)
//   IINJ = S* / conj(VBUS)                (single operands, ComplexQuotient)
//   W    = (|V| cos th)^2 + (|V| sin th)^2, from the unrounded products
//   GL + jBL = (single(PL) - j single(QL)) / W, or 0 when PL = QL = 0
//
// The current is that of the generation alone: the load is carried by its
// admittance.  A load that draws reactive power (QL > 0) gives a negative,
// inductive BL.
#ifndef KIRVO_NETWORK_LOAD_CONVERSION_H_
#define KIRVO_NETWORK_LOAD_CONVERSION_H_

#include "casedata/case_data.h"
#include "casedata/complex.h"
#include "casedata/network_reader.h"
#include "recordio/unit.h"

namespace kirvo {

// What one bus record turns into.
struct BusConversion {
  ComplexF vbus;
  ComplexF iinj;
  double modulo = 0.0;  // |IINJ|, from the single-precision parts
  double angulo = 0.0;  // angle of IINJ in degrees; 0 when its real part is 0
  double gl = 0.0;
  double bl = 0.0;
};

BusConversion ConvertBus(const BusRecord& bus);

// The bus table heading, written before the first bus record.
void WriteBusTableHeading(RecordUnit& report);

// One row of the bus table.
void WriteBusRow(RecordUnit& report, int node, const Name& name, const BusConversion& bus);

// The closing rule, written after the last bus record.
void WriteBusTableClosing(RecordUnit& report);

// The whole work of bus node `node`: its name stored as the node's name,
// VBUS and IINJ kept, the row written, the load admittance stamped.
void ProcessBusRecord(CaseData& data, RecordUnit& report, int node, const BusRecord& bus);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_LOAD_CONVERSION_H_
