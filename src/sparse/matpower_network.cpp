/*
 * Turns the parsed rows of a MATPOWER case into a NetworkModel by picking values out of fixed
 * column positions. ReadMatpowerNetwork parses the text first and hands the result to
 * NetworkOfMatpowerCase, which checks the base and then converts buses, generators and branches
 * row by row. Only the base and the bus type are checked here; whether a bus number exists or
 * repeats is settled later by SelectEnergizedPart.
 */
#include "sparse/matpower_network.h"

#include "sparse/sparse_error.h"

namespace kirvo {

namespace {

// Column c (1-based, as caseformat numbers them) of a row.
double Column(const MatpowerRow& row, int c) { return row.values[static_cast<std::size_t>(c - 1)]; }

// "FILE:LINE: what", the line left out when it is 0.
[[noreturn]] void Refuse(const MatpowerCase& mpc, long line, const std::string& what) {
  const std::string place = line > 0 ? mpc.file + ":" + std::to_string(line) : mpc.file;
  throw SparseError(SparseErrorKind::kInvalidNetwork, place + ": " + what);
}

NetworkBus BusOfRow(const MatpowerCase& mpc, const MatpowerRow& row) {
  const double type = Column(row, 2);
  // The test runs on the double, before the cast, so 2.5 is refused instead of being cut to 2. The
  // accepted values are those of BusType, which lets the cast below stand without a table.
  if (type != 1.0 && type != 2.0 && type != 3.0 && type != 4.0) {
    Refuse(mpc, row.line, "BUS_TYPE " + SparseNumber(type) + " no es 1, 2, 3 ni 4");
  }
  return NetworkBus{.number = static_cast<long>(Column(row, 1)),
                    .type = static_cast<BusType>(static_cast<int>(type)),
                    .pd = Column(row, 3),
                    .qd = Column(row, 4),
                    .gs = Column(row, 5),
                    .bs = Column(row, 6),
                    .vm = Column(row, 8),
                    .va = Column(row, 9),
                    .base_kv = Column(row, 10)};
}

// The upper reactive limit comes before the lower one in the row. The id stays empty, so
// GeneratorId numbers the generator by its place.
NetworkGenerator GeneratorOfRow(const MatpowerRow& row) {
  return NetworkGenerator{.bus = static_cast<long>(Column(row, 1)),
                          .pg = Column(row, 2),
                          .qg = Column(row, 3),
                          .qmax = Column(row, 4),
                          .qmin = Column(row, 5),
                          .vg = Column(row, 6),
                          .mbase = Column(row, 7),
                          .in_service = Column(row, 8) > 0.0,
                          .pmax = Column(row, 9)};
}

// Columns 6 to 8, the ratings, are passed over, hence the jump from b to tap.
NetworkBranch BranchOfRow(const MatpowerRow& row) {
  return NetworkBranch{.from = static_cast<long>(Column(row, 1)),
                       .to = static_cast<long>(Column(row, 2)),
                       .r = Column(row, 3),
                       .x = Column(row, 4),
                       .b = Column(row, 5),
                       .tap = Column(row, 9),
                       .shift = Column(row, 10),
                       .in_service = Column(row, 11) > 0.0};
}

}  // namespace

NetworkModel NetworkOfMatpowerCase(const MatpowerCase& mpc) {
  // Written as a negation so that a NaN base is refused along with zero and negative ones; later
  // code divides by it.
  if (!(mpc.base_mva > 0.0)) {
    Refuse(mpc, 0, "mpc.baseMVA " + SparseNumber(mpc.base_mva) + " no es positivo");
  }
  NetworkModel model;
  model.name = mpc.file;
  model.base_mva = mpc.base_mva;
  for (const MatpowerRow& row : mpc.bus.rows) model.buses.push_back(BusOfRow(mpc, row));
  for (const MatpowerRow& row : mpc.gen.rows) model.generators.push_back(GeneratorOfRow(row));
  for (const MatpowerRow& row : mpc.branch.rows) model.branches.push_back(BranchOfRow(row));
  return model;
}

NetworkModel ReadMatpowerNetwork(std::string_view text, const std::string& file) {
  return NetworkOfMatpowerCase(ReadMatpowerCase(text, file));
}

}  // namespace kirvo
