// One fuzz case of the importer: the bytes are split at their first NUL (or
// in the middle) into a MATPOWER case and a machine table; both are read,
// the study's network is built, the load flow solved and the case file
// written in memory, with a fault at the first bus cleared at once (Q
// limits held every other case).  Only the importer's own failures may come
// out: an ImportError, or the refusal of a count past the capacities.  Shared
// by the fuzz target and the regression tests of its findings.
#ifndef KIRVO_FUZZ_IMPORT_FUZZ_CASE_H_
#define KIRVO_FUZZ_IMPORT_FUZZ_CASE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "casedata/case_writer.h"
#include "importer/import_error.h"
#include "importer/imported_case.h"
#include "importer/imported_description.h"
#include "importer/load_flow.h"
#include "importer/machine_table.h"
#include "importer/matpower_reader.h"

namespace kirvo::fuzz {

// Returns how the import ended: "written" or "refused".
inline std::string ImportFuzzCase(std::string_view all) {
  std::size_t cut = all.find('\0');
  if (cut == std::string_view::npos) cut = all.size() / 2;
  const std::string_view matpower = all.substr(0, cut);
  const std::string_view machines = cut < all.size() ? all.substr(cut + 1) : std::string_view();
  try {
    const kirvo::MatpowerCase mpc = kirvo::ReadMatpowerCase(matpower, "fuzz.m");
    kirvo::MachineTable table = kirvo::ReadMachineTable(machines, "fuzz.csv");
    const kirvo::ImportedCase c = kirvo::BuildImportedCase(mpc, table);
    kirvo::EventPlan events;
    if (!c.buses.empty()) {
      events.fault_bus = 0;
      events.clear_time = 0.2;
    }
    const Eigen::MatrixXcd network = kirvo::StudyNetworkMatrix(c);
    kirvo::LoadFlowOptions options;
    options.enforce_q_limits = all.size() % 2 == 1;
    const kirvo::LoadFlowResult flow = kirvo::SolveLoadFlow(c, network, options);
    kirvo::WriteCaseText(
        kirvo::DescribeImportedCase(c, flow, network, events, 60.0, "fuzz.m").description);
  } catch (const kirvo::ImportError&) {
    return "refused";
  } catch (const kirvo::StudyStopped&) {
    return "refused";
  }
  return "written";
}

}  // namespace kirvo::fuzz

#endif  // KIRVO_FUZZ_IMPORT_FUZZ_CASE_H_
