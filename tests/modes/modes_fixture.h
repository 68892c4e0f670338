// Helpers of the modes tests: case texts from files, and the eigenvalues of
// a mode list expanded back into the 2 NG roots of the state matrix.
#ifndef KIRVO_TESTS_MODES_MODES_FIXTURE_H_
#define KIRVO_TESTS_MODES_MODES_FIXTURE_H_

#include <complex>
#include <filesystem>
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
