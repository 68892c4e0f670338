// The complex power that each generator delivers into the prefault network,
// seen through the reduced matrix Ykron (the leading NG x NG block of Ywork
// after the Kron reduction):
//   S(i)  = sum over j = 1 .. NG of Ykron(i,j) E(j)     (the current of i)
//   SG(i) = E(i) conj(S(i))
// S is single precision, rounded after every term (each product and sum
// formed in double); SG is rounded to single.  The active parts become the
// machines' shaft powers PMEC, and their accelerating powers start at 0.
// NOTA 2 tells the reader that these PG should agree with the bus data.
#ifndef KIRVO_NETWORK_GENERATED_POWER_H_
#define KIRVO_NETWORK_GENERATED_POWER_H_

#include "casedata/case_data.h"
#include "casedata/complex.h"
#include "recordio/unit.h"

namespace kirvo {

// SG(i) of generator i from Ykron in data.ywork and EGEN.
ComplexF GeneratedPower(const CaseData& data, int i);

// NOTA 2 and the table heading; the case file's name shows with its first
// 12 characters.
void WriteGeneratedPowerHeading(RecordUnit& report, const CaseData& data);

// For every generator: SG, its row, PMEC := Re SG and PACEL and its kept
// value := PMEC less itself; then the closing rule.
void GeneratedPowerTable(CaseData& data, RecordUnit& report);

}  // namespace kirvo

#endif  // KIRVO_NETWORK_GENERATED_POWER_H_
