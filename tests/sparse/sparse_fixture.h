// Helpers of the sparse engine's tests: the example MATPOWER cases of the
// repository, read as text, and a dense Ybus formed straight from a case's
// rows, without the engine's network model, layout or stamps.
#ifndef KIRVO_TESTS_SPARSE_SPARSE_FIXTURE_H_
#define KIRVO_TESTS_SPARSE_SPARSE_FIXTURE_H_

#include <complex>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include <Eigen/Dense>

#include "importer/machine_table.h"
#include "importer/matpower_reader.h"
#include "sparse/classical_machines.h"
#include "sparse/matpower_network.h"

namespace kirvo::testing {

inline std::string ReadRepositoryFile(const std::string& relative) {
  std::ifstream in(std::string(KIRVO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// examples/matpower/NAME.m, read by the importer's reader.
inline MatpowerCase ExampleCase(const std::string& name) {
  const std::string file = "examples/matpower/" + name + ".m";
  return ReadMatpowerCase(ReadRepositoryFile(file), file);
}

// Dense Ybus of a case whose buses are all energized, in the order of
// mpc.bus, as branch-incidence algebra: with Cf, Ct the from and to
// incidence of the in-service branches and Yff .. Ytt their pi elements,
//   Yf = diag(Yff) Cf + diag(Yft) Ct,   Yt = diag(Ytf) Cf + diag(Ytt) Ct,
//   Ybus = Cf^T Yf + Ct^T Yt + diag((GS + j BS) / baseMVA).
inline Eigen::MatrixXcd DenseYbus(const MatpowerCase& mpc) {
  using C = std::complex<double>;
  const int n = static_cast<int>(mpc.bus.rows.size());
  std::map<long, int> index;
  for (int i = 0; i < n; ++i) index[static_cast<long>(mpc.bus.rows[i].values[0])] = i;
  int m = 0;
  for (const MatpowerRow& row : mpc.branch.rows) m += row.values[10] > 0.0 ? 1 : 0;
  Eigen::MatrixXcd cf = Eigen::MatrixXcd::Zero(m, n), ct = Eigen::MatrixXcd::Zero(m, n);
  Eigen::VectorXcd yff(m), yft(m), ytf(m), ytt(m);
  int k = 0;
  for (const MatpowerRow& row : mpc.branch.rows) {
    const std::vector<double>& v = row.values;
    if (!(v[10] > 0.0)) continue;
    cf(k, index.at(static_cast<long>(v[0]))) = 1.0;
    ct(k, index.at(static_cast<long>(v[1]))) = 1.0;
    const C ys = C(1.0) / C(v[2], v[3]);
    const double ratio = v[8] == 0.0 ? 1.0 : v[8];
    const C tap = ratio * std::exp(C(0.0, v[9] * std::numbers::pi / 180.0));
    ytt(k) = ys + C(0.0, v[4] / 2.0);
    yff(k) = ytt(k) / (tap * std::conj(tap));
    yft(k) = -ys / std::conj(tap);
    ytf(k) = -ys / tap;
    ++k;
  }
  const Eigen::MatrixXcd yf = yff.asDiagonal() * cf + yft.asDiagonal() * ct;
  const Eigen::MatrixXcd yt = ytf.asDiagonal() * cf + ytt.asDiagonal() * ct;
  Eigen::MatrixXcd y = cf.transpose() * yf + ct.transpose() * yt;
  for (int i = 0; i < n; ++i) {
    y(i, i) += C(mpc.bus.rows[i].values[4], mpc.bus.rows[i].values[5]) / mpc.base_mva;
  }
  return y;
}

// An example network with its machine table (examples/matpower/NAME.m and
// NAME_machines.csv), the constants on the rows' ratings or the system base,
// one per in-service generator in the energized part's order.
struct ExampleNetwork {
  NetworkModel model;
  std::vector<MachineConstants> constants;
};

inline ExampleNetwork ExampleWithMachines(const std::string& name) {
  ExampleNetwork e{NetworkOfMatpowerCase(ExampleCase(name)), {}};
  const std::string file = "examples/matpower/" + name + "_machines.csv";
  const MachineTable table = ReadMachineTable(ReadRepositoryFile(file), file);
  for (int g : SelectEnergizedPart(e.model).generators) {
    for (const MachineRow& row : table.rows) {
      if (row.bus != e.model.generators[g].bus) continue;
      e.constants.push_back({.h = row.h,
                             .xd = row.xd,
                             .d = row.d,
                             .rating_mva = row.mbase > 0.0 ? row.mbase : e.model.base_mva});
      break;
    }
  }
  return e;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_SPARSE_SPARSE_FIXTURE_H_
