// `kirvo export NAME` of a network run: the table of NAME.h5
// (sparse/network_results.h) in the shape of a case run's export
// (export_command.h), with the quantities the network run keeps:
//   time_s
//   per machine M, in the file's order:
//     angle_deg[M]            rotor angle
//     speed_rad_per_s[M]      speed deviation
//     electrical_power_pu[M]  electrical power, system base
//     mechanical_power_pu[M]  mechanical power, system base
//   per saved bus B, in the file's order:
//     voltage_pu[B]           voltage magnitude
//     voltage_angle_deg[B]    voltage angle
// CSV one row per sample; JSON {"schema_version", "case", "case_file" (the
// network file), "machines", "columns", "data": {column: [values]}}.  A value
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
