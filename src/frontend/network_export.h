// `kirvo export NAME` of a network run: the table of NAME.h5
// (sparse/network_results.h) in the shape of a case run's export
// (export_command.h), with the quantities the network run keeps:
//   t [s]
//   per machine M, in the file's order:
//     DELTA M [grados]   rotor angle
//     OMEGA M [rad/s]    speed deviation
//     PELEC M [pu]       electrical power, system base
//     PMEC M [pu]        mechanical power, system base
//   per saved bus B, in the file's order:
//     VM B [pu]          voltage magnitude
//     VA B [grados]      voltage angle
// CSV one row per sample; JSON {"caso", "archivo_de_datos" (the network
// file), "maquinas", "columnas", "datos": {column: [values]}}.  A value
// that is not finite is an empty field in CSV and null in JSON.  The file
// is read a block of samples at a time (CSV) or a column at a time (JSON),
// so that memory holds one block or one column, not the run.
#ifndef KIRVO_FRONTEND_NETWORK_EXPORT_H_
#define KIRVO_FRONTEND_NETWORK_EXPORT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/export_command.h"
#include "sparse/network_results_reader.h"

namespace kirvo {

std::vector<std::string> NetworkExportColumns(const NetworkResultsReader& results);

void WriteNetworkExport(const std::string& name, const NetworkResultsReader& results,
                        ExportFormat format, const std::function<void(std::string_view)>& write);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_NETWORK_EXPORT_H_
