// The largest case the study takes: GRANDE fills every capacity at once
// (19 machines, 80 buses: 99 nodes; 150 lines and 50 transformers: 200
// links).  It must run to its end, print 99-column matrices and deliver
// from each machine the power of its bus.  The counts one past each
// capacity are refused in tests/casedata and in the hostile-input table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nota2_table.h"
#include "program_run.h"

namespace kirvo::testing {
namespace {

TEST(Capacities, ACaseAtEveryMaximumRunsAndItsMachinesDeliverTheirBusPower) {
  ScratchFolder folder;
  CopyExample(folder, "GRANDE");
  const CaseSummary c = SummariseCase(ReadFile(folder / "GRANDE.EST"));
  ASSERT_EQ(c.ng, 19);
  ASSERT_EQ(c.ng + c.nb, 99);
  ASSERT_EQ(c.nl + c.ntr, 200);

  ProgramResult run = RunKirvo(folder, nullptr, "GRANDE");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string report = ReadFile(folder / "GRANDE.SAL");
  EXPECT_NE(report.find(" *** FIN DEL CASO TRATADO EN EL ARCHIVO"), std::string::npos);

  // The complete matrix: the numbers row ends with node 99, and every row
  // of the printout holds 99 values (3 + 99 x 9 columns).
  EXPECT_NE(report.find("       98       99\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n 99 "), std::string::npos);

  const std::vector<GeneratedPower> table = NotaTwoTable(report);
  ASSERT_EQ(table.size(), 19u);
  for (int k = 0; k < 19; ++k) {
    EXPECT_NEAR(table[k].active, c.generator_pg[k], 0.5e-4 + 1e-9)
        << "machine " << k + 1 << " on " << c.generator_bus[k];
  }
  // Machines from the tenth on are counted with one digit in the result
  // formats' "*" and named in full in the files' headers.
  const std::string angles = ReadFile(folder / "GRANDE_d.ADF");
  EXPECT_NE(angles.find("G73"), std::string::npos);
}

}  // namespace
}  // namespace kirvo::testing
