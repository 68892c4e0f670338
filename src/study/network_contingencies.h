// The contingencies of a network screening, each as the screening's
// outputs show it (study/contingencies.h's Contingency: the faulted bus and
// the bus pairs opened, by bus number) and as the sparse search runs it
// (study/network_clearing.h's NetworkContingency).
//
// A contingency is a solid fault at a bus, cleared by opening one
// in-service branch at the bus, or without opening anything.  A branch
// with parallel circuits between the same two buses is named TO:ID, its
// circuit ID (sparse/network_model.h: a PSS/E CKT, or K, its place among
// a MATPOWER file's branches between them, as kirvo run's --open F-T:ID
// names it): each circuit is a contingency of its own.
//
// The automatic list: for each chosen bus, in the network's bus order
// (energized buses only), one contingency per in-service branch at the
// bus, in file order; or, with no_open, the fault at each bus cleared
// without opening.  An opening that splits an energized part of the
// network in two is kept and marked; the search then reports what the
// split network does, or why it cannot be solved.
//
// A list file: one contingency per line, the faulted bus then the
// branches to open, each FROM-TO (every circuit between the two buses) or
// FROM-TO:ID (the circuit of that ID, quotes optional), separated by blanks; blank lines and lines
// starting with '#' are skipped.  A bus that is not energized or a pair
// with no in-service circuit is an IoFailure at its line of the file.
#ifndef KIRVO_STUDY_NETWORK_CONTINGENCIES_H_
#define KIRVO_STUDY_NETWORK_CONTINGENCIES_H_

#include <span>
#include <string>
#include <vector>

#include "sparse/network_model.h"
#include "study/contingencies.h"
#include "study/network_clearing.h"

namespace kirvo {

struct NetworkOutage {
  Contingency shown;
  NetworkContingency run;
};

// buses: the bus numbers to fault, empty for every energized bus; each
// must be energized (else UsageError naming --bus and the number).
std::vector<NetworkOutage> ListNetworkContingencies(const NetworkModel& model,
                                                    const EnergizedPart& part,
                                                    std::span<const long> buses, bool no_open);

std::vector<NetworkOutage> ReadNetworkContingencyList(const NetworkModel& model,
                                                      const EnergizedPart& part,
                                                      const std::string& text,
                                                      const std::string& file_name);

// A MATPOWER contingency table (the chgtab of a function file, as
// MATPOWER's apply_changes takes it): rows "label prob table row col
// chgtype newval", the rows of one label one outage.  Only outages are
// read: a branch's BR_STATUS or a generator's GEN_STATUS replaced by 0
// (CT_TBRCH / CT_TGEN, CT_REP, by name or by MATPOWER's number).  A
// branch outage is a fault at each end of its branches cleared by opening
// them; a generator outage a fault at its bus cleared by tripping it (an
// outage of both kinds: a fault at each of those buses, cleared by all of
// it).  A tripped generator shows among the openings as "NAME-disparo".
// Any other change, a row that names no branch or generator of the case,
// or a table that cannot be read is an IoFailure at its line.  Outages of
// elements out of service are left out and counted in skipped.
// machine_names: per generator of part.generators.
std::vector<NetworkOutage> ReadContingencyTable(const NetworkModel& model,
                                                const EnergizedPart& part,
                                                const std::vector<std::string>& machine_names,
                                                const std::string& text,
                                                const std::string& file_name, int& skipped);

// True when opening the model branches given leaves more connected parts
// among the energized buses than the network has with them closed.
bool SplitsEnergizedPart(const EnergizedPart& part, std::span<const int> opened);

}  // namespace kirvo

#endif  // KIRVO_STUDY_NETWORK_CONTINGENCIES_H_
