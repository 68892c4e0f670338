// One fuzz case of the network readers: the first byte chooses the format
// ('M' a MATPOWER case, anything else a PSS/E RAW case read at REV, at
// version 23 or at version 33 by the input's length), the bytes up to the
// first NUL are the network file and the rest, for a RAW case, its DYR
// file.  The network read, its energized part chosen, its admittance
// matrix built and its load flow solved; a RAW case's DYR records read and
// its machines' constants taken.  Only the readers' and the engine's own
// failures may come out: IoFailure, StudyStopped, SparseError.  Shared by
// the fuzz target and the regression tests of its findings.
#ifndef KIRVO_FUZZ_NETWORK_FUZZ_CASE_H_
#define KIRVO_FUZZ_NETWORK_FUZZ_CASE_H_

#include <string>
#include <string_view>

#include "psse/dyr_reader.h"
#include "psse/raw_reader.h"
#include "recordio/io_failure.h"
#include "sparse/bus_admittance.h"
#include "sparse/load_flow.h"
#include "sparse/matpower_network.h"
#include "sparse/network_model.h"
#include "sparse/sparse_error.h"
#include "units/study_units.h"

namespace kirvo::fuzz {

// The network's load flow, when it has an energized part to solve.
inline void SolveNetwork(const NetworkModel& model) {
  const EnergizedPart part = SelectEnergizedPart(model);
  if (part.node_count() == 0) return;
  SolveLoadFlow(model, part, BuildBusAdmittance(model, part));
}

// Returns how the reading ended: "read" or "refused".
inline std::string NetworkFuzzCase(std::string_view all) {
  if (all.empty()) return "refused";
  const bool matpower = all[0] == 'M';
  all.remove_prefix(1);
  std::size_t cut = all.find('\0');
  if (cut == std::string_view::npos) cut = all.size();
  const std::string_view network = all.substr(0, cut);
  const std::string_view dyr = cut < all.size() ? all.substr(cut + 1) : std::string_view();
  try {
    if (matpower) {
      SolveNetwork(ReadMatpowerNetwork(network, "fuzz.m"));
      return "read";
    }
    const int versions[] = {0, 23, 33};
    const RawCase raw = ReadRawCase(network, "fuzz.raw",
                                    RawReadOptions{.version = versions[all.size() % 3],
                                                   .ignore_unsupported = all.size() % 2 == 1});
    const DyrCase machines = ReadDyrCase(dyr, "fuzz.dyr", raw);
    NetworkModel model = raw.network;
    for (const DyrUnit& unit : machines.converters) ConvertToNegativeLoad(model, unit.generator);
    const EnergizedPart part = SelectEnergizedPart(model);
    MachineConstantsOfCase(raw, machines, part, 60.0);
    SolveNetwork(model);
  } catch (const IoFailure&) {
    return "refused";
  } catch (const StudyStopped&) {
    return "refused";
  } catch (const SparseError&) {
    return "refused";
  }
  return "read";
}

}  // namespace kirvo::fuzz

#endif  // KIRVO_FUZZ_NETWORK_FUZZ_CASE_H_
