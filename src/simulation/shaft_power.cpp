#include "simulation/shaft_power.h"

#include "recordio/record_format.h"
#include "simulation/item_row.h"

namespace kirvo {

void ApplyShaftPowerEvent(CaseData& data, RecordUnit& report, int k) {
  const Name& machine = data.schedule.barra1[k];
  for (int i = 1; i <= data.ng; ++i) {
    if (data.node_name[i] == machine) data.pmec[i] = data.schedule.rfalla[k];
  }
  // One name-value pair in the format: reversion gives each machine its line.
  ItemRow<2 * kMaxGenerators> list;
  for (int i = 1; i <= data.ng; ++i) {
    list.Add(data.node_name[i]);
    list.Add(data.pmec[i]);
  }
  WriteRecord(report, "(5X'POTENCIA SOBRE EL EJE - MAQUINA ',A8,' = ',F10.5)", list.items());
}

}  // namespace kirvo
