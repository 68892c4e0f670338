// A small MATPOWER case for the importer's tests, built as text so that a
// test can change one row: four buses (1 reference, 2 PV, 3 and 4 loads),
// three lines and a transformer, two generators; and its machine table.
#ifndef KIRVO_TESTS_IMPORTER_MATPOWER_FIXTURE_H_
#define KIRVO_TESTS_IMPORTER_MATPOWER_FIXTURE_H_

#include <string>
#include <vector>

namespace kirvo::testing {

struct SmallCase {
  std::string head = "function mpc = small\n%SMALL  four buses for the tests\nmpc.version = '2';\n"
                     "mpc.baseMVA = 100;\n";
  std::vector<std::string> bus = {
      "1 3 0 0 0 0 1 1.04 0 230 1 1.1 0.9;",
      "2 2 0 0 0 0 1 1.02 0 230 1 1.1 0.9;",
      "3 1 90 30 0 0 1 1 0 230 1 1.1 0.9;",
      "4 1 60 20 0 5 1 1 0 230 1 1.1 0.9;",
  };
  std::vector<std::string> gen = {
      "1 0 0 300 -300 1.04 100 1 250 10;",
      "2 80 0 300 -300 1.02 100 1 250 10;",
  };
  std::vector<std::string> branch = {
      "1 3 0.01 0.085 0.176 250 250 250 0 0 1 -360 360;",
      "2 3 0.032 0.161 0.306 250 250 250 0 0 1 -360 360;",
      "3 4 0.017 0.092 0.158 250 250 250 0 0 1 -360 360;",
      "1 4 0 0.0586 0 250 250 250 1.02 0 1 -360 360;",
  };
  std::string machines = "bus,H,xd,D\n1,10.0,0.1,0\n2,5.0,0.2,0\n";

  std::string Text() const {
    std::string t = head + "mpc.bus = [\n";
    for (const auto& r : bus) t += "\t" + r + "\n";
    t += "];\nmpc.gen = [\n";
    for (const auto& r : gen) t += "\t" + r + "\n";
    t += "];\nmpc.branch = [\n";
    for (const auto& r : branch) t += "\t" + r + "\n";
    return t + "];\n";
  }
};

// Lines of mpc.bus, mpc.gen and mpc.branch rows in SmallCase::Text(): the
// first bus row is line 6.
inline int BusLine(int i) { return 6 + i; }
inline int GenLine(const SmallCase& c, int i) { return 6 + static_cast<int>(c.bus.size()) + 2 + i; }
inline int BranchLine(const SmallCase& c, int i) {
  return GenLine(c, 0) + static_cast<int>(c.gen.size()) + 2 + i;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_IMPORTER_MATPOWER_FIXTURE_H_
