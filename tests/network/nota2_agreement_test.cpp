// The example cases carry solved load flows, so the active power that the
// prefault network draws from each machine through Ykron (the NOTA 2
// table) must agree with the generation of the machine's bus,
// PG = Re(VBUS conj(IINJ)).  This checks the stamps, the load admittances,
// the internal voltages and the reduction together against the physics.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "network/network_sections.h"
#include "network/prefault_report.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;

// The bus node of generator k: the one bus its reactance link touches.
int GeneratorBus(const CaseData& data, int k) {
  int bus = 0;
  for (int b = data.ng + 1; b <= data.nt(); ++b) {
    if (data.ybus(k, b).re != 0.0 || data.ybus(k, b).im != 0.0) bus = b;
  }
  return bus;
}

TEST(NotaTwo, GeneratedActivePowersAgreeWithTheBusDataOfTheExamples) {
  const fs::path folder = fs::path(KIRVO_SOURCE_DIR) / "examples";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no examples folder";
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".EST") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();

    testing::MemoryStudy study;
    study.case_file.SetInput(text.str());
    CaseData* data = study.data.get();
    data->file_names.case_file.Assign(entry.path().filename().string());
    ReadNetworkSections(*data, study.units);
    PrefaultReport(*data, study.units);

    const std::string name = entry.path().filename().string();
    for (int k = 1; k <= data->ng; ++k) {
      const int b = GeneratorBus(*data, k);
      ASSERT_NE(b, 0) << name << " generator " << k;
      int sharing = 0;
      for (int other = 1; other <= data->ng; ++other) sharing += GeneratorBus(*data, other) == b;
      // Machines that share a bus each take the bus's whole current: no
      // agreement is expected there.
      if (sharing > 1) continue;
      const double v_re = data->vbus[b].re, v_im = data->vbus[b].im;
      const double i_re = data->iinj[b].re, i_im = data->iinj[b].im;
      const double pg = v_re * i_re + v_im * i_im;
      // Agreement to the resolution of the NOTA 2 table.
      EXPECT_NEAR(data->pmec[k], pg, 1e-4) << name << " generator " << k;
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "no example case with a machine of its own bus";
}

}  // namespace
}  // namespace kirvo
