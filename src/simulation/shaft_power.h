// The shaft-power change of a normal-configuration (CN) event.
//
// Every machine i = 1 .. NG whose 8-character name equals the event's BARRA1
// (blank-padded comparison, case significant) takes the event's RFALLA as
// its shaft power PMEC(i); a name that matches no machine changes nothing.
// The new PMEC holds until another CN event changes it.  Then every
// machine's PMEC is listed in the report, one line per machine:
//   "     POTENCIA SOBRE EL EJE - MAQUINA " name " = " PMEC (F10.5)
#ifndef KIRVO_SIMULATION_SHAFT_POWER_H_
#define KIRVO_SIMULATION_SHAFT_POWER_H_

#include "casedata/case_data.h"
#include "recordio/unit.h"

namespace kirvo {

void ApplyShaftPowerEvent(CaseData& data, RecordUnit& report, int k);

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_SHAFT_POWER_H_
