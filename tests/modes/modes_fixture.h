// Helpers of the modes and energy tests: case texts from files, a bus
// record's load-flow values and the internal voltage behind a reactance,
// and the eigenvalues of a mode list expanded back into the 2 NG roots of
// the state matrix.
#ifndef KIRVO_TESTS_MODES_MODES_FIXTURE_H_
#define KIRVO_TESTS_MODES_MODES_FIXTURE_H_

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "modes/electromechanical_modes.h"
#include "testing/files.h"

namespace kirvo::testing {

inline std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(KIRVO_SOURCE_DIR) / relative;
}

inline std::string ReadText(const std::filesystem::path& path) { return ReadFile(path); }

struct BusRecord {
  double v, th, pg, qg;
};

// The load-flow fields of the bus record of the given name.
inline BusRecord BusOf(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  // The bus records follow the titles, the sizes and their headings.
  for (int skip = 0; skip < 5; ++skip) std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.compare(0, 8, (name + "        ").substr(0, 8)) == 0) {
      auto field = [&](int k) { return std::stod(line.substr(8 + 8 * k, 8)); };
      return {field(0), field(1), field(2), field(3)};
    }
  }
  ADD_FAILURE() << "no bus " << name;
  return {};
}

// E = V + j Xd' I,  I = (P - jQ) / conj(V), in double precision.
inline std::complex<double> InternalVoltage(const BusRecord& bus, double xd) {
  const std::complex<double> v = std::polar(bus.v, bus.th * std::numbers::pi / 180.0);
  const std::complex<double> i = std::complex<double>(bus.pg, -bus.qg) / std::conj(v);
  return v + std::complex<double>(0.0, xd) * i;
}

// Every root: a mode that is not a zero mode and has Im > 0 stands for its
// conjugate pair.
inline std::vector<std::complex<double>> AllRoots(const std::vector<ElectromechanicalMode>& modes) {
  std::vector<std::complex<double>> roots;
  for (const ElectromechanicalMode& mode : modes) {
    roots.push_back(mode.eigenvalue);
    if (!mode.zero_mode && mode.eigenvalue.imag() > 0.0) roots.push_back(std::conj(mode.eigenvalue));
  }
  return roots;
}

struct ReferenceRoot {
  std::complex<double> value;
  double frequency_hz = 0.0;
  double damping_ratio = 0.0;
};

// The rows "re im frequency_hz damping_ratio" of a tools/modes.py table.
inline std::vector<ReferenceRoot> ReadReferenceRoots(const std::filesystem::path& path) {
  std::vector<ReferenceRoot> roots;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double re = 0.0, im = 0.0;
    ReferenceRoot root;
    fields >> re >> im >> root.frequency_hz >> root.damping_ratio;
    root.value = {re, im};
    roots.push_back(root);
  }
  return roots;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_MODES_MODES_FIXTURE_H_
