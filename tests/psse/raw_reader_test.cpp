// The RAW reader on small cases written here, one behaviour each: what each
// record becomes in the network (values derived in the test from the
// record's meaning), the transformer codes against the two-winding model
// bus I -(t1 e^{j ANG}:1)- Z -(1:t2)- bus J written out here, the section
// ends, quoting and comments, and the refusals with their lines.
#include "psse/raw_reader.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "psse_fixture.h"
#include "sparse/bus_admittance.h"

namespace kirvo {
namespace {

using Complex = std::complex<double>;
constexpr double kDegree = std::numbers::pi / 180.0;

// A version 33 case, section by section (records only, the "0" ends added).
struct Case33 {
  std::string identification = "0, 100.0, 33, 0, 1, 50.0 / PSS(R)E 33 RAW";
  std::string buses =
      "1,'ALPHA, NORTE',230.0,3,1,1,1,1.02,0.0,1.1,0.9,1.1,0.9\n"
      "2,'BETA / SUR',230.0,1,2,3,4,0.98,-5.0\n"
      "3,'GAMMA',13.8,2,1,1,1,1.01,2.0\n"
      "4,'DEAD',230.0,4,1,1,1,1.0,0.0\n";
  std::string loads =
      "2,'1',1,2,3,50.0,20.0,10.0,4.0,6.0,-3.0,1,1,0\n"
      "2,'2',0,2,3,99.0,99.0,0,0,0,0,1,1,0\n"
      "4,'1',1,1,1,5.0,5.0,0,0,0,0,1,1,0\n";
  std::string fixed_shunts = "2,'1',1,1.5,12.0\n2,'2',0,100.0,100.0\n";
  std::string generators =
      "1,'1',100.0,10.0,80.0,-50.0,1.02,0,200.0,0.003,0.28,0,0,1,1,100,150,0,1,1\n"
      "3,'G2',40.0,5.0,30.0,-20.0,1.01,0,50.0,0,0.31,0,0,1,1,100,45,0,1,1\n"
      "3,'G3',10.0,0,5,-5,1.01,0,20.0,0,0.2,0,0,1,0,100,15,0,1,1\n";
  std::string branches =
      "1,-2,'1',0.01,0.1,0.02,100,100,100,0.001,0.002,0.003,0.004,1,1,0,1,1\n"
      "1,2,'2',0.01,0.1,0.02,100,100,100,0,0,0,0,0,1,0,1,1\n"
      "2,4,'1',0.01,0.1,0.02,100,100,100,0,0,0,0,1,1,0,1,1\n"
      "2,3,'1',0.0,0.05,0.0,100,100,100,0,0,0,0,1,1,0,1,1\n";
  std::string transformers;
  // area, two-terminal DC, VSC DC, impedance correction, multi-terminal DC,
  // multi-section, zone, inter-area, owner, FACTS, switched shunt, GNE,
  // induction machine.
  std::string area = "1,1,0.0,10.0,'NORTE'\n";
  std::string dc, vsc, correction, mtdc, multisection;
  std::string zone = "1,'Z UNO'\n3,'Z TRES'\n";
  std::string interarea, owner = "4,'DUENO'\n", facts;
  std::string switched = "2,1,0,1,1.1,0.9,0,100.0,'',25.0,1,25.0\n";
  std::string gne, induction;
  std::string end = "Q\n";

  std::string Text() const {
    std::string t = identification + "\nTITLE ONE\nTITLE TWO\n";
    for (const std::string* s : {&buses, &loads, &fixed_shunts, &generators, &branches,
                                 &transformers, &area, &dc, &vsc, &correction, &mtdc,
                                 &multisection, &zone, &interarea, &owner, &facts, &switched,
                                 &gne, &induction}) {
      t += *s + "0 / END OF DATA\n";
    }
    return t + end;
  }
};

// The 1-based line of text that holds needle.
long LineOf(const std::string& text, const std::string& needle) {
  const auto at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  return 1 + static_cast<long>(std::count(text.begin(), text.begin() + at, '\n'));
}

const NetworkBus& Bus(const RawCase& raw, long number) {
  return raw.network.buses[FindBus(raw.network, number)];
}

TEST(RawReader, Version33CaseBecomesTheNetworkOfItsInServiceElements) {
  const RawCase raw = ReadRawCase(Case33{}.Text(), "c.raw");
  EXPECT_EQ(raw.version, 33);
  EXPECT_EQ(raw.frequency, 50.0);
  EXPECT_EQ(raw.network.base_mva, 100.0);
  EXPECT_EQ(raw.titles[0], "TITLE ONE");
  // Bus 4 is isolated: dropped with its load and its branch.
  ASSERT_EQ(raw.network.buses.size(), 3u);
  EXPECT_EQ(raw.buses[0].name, "ALPHA, NORTE");
  EXPECT_EQ(raw.buses[1].name, "BETA / SUR");
  EXPECT_EQ(raw.buses[1].area, 2);
  EXPECT_EQ(raw.buses[1].zone, 3);
  EXPECT_EQ(raw.buses[1].owner, 4);
  EXPECT_EQ(raw.network.buses[0].type, BusType::kReference);
  EXPECT_EQ(raw.network.buses[2].type, BusType::kPV);
  EXPECT_EQ(raw.network.buses[2].base_kv, 13.8);
  EXPECT_EQ(raw.network.buses[1].va, -5.0);
  // Bus 2 at VM 0.98: constant power 50 + j20; constant current 10 + j4 at
  // 1 pu as an admittance drawing 10 VM + j4 VM; constant admittance 6 - j3
  // (YQ negative: inductive); fixed shunt 1.5 + j12; switched shunt j25;
  // the in-service line's shunt GJ, BJ (0.003, 0.004 pu on 100 MVA).
  const NetworkBus& b2 = Bus(raw, 2);
  EXPECT_EQ(b2.pd, 50.0);
  EXPECT_EQ(b2.qd, 20.0);
  EXPECT_NEAR(b2.gs, 10.0 / 0.98 + 6.0 + 1.5 + 0.3, 1e-12);
  EXPECT_NEAR(b2.bs, -4.0 / 0.98 - 3.0 + 12.0 + 25.0 + 0.4, 1e-12);
  EXPECT_NEAR(b2.gs * 0.98 * 0.98 - (6.0 + 1.5 + 0.3) * 0.98 * 0.98, 10.0 * 0.98, 1e-12);
  EXPECT_NEAR(Bus(raw, 1).gs, 0.1, 1e-15);
  EXPECT_NEAR(Bus(raw, 1).bs, 0.2, 1e-15);
  // Generators: G3 is out of service; ID, ZSOURCE and MBASE kept.
  ASSERT_EQ(raw.network.generators.size(), 2u);
  EXPECT_EQ(raw.generators[1].id, "G2");
  EXPECT_EQ(raw.generators[1].zx, 0.31);
  EXPECT_EQ(raw.generators[0].zr, 0.003);
  EXPECT_EQ(raw.network.generators[0].mbase, 200.0);
  EXPECT_EQ(raw.network.generators[0].qmax, 80.0);
  EXPECT_EQ(raw.network.generators[0].pmax, 150.0);
  EXPECT_EQ(FindRawGenerator(raw, 3, " G2 "), 1);
  EXPECT_EQ(FindRawGenerator(raw, 3, "G3"), -1);
  EXPECT_TRUE(HasOutOfServiceGenerator(raw, 3, "G3"));
  // Branches: the out-of-service one and the one to bus 4 dropped; J
  // negative (the metered end) read as bus 2.
  ASSERT_EQ(raw.network.branches.size(), 2u);
  EXPECT_EQ(raw.network.branches[0].from, 1);
  EXPECT_EQ(raw.network.branches[0].to, 2);
  EXPECT_EQ(raw.network.branches[0].b, 0.02);
  EXPECT_EQ(raw.network.branches[0].tap, 0.0);
  EXPECT_EQ(raw.area_names.at(1), "NORTE");
  EXPECT_EQ(raw.zone_names.at(3), "Z TRES");
  EXPECT_EQ(raw.owner_names.at(4), "DUENO");
}

TEST(RawReader, Version32AndAMissingRevReadLikeVersion33) {
  const RawCase v33 = ReadRawCase(Case33{}.Text(), "c.raw");
  Case33 v32;
  v32.identification = "0, 100.0, 32, 0, 1, 50.0";
  Case33 bare;
  bare.identification = "0, 100.0 / no REV";
  for (const Case33& c : {v32, bare}) {
    const RawCase raw = ReadRawCase(c.Text(), "c.raw");
    EXPECT_EQ(raw.network.buses.size(), v33.network.buses.size());
    EXPECT_EQ(raw.network.branches.size(), v33.network.branches.size());
    EXPECT_EQ(Bus(raw, 2).bs, Bus(v33, 2).bs);
  }
  EXPECT_EQ(ReadRawCase(bare.Text(), "c.raw").version, 33);
  EXPECT_EQ(ReadRawCase(bare.Text(), "c.raw").frequency, 60.0);
  EXPECT_EQ(ReadRawCase(v32.Text(), "c.raw").version, 32);
}

TEST(RawReader, TheDataEndsAtQOrAtTheEndOfTheTextAfterTheTransformers) {
  Case33 c;
  c.end = "";
  c.switched = "";
  std::string text = c.Text();
  // Cut after the zone data: the later sections are simply absent.
  text = text.substr(0, text.find("0 / END OF DATA\n", text.find("Z TRES")) + 16);
  const RawCase raw = ReadRawCase(text, "c.raw");
  EXPECT_EQ(raw.network.buses.size(), 3u);
  EXPECT_EQ(raw.zone_names.size(), 2u);
  // Anything after Q is not read.
  Case33 after;
  after.zone = "1,'Z UNO'\nQ\n3,'Z TRES'\n";
  EXPECT_EQ(ReadRawCase(after.Text(), "c.raw").zone_names.size(), 1u);
  // Cut inside the branch data: refused.
  const std::string full = Case33{}.Text();
  const std::string cut = full.substr(0, full.find("1,2,'2'"));
  EXPECT_EQ(testing::FailureOf([&] { ReadRawCase(cut, "c.raw"); }),
            "io: file 'c.raw':" + std::to_string(LineOf(full, "1,2,'2'") - 1) +
                ": fin del archivo antes del fin de los datos de la red (falta el registro 0 "
                "de una seccion) ");
}

// A two-winding transformer between bus 1 (230 kV) and bus 3 (13.8 kV).
struct TwoWinding {
  const char* label;
  std::string record;   // its four lines
  double t1, t2;        // winding ratios, pu of the bus bases
  double angle;         // degrees
  Complex z;            // on the system base, between the ideal transformers
  Complex magnetising;  // pu on the system base at bus 1
};

std::vector<TwoWinding> TwoWindingCases() {
  const double s = 100.0;
  std::vector<TwoWinding> cases;
  cases.push_back({"CW1 CZ1 CM1",
                   "1,3,0,'T1',1,1,1,0.001,-0.004,2,'UNO',1,1,1\n0.002,0.08,100.0\n"
                   "1.05,0.0,30.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n0.98,0.0\n",
                   1.05, 0.98, 30.0, Complex(0.002, 0.08), Complex(0.001, -0.004)});
  cases.push_back({"CW2 CZ2 CM1: kV, winding base",
                   "1,3,0,'T1',2,2,1,0.0,-0.002,2,'DOS',1,1,1\n0.003,0.12,500.0\n"
                   "241.5,230.0,-10.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n"
                   "14.1,13.8\n",
                   241.5 / 230.0, 14.1 / 13.8, -10.0, Complex(0.003, 0.12) * (s / 500.0),
                   Complex(0.0, -0.002)});
  // CW 3: pu of NOMV (220 kV on a 230 kV bus; NOMV2 0: the bus base).
  // CZ 3: 150 kW load loss and |Z| 0.1 on 200 MVA.  CM 2: 50 kW no-load
  // loss and 1 % exciting current on 200 MVA and NOMV1.
  const double r = 0.15 / 200.0, x = std::sqrt(0.1 * 0.1 - r * r);
  const double g = 0.05 / 200.0, bm = -std::sqrt(0.01 * 0.01 - g * g);
  const double v = 230.0 / 220.0;
  cases.push_back({"CW3 CZ3 CM2: pu of NOMV, load loss, exciting current",
                   "1,3,0,'T1',3,3,2,50000.0,0.01,2,'TRES',1,1,1\n150000.0,0.1,200.0\n"
                   "1.02,220.0,0.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n0.99,0.0\n",
                   1.02 * 220.0 / 230.0, 0.99, 0.0, Complex(r, x) * (s / 200.0),
                   Complex(g, bm) * (200.0 / s) * v * v});
  cases.push_back({"CW2 defaults: WINDV the nominal voltage, the bus base",
                   "1,3,0,'T1',2,1,1\n0.0,0.1\n,,\n,\n", 1.0, 1.0, 0.0, Complex(0.0, 0.1),
                   Complex(0.0, 0.0)});
  return cases;
}

TEST(RawReader, TwoWindingTransformersOfEveryCodeGiveTheAdmittancesOfTheirModel) {
  for (const TwoWinding& c : TwoWindingCases()) {
    Case33 raw_case;
    raw_case.branches = "";
    raw_case.fixed_shunts = "";
    raw_case.loads = "";
    raw_case.switched = "";
    raw_case.transformers = c.record;
    const RawCase raw = ReadRawCase(raw_case.Text(), "t.raw");
    ASSERT_EQ(raw.network.branches.size(), 1u) << c.label;
    EXPECT_EQ(raw.transformers, 1);
    const NetworkBranch& br = raw.network.branches[0];
    EXPECT_EQ(br.from, 1);
    EXPECT_EQ(br.to, 3);
    // The model's admittances, written out: I1 = y (V1/n1 - V3/t2) / conj(n1), ...
    const Complex y = 1.0 / c.z;
    const Complex n1 = std::polar(c.t1, c.angle * kDegree);
    const BranchAdmittance a = AdmittanceOfBranch(br);
    EXPECT_LT(std::abs(a.ff - y / (c.t1 * c.t1)), 1e-9 * std::abs(y)) << c.label;
    EXPECT_LT(std::abs(a.ft - (-y / (std::conj(n1) * c.t2))), 1e-9 * std::abs(y)) << c.label;
    EXPECT_LT(std::abs(a.tf - (-y / (n1 * c.t2))), 1e-9 * std::abs(y)) << c.label;
    EXPECT_LT(std::abs(a.tt - y / (c.t2 * c.t2)), 1e-9 * std::abs(y)) << c.label;
    const NetworkBus& b1 = Bus(raw, 1);
    EXPECT_NEAR(b1.gs, c.magnetising.real() * 100.0, 1e-12) << c.label;
    EXPECT_NEAR(b1.bs, c.magnetising.imag() * 100.0, 1e-12) << c.label;
  }
}

// Three windings: bus 1 (230 kV), bus 3 (13.8 kV), bus 2 (230 kV), CZ 2
// with a base of its own for each pair.
std::string ThreeWinding(int stat) {
  return "1,3,2,'T3',1,2,1,0.0,-0.001,2,'TRIPLE'," + std::to_string(stat) +
         ",1,1\n"
         "0.001,0.10,100.0,0.002,0.06,50.0,0.004,0.30,200.0,0.99,-4.0\n"
         "1.04,0.0,0.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n"
         "0.97,0.0,-30.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n"
         "1.01,0.0,0.0,100,100,100,0,0,1.1,0.9,1.1,0.9,33,0,0,0,0\n";
}

TEST(RawReader, ThreeWindingTransformersBecomeTheirStarEquivalent) {
  Case33 c;
  c.branches = "";
  c.transformers = ThreeWinding(1);
  const RawCase raw = ReadRawCase(c.Text(), "t.raw");
  ASSERT_EQ(raw.network.buses.size(), 4u);
  EXPECT_EQ(raw.star_buses, 1);
  const NetworkBus& star = raw.network.buses[3];
  EXPECT_EQ(star.number, 5);  // past the largest bus, 4, isolated as it is
  EXPECT_EQ(raw.buses[3].name, "ESTRELLA TRIPLE");
  EXPECT_EQ(star.vm, 0.99);
  EXPECT_EQ(star.va, -4.0);
  // Pair impedances on the system base, then the star's.
  const Complex z12 = Complex(0.001, 0.10), z23 = Complex(0.002, 0.06) * 2.0,
                z31 = Complex(0.004, 0.30) * 0.5;
  const Complex zk[3] = {(z12 + z31 - z23) / 2.0, (z12 + z23 - z31) / 2.0,
                         (z23 + z31 - z12) / 2.0};
  const long bus_of[3] = {1, 3, 2};
  const double ratio[3] = {1.04, 0.97, 1.01}, angle[3] = {0.0, -30.0, 0.0};
  ASSERT_EQ(raw.network.branches.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const NetworkBranch& br = raw.network.branches[k];
    EXPECT_EQ(br.from, bus_of[k]);
    EXPECT_EQ(br.to, 5);
    const Complex y = 1.0 / zk[k];
    const Complex n = std::polar(ratio[k], angle[k] * kDegree);
    const BranchAdmittance a = AdmittanceOfBranch(br);
    EXPECT_LT(std::abs(a.ff - y / (ratio[k] * ratio[k])), 1e-9 * std::abs(y)) << k;
    EXPECT_LT(std::abs(a.ft + y / std::conj(n)), 1e-9 * std::abs(y)) << k;
    EXPECT_LT(std::abs(a.tt - y), 1e-9 * std::abs(y)) << k;
  }
  // Between windings 1 and 2 through the star, at unit ratios: Z12.
  EXPECT_LT(std::abs(Complex(raw.network.branches[0].r + raw.network.branches[1].r,
                             raw.network.branches[0].x + raw.network.branches[1].x) - z12),
            1e-15);
  // STAT 3: winding 3 out, the others still meet at the star.
  c.transformers = ThreeWinding(3);
  const RawCase open3 = ReadRawCase(c.Text(), "t.raw");
  ASSERT_EQ(open3.network.branches.size(), 2u);
  EXPECT_EQ(open3.network.branches[1].from, 3);
  c.transformers = ThreeWinding(0);
  EXPECT_EQ(ReadRawCase(c.Text(), "t.raw").network.branches.size(), 0u);
  EXPECT_EQ(ReadRawCase(c.Text(), "t.raw").star_buses, 0);
}

TEST(RawReader, Version23BusesCarryTheirLoadAndBranchesTheirRatio) {
  // The identification has no REV; the title below it looks like one.
  const std::string text =
      "0  100.0\n"
      " 0, 100.00, 23, 0, 0, 60.00 / a title that reads like an identification\n"
      "SECOND TITLE\n"
      "1, 3, 0, 0, 0, 0, 1, 1.05, 0.0, 'ONE', 230.0, 1\n"
      "2, 1, 80.0, 30.0, 2.0, -10.0, 1, 0.97, -8.0, 'TWO', 230.0, 1\n"
      "3, 2, 0, 0, 0, 0, 2, 1.0, -3.0, 'THREE', 115.0, 1\n"
      "0\n"
      "1,'1',90, 20, 50, -50, 1.05, 0, 100, 0, 0.25, 0, 0, 1, 1, 100, 100, 0\n"
      "3,'1',10, 2, 50, -50, 1.0, 0, 100, 0, 0.3, 0, 0, 1, 1, 100, 100, 0\n"
      "0 / END OF GENERATOR DATA\n"
      "1, -2, 'A ', 0.01, 0.1, 0.05, 0,0,0, 0.0, 0.0, 0.001,0.002,0,0, 1\n"
      "2, 3, '1', 0.0, 0.08, 0.0, 0,0,0, 1.025, -5.0, 0,0,0,0, 1\n"
      "2, 3, '2', 0.0, 0.08, 0.0, 0,0,0, 1.025, -5.0, 0,0,0,0, 0\n"
      "0 / END OF BRANCH DATA\n"
      "2, 3, '1', 3, 1.1, 0.9, 1.05, 0.95, 0.00625, 0\n"
      "0 / END OF TRANSFORMER ADJUSTMENT DATA\n"
      "1, 0, 0.0, 3.0, 'AREA ONE'\n"
      "0 / END OF AREA DATA\n"
      "0 / END OF TWO-TERMINAL DC DATA\n"
      "3, 0, 1.1, 0.9, 0, 15.0, 1, 15.0\n"
      "0 / END OF SWITCHED SHUNT DATA\n";
  const RawCase raw = ReadRawCase(text, "v23.raw", RawReadOptions{.version = 23});
  EXPECT_EQ(raw.version, 23);
  ASSERT_EQ(raw.network.buses.size(), 3u);
  EXPECT_EQ(raw.buses[1].name, "TWO");
  EXPECT_EQ(raw.buses[2].area, 2);
  const NetworkBus& b2 = Bus(raw, 2);
  EXPECT_EQ(b2.pd, 80.0);
  EXPECT_EQ(b2.qd, 30.0);
  EXPECT_EQ(b2.gs, 2.0);
  EXPECT_EQ(b2.bs, -10.0);
  EXPECT_EQ(Bus(raw, 3).bs, 15.0);
  EXPECT_NEAR(Bus(raw, 1).gs, 0.1, 1e-15);  // GI of the line, 0.001 pu
  EXPECT_EQ(raw.generators[0].zx, 0.25);
  ASSERT_EQ(raw.network.branches.size(), 2u);
  EXPECT_EQ(raw.network.branches[0].tap, 0.0);
  EXPECT_EQ(raw.network.branches[1].tap, 1.025);
  EXPECT_EQ(raw.network.branches[1].shift, -5.0);
  EXPECT_EQ(raw.transformers, 1);
  EXPECT_EQ(raw.area_names.at(1), "AREA ONE");
  EXPECT_FALSE(raw.version_from_layout);
}

// Without REV a case is version 33 unless its first bus record has version
// 23's layout; the reader says when it took that layout, and a version
// given by the caller always wins.
TEST(RawReader, AMissingRevIsVersion23OnlyWhereTheBusRecordsHaveItsLayout) {
  const std::string v23_tail =
      "FIRST TITLE\nSECOND TITLE\n"
      "1, 3, 0, 0, 0, 0, 1, 1.05, 0.0, 'ONE', 230.0, 1\n"
      "2, 1, 80.0, 30.0, 0, 0, 1, 0.97, -8.0, 'TWO', 230.0, 1\n"
      "0\n"
      "1,'1',90, 20, 50, -50, 1.05, 0, 100, 0, 0.25, 0, 0, 1, 1, 100, 100, 0\n"
      "0\n"
      "1, 2, '1', 0.01, 0.1, 0.05, 0,0,0, 0.0, 0.0, 0,0,0,0, 1\n"
      "0\n0\n";
  struct Case {
    const char* label;
    std::string text;
    int forced;
    int version;
    bool from_layout;
  };
  Case33 bare;
  bare.identification = "0, 100.0 / no REV";
  Case33 unquoted;  // names without quotes: the type is still fourth
  unquoted.identification = "0, 100.0";
  unquoted.buses = "1 ALPHA 230.0 3 1 1 1 1.02 0.0 1.1 0.9 1.1 0.9\n"
                   "2 BETA 230.0 1 2 3 4 0.98 -5.0\n3 GAMMA 13.8 2 1 1 1 1.01 2.0\n"
                   "4 DEAD 230.0 4 1 1 1 1.0 0.0\n";
  const Case cases[] = {
      {"v23 layout, no REV", "0  100.0\n" + v23_tail, 0, 23, true},
      {"v23 layout, empty title",
       "0 100.0 / comment\n\n" + v23_tail.substr(v23_tail.find("SECOND")), 0, 23, true},
      {"v23 layout, REV 23", "0, 100.0, 23\n" + v23_tail, 0, 23, false},
      {"v23 layout, version given", "0  100.0\n" + v23_tail, 23, 23, false},
      {"v33 layout, no REV", bare.Text(), 0, 33, false},
      {"v33 unquoted names, no REV", unquoted.Text(), 0, 33, false},
  };
  for (const Case& c : cases) {
    const RawCase raw = ReadRawCase(c.text, "v.raw", RawReadOptions{.version = c.forced});
    EXPECT_EQ(raw.version, c.version) << c.label;
    EXPECT_EQ(raw.version_from_layout, c.from_layout) << c.label;
    EXPECT_EQ(raw.network.buses.size(), c.version == 23 ? 2u : 3u) << c.label;
  }
  const RawCase v23 = ReadRawCase(cases[0].text, "v.raw");
  EXPECT_EQ(Bus(v23, 2).pd, 80.0);
  EXPECT_EQ(v23.network.generators.size(), 1u);
  EXPECT_EQ(v23.network.branches.size(), 1u);
  // A later bus in version 23's layout in a case read as 33 (its first bus
  // has 33's) does not fit, and the refusal says what to do.
  Case33 mixed = bare;
  mixed.buses += "5, 1, 0, 0, 0, 0, 1, 1.0, 0.0, 'FIVE', 230.0, 1\n";
  const std::string refused = testing::FailureOf([&] { ReadRawCase(mixed.Text(), "m.raw"); });
  EXPECT_NE(refused.find("m.raw:" + std::to_string(LineOf(mixed.Text(), "5, 1, 0")) +
                         ": barra 5: tipo IDE 0"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("indique la version"), std::string::npos) << refused;
}

TEST(RawReader, RefusalsNameTheFileTheLineAndTheValue) {
  struct Refusal {
    const char* label;
    Case33 c;
    std::string needle;  // the record refused; "" for the identification
    std::string reason;
  };
  std::vector<Refusal> cases;
  auto add = [&](const char* label, auto change, std::string needle, std::string reason) {
    Case33 c;
    change(c);
    cases.push_back({label, c, std::move(needle), std::move(reason)});
  };
  add("version 34", [](Case33& c) { c.identification = "0, 100.0, 34, 0, 1, 60.0"; }, "",
      "version 34 del formato RAW: no se lee (solo 23, 32 y 33)");
  add("version 35", [](Case33& c) { c.identification = "0, 100.0, 35"; }, "",
      "version 35 del formato RAW: no se lee (solo 23, 32 y 33)");
  add("version 30", [](Case33& c) { c.identification = "0, 100.0, 30"; }, "",
      "version 30 del formato RAW: solo se leen 23, 32 y 33");
  add("change case", [](Case33& c) { c.identification = "1, 100.0, 33"; }, "",
      "IC 1: el archivo cambia un caso existente; solo se leen casos completos (IC 0)");
  add("unknown bus", [](Case33& c) { c.loads = "9,'1',1,1,1,5.0,5.0\n"; }, "9,'1'",
      "campo I: la barra 9 no esta en el caso");
  add("bus twice", [](Case33& c) { c.buses += "2,'OTRA',230.0\n"; }, "2,'OTRA'",
      "barra 2 repetida");
  add("bad code", [](Case33& c) { c.transformers = "1,3,0,'T1',4,1,1\n0,0.1\n1,0\n1,0\n"; },
      "1,3,0,'T1'", "transformador: CW 4 no es 1, 2 ni 3");
  add("DC line in service",
      [](Case33& c) { c.dc = "'DC 1',1,5.0,100.0,500.0\n1,2,90,5\n2,2,90,5\n"; }, "'DC 1'",
      "linea CC de dos terminales 'DC 1' en servicio: no se modela (--ignore-unsupported lo "
      "deja fuera del caso)");
  add("FACTS in service", [](Case33& c) { c.facts = "'SVC',2,0,1,0,0\n"; }, "'SVC'",
      "dispositivo FACTS 'SVC' en servicio: no se modela (--ignore-unsupported lo deja fuera "
      "del caso)");
  add("induction machine", [](Case33& c) { c.induction = "2,'M1',1,1,1,1\n"; }, "2,'M1'",
      "maquina de induccion 2 'M1' en servicio: no se modela (--ignore-unsupported lo deja "
      "fuera del caso)");
  add("step-up in the generator",
      [](Case33& c) { c.generators = "1,'1',100,0,80,-50,1.02,0,200,0,0.28,0,0.1,1,1\n"; },
      "1,'1',100", "generador 1 '1': transformador elevador en el registro del generador "
                   "(RT, XT): no se modela");
  for (const Refusal& r : cases) {
    const std::string text = r.c.Text();
    const long line = r.needle.empty() ? 1 : LineOf(text, r.needle);
    EXPECT_EQ(testing::FailureOf([&] { ReadRawCase(text, "r.raw"); }),
              "refused: r.raw:" + std::to_string(line) + ": " + r.reason)
        << r.label;
  }
  Case33 bad;
  bad.buses += "5,'X',230.0,1,1,1,1,1.0x\n";
  EXPECT_EQ(testing::FailureOf([&] { ReadRawCase(bad.Text(), "r.raw"); }),
            "io: file 'r.raw':" + std::to_string(LineOf(bad.Text(), "5,'X'")) +
                ": campo VM: no es un numero '1.0x'");
}

// A field that does not read as what it holds, in each section, and a
// record the end of the text cuts off: an input failure at the record's own
// line (the second line of a transformer for its impedance), naming the
// field and quoting the value.
TEST(RawReader, MalformedFieldsAreRefusedAtTheirLineWithTheFieldAndTheValue) {
  struct Malformed {
    const char* label;
    std::string Case33::*section;
    std::string record;
    std::string needle;  // the line refused
    std::string message;
  };
  const std::string transformer = "1,3,0,'T1',1,1,1,0,0,2,'X',1,1,1\n";
  const Malformed cases[] = {
      {"bus type a fraction", &Case33::buses, "5,'X',230.0,1.5,1,1,1,1.0,0.0\n", "5,'X'",
       "campo IDE: no es un numero entero '1.5'"},
      {"bus base a word", &Case33::buses, "5,'X',kV,1,1,1,1,1.0,0.0\n", "5,'X'",
       "campo BASKV: no es un numero 'kV'"},
      {"load power with two points", &Case33::loads, "2,'3',1,2,3,5.0.0,1.0\n", "2,'3'",
       "campo PL: no es un numero '5.0.0'"},
      {"shunt an infinity", &Case33::fixed_shunts, "2,'3',1,0.0,1e999\n", "2,'3'",
       "campo BL: no es un numero '1e999'"},
      {"generator output not a number", &Case33::generators,
       "3,'G4',nan,0,5,-5,1.01,0,20.0,0,0.2,0,0,1,1\n", "3,'G4'",
       "campo PG: no es un numero 'nan'"},
      {"generator bus a word", &Case33::generators, "THREE,'G4',1,0,5,-5\n", "THREE,'G4'",
       "campo I: no es un numero 'THREE'"},
      {"branch reactance with a comma decimal", &Case33::branches,
       "1 3 '9' 0.01 0;1 0.0\n", "1 3 '9'", "campo X: no es un numero '0;1'"},
      {"transformer impedance", &Case33::transformers,
       transformer + "0.0,0.1x,100\n1.0,0\n1.0,0\n", "0.0,0.1x",
       "campo X: no es un numero '0.1x'"},
      {"switched shunt present value", &Case33::switched,
       "3,1,0,1,1.1,0.9,0,100.0,'',+-5,1,25.0\n", "3,1,0,1", "campo BINIT: no es un numero '+-5'"},
  };
  for (const Malformed& m : cases) {
    Case33 c;
    c.*m.section += m.record;
    const std::string text = c.Text();
    const std::string failure = testing::FailureOf([&] { ReadRawCase(text, "bad.raw"); });
    EXPECT_EQ(failure, "io: file 'bad.raw':" + std::to_string(LineOf(text, m.needle)) + ": " +
                           m.message)
        << m.label;
  }
  // A transformer cut off by the end of the text.
  Case33 cut;
  cut.transformers = transformer + "0.0,0.1,100\n";
  const std::string text = cut.Text().substr(0, cut.Text().find("0.0,0.1,100") + 12);
  EXPECT_EQ(testing::FailureOf([&] { ReadRawCase(text, "cut.raw"); }),
            "io: file 'cut.raw':" + std::to_string(LineOf(text, "0.0,0.1,100")) +
                ": fin del archivo dentro de un registro de transformador ");
}

TEST(RawReader, UnsupportedDevicesAreDroppedAndListedWhenAskedAndSkippedWhole) {
  Case33 c;
  // Each record spans lines that could be misread as records of their own.
  c.dc = "'DC 1',1,5.0,100.0,500.0\n1,2,90,5\n2,2,90,5\n";
  c.mtdc = "'MT',2,1,1,0\n1,2\n2,2\n1,1\n1,2\n";  // blocked: MDC 0
  c.gne = "'G1','MODEL',2,1,2,2,1,1,1\n1.0\n2.0\n5\n'TEXT'\n";
  c.facts = "'F OFF',2,0,0\n";
  c.induction = "2,'M1',1\n";
  const RawReadOptions ignore{.ignore_unsupported = true};
  const RawCase raw = ReadRawCase(c.Text(), "u.raw", ignore);
  ASSERT_EQ(raw.ignored.size(), 3u);
  EXPECT_EQ(raw.ignored[0].kind, "linea CC de dos terminales");
  EXPECT_EQ(raw.ignored[0].label, "'DC 1'");
  EXPECT_EQ(raw.ignored[0].line, LineOf(c.Text(), "'DC 1'"));
  EXPECT_EQ(raw.ignored[1].kind, "dispositivo GNE");
  EXPECT_EQ(raw.ignored[2].label, "2 'M1'");
  // The sections after them are read as before: the zone names and the
  // switched shunt.
  EXPECT_EQ(raw.zone_names.size(), 2u);
  EXPECT_EQ(Bus(raw, 2).bs, Bus(ReadRawCase(Case33{}.Text(), "c.raw"), 2).bs);
}

TEST(RawReader, AHostileFileIsRefusedAtItsLineWithoutReadingPastTheBound) {
  struct Case {
    std::string text;
    long line;
    std::string reason;
  };
  const std::string valid = Case33{}.Text();
  const Case cases[] = {
      {std::string(3 << 20, '1'), 1, "linea de mas de 1048576 bytes"},  // no line ends at all
      {valid.substr(0, valid.find("2,'BETA")) + std::string(2 << 20, ' ') + "\n", 5,
       "linea de mas de 1048576 bytes"},
      {valid.substr(0, valid.find("2,'BETA")) + "2,'BE" + std::string(1, '\0') + "TA'\n", 5,
       "byte de control en la linea"},
  };
  for (const Case& c : cases) {
    try {
      ReadRawCase(c.text, "h.raw");
      ADD_FAILURE() << "accepted";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(failure.line(), c.line);
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace kirvo
