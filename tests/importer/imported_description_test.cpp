// The description of an imported case: the values are the ones the case
// file holds, every bus balances at the voltages as written, and the event
// records follow the plan.
#include "importer/imported_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "casedata/case_reader.h"
#include "casedata/case_writer.h"
#include "casedata/complex.h"
#include "importer/load_flow.h"
#include "importer/machine_table.h"
#include "importer/matpower_reader.h"
#include "matpower_fixture.h"

namespace kirvo {
namespace {

using testing::SmallCase;

struct Imported {
  ImportedCase c;
  Eigen::MatrixXcd network;
  LoadFlowResult flow;
};

Imported Import(const SmallCase& small) {
  MachineTable table = ReadMachineTable(small.machines, "maq.csv");
  Imported i{BuildImportedCase(ReadMatpowerCase(small.Text(), "small.m"), table), {}, {}};
  i.network = StudyNetworkMatrix(i.c);
  i.flow = SolveLoadFlow(i.c, i.network, {});
  return i;
}

std::vector<double> Reals(const CaseDescription& d) {
  std::vector<double> v = {d.frequency};
  for (const CaseBus& b : d.buses) v.insert(v.end(), {b.v, b.th, b.pg, b.qg, b.pl, b.ql});
  for (const CaseLine& l : d.lines) v.insert(v.end(), {l.r, l.x, l.g, l.b});
  for (const CaseTransformer& t : d.transformers) v.insert(v.end(), {t.r, t.x, t.n1, t.n2, t.phi});
  for (const CaseMachine& m : d.machines) v.insert(v.end(), {m.xd, m.h, m.d});
  for (const CaseEvent& e : d.events) v.insert(v.end(), {e.start, e.step});
  return v;
}

TEST(DescribeImportedCase, HoldsTheValuesAsWrittenAndEveryBusBalancesAtTheWrittenVoltages) {
  SmallCase small;
  small.branch[0] = "1 3 0.0000671 0.085 0.176 250 250 250 0 0 1 -360 360;";
  const Imported i = Import(small);
  const ImportedDescription out = DescribeImportedCase(i.c, i.flow, i.network, EventPlan{}, 60.0,
                                                       std::string(80, 'x') + ".m");
  const CaseDescription& d = out.description;
  EXPECT_EQ(d.titles[0], "CASO IMPORTADO DE " + std::string(57, 'x'));  // cut to 75
  EXPECT_EQ(d.titles[1], "SMALL  four buses for the tests");
  // What the file holds reads back to the description, value for value.
  const CaseDescription read = ReadCaseFromText(WriteCaseText(d), "case file 'X.EST'");
  EXPECT_EQ(Reals(read), Reals(d));
  EXPECT_EQ(d.lines[0].r, 0.0000671);

  // S = V conj(Y V) at the written voltages: a machine's bus generates it
  // with its own load, a load bus draws it, both to the eight columns of
  // the powers; the largest change of a load is the one reported.
  const std::size_t n = d.buses.size();
  Eigen::VectorXcd v(static_cast<Eigen::Index>(n));
  for (std::size_t k = 0; k < n; ++k) {
    v(static_cast<Eigen::Index>(k)) = std::polar(d.buses[k].v, d.buses[k].th * kPi / 180.0);
  }
  const Eigen::VectorXcd s = v.cwiseProduct((i.network * v).conjugate());
  double largest = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const CaseBus& b = d.buses[k];
    const ImportedBus& mp = i.c.buses[k];
    const std::complex<double> sk = s(static_cast<Eigen::Index>(k));
    const double v2 = b.v * b.v;
    const std::complex<double> asked(mp.pd + mp.gs * v2, mp.qd - mp.bs * v2);
    const std::complex<double> load(b.pl, b.ql);
    SCOPED_TRACE(b.name);
    EXPECT_LT(std::abs(std::complex<double>(b.pg, b.qg) - load - sk), 2e-6);
    if (mp.machine >= 0) {
      EXPECT_LT(std::abs(load - asked), 1e-6);
    } else {
      EXPECT_EQ(std::complex<double>(b.pg, b.qg), 0.0);
      largest = std::max(largest, std::abs(load - asked));
    }
  }
  EXPECT_NEAR(out.load_adjustment, largest, 1e-6);
  EXPECT_GT(out.load_adjustment, 0.0);
  EXPECT_TRUE(out.adjusted_bus == 3 || out.adjusted_bus == 4) << out.adjusted_bus;
}

TEST(DescribeImportedCase, WritesThePlannedEventsWithAReportRowEveryTenMilliseconds) {
  const Imported i = Import(SmallCase{});
  EventPlan plan;
  plan.fault_bus = 2;  // MATPOWER bus 3
  plan.fault_time = 0.1;
  plan.clear_time = 0.183;
  plan.open_links = {1, 3};  // 2-3, and the transformer from its impedance side, 4-1
  plan.end_time = 1.5;
  const struct {
    double step;
    int nimpre;
  } steps[] = {{0.001, 10}, {0.0001, 100}, {0.004, 3}, {0.02, 1}};
  for (const auto& k : steps) {
    plan.step = k.step;
    const CaseDescription d =
        DescribeImportedCase(i.c, i.flow, i.network, plan, 50.0, "small.m").description;
    std::vector<std::string> records;
    for (const CaseEvent& e : d.events) {
      records.push_back(std::to_string(e.start).substr(0, 5) + " " + e.word + " " + e.bus1 + " " +
                        e.bus2);
    }
    EXPECT_EQ(records, (std::vector<std::string>{"0.000 CN  ", "0.100 F3 B3 ", "0.183 EF B3 ",
                                                 "0.183 AE B2 B3", "0.183 AE B4 B1",
                                                 "1.500 FS  "}));
    for (std::size_t e = 0; e + 1 < d.events.size(); ++e) {
      EXPECT_EQ(d.events[e].step, k.step);
      EXPECT_EQ(d.events[e].report_interval, k.nimpre) << k.step;
      EXPECT_EQ(d.events[e].file_interval, 1);
    }
    const CaseEvent& end = d.events.back();
    EXPECT_EQ(std::vector<double>({end.step, 1.0 * end.report_interval, 1.0 * end.file_interval}),
              std::vector<double>({0.0, 0.0, 0.0}));
  }
  // Without a clearing time the fault stays; without a fault, no F3.
  plan.clear_time = -1.0;
  EXPECT_EQ(DescribeImportedCase(i.c, i.flow, i.network, plan, 50.0, "s").description.events.size(),
            3u);
  plan.fault_bus = -1;
  EXPECT_EQ(DescribeImportedCase(i.c, i.flow, i.network, plan, 50.0, "s").description.events.size(),
            2u);
}

}  // namespace
}  // namespace kirvo
