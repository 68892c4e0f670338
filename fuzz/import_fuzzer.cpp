// Fuzz target: `kirvo import` on arbitrary input, short of the files.  The
// input is a MATPOWER case text, optionally followed by a line "%%%%" and
// a machine table (without one, a table with a row per generator bus is
// made up from the case).  Reading, building the study's view, the load
// flow and the writing of the case text may only end in an ImportError;
// anything else (a crash, a sanitizer report, another exception, a hang)
// is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "importer/case_writer.h"
#include "importer/import_error.h"
#include "importer/imported_case.h"
#include "importer/load_flow.h"
#include "importer/machine_table.h"
#include "importer/matpower_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t split = input.find("\n%%%%\n");
  const std::string_view case_text = input.substr(0, split);
  try {
    const kirvo::MatpowerCase mpc = kirvo::ReadMatpowerCase(case_text, "caso.m");
    std::string table_text;
    if (split != std::string_view::npos) {
      table_text = std::string(input.substr(split + 6));
    } else {
      table_text = "bus,H,xd,D\n";
      for (const kirvo::MatpowerRow& row : mpc.gen.rows) {
        const double bus = row.values[0];
        if (bus > -1e15 && bus < 1e15) {
          table_text += std::to_string(static_cast<long long>(bus)) + ",5,0.2,0\n";
        }
      }
    }
    kirvo::MachineTable table = kirvo::ReadMachineTable(table_text, "maq.csv");
    const kirvo::ImportedCase c = kirvo::BuildImportedCase(mpc, table);
    const Eigen::MatrixXcd network = kirvo::StudyNetworkMatrix(c);
    const kirvo::LoadFlowResult flow = kirvo::SolveLoadFlow(c, network, {});
    kirvo::EventPlan events;
    events.fault_bus = 0;
    events.clear_time = 0.2;
    kirvo::WriteCaseText(c, flow, network, events, 60.0, "caso.m");
  } catch (const kirvo::ImportError&) {
  }
  return 0;
}
