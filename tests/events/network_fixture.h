// A small network for the tests of the network changes, stamped with the
// admittance-matrix functions:
//
//   node 1 G1 --Xd' 0.2-- node 3 B1 ==line 1 (0.02+j0.20, B 0.10)== node 4 B2
//                                    ==line 2 (0.03+j0.25, B 0.08)==   |
//   node 2 G2 --Xd' 0.3-- node 5 B3 ----transformer 3 (0.01+j0.10,-----+
//                                        ratio 1.05 at -3 degrees, B2 -> B3)
//   load 0.9 - j0.3 at B2, 0.2 - j0.05 at B3.
//
// Parts can be left out to build the matrix "without" a link, the reference
// of the opening tests.  The matrices Ystate and Ywork start as copies of
// Ybus, the formats for NT and NG are built, and the two machines are set
// for short integrations.
#ifndef KIRVO_TESTS_EVENTS_NETWORK_FIXTURE_H_
#define KIRVO_TESTS_EVENTS_NETWORK_FIXTURE_H_

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "casedata/case_data.h"
#include "network/admittance_matrix.h"
#include "network/matrix_report.h"
#include "simulation/result_files.h"

namespace kirvo::testing {

struct NetworkParts {
  bool line1 = true;
  bool line2 = true;
  bool transformer = true;
};

inline void BuildTestNetwork(CaseData& data, NetworkParts parts = {}) {
  data.ng = 2;
  data.nb = 3;
  data.nl = (parts.line1 ? 1 : 0) + (parts.line2 ? 1 : 0);
  data.ntr = parts.transformer ? 1 : 0;
  data.f = 50.0;
  const char* names[] = {"", "G1", "G2", "B1", "B2", "B3"};
  for (int n = 1; n <= 5; ++n) data.node_name[n] = Name(names[n]);

  StampLoad(data, 4, {0.9, -0.3});
  StampLoad(data, 5, {0.2, -0.05});
  int link = 0;
  if (parts.line1) StampLine(data, ++link, 3, 4, 0.02, 0.20, 0.0, 0.10);
  if (parts.line2) StampLine(data, ++link, 3, 4, 0.03, 0.25, 0.0, 0.08);
  if (parts.transformer) StampTransformer(data, ++link, 4, 5, 0.01, 0.10, 1.05, 0.0, -3.0);
  StampGeneratorLink(data, 1, 3, 0.2);
  StampGeneratorLink(data, 2, 5, 0.3);

  data.ystate = data.ybus;
  data.ywork = data.ybus;

  for (int i = 1; i <= 2; ++i) {
    data.egen_magnitude[i] = 1.05;
    data.machine[i].delta = 0.1 * i;
    data.inertia[i] = 5.0 / (kPi * 50.0);
    data.damping[i] = 0.1;
    data.pmec[i] = 0.5;
  }
}

// Period k of the schedule, with AXIT and MAXIT given directly.
struct PeriodSetup {
  std::string word{};
  double tinicio = 0.0;
  double paso = 0.01;
  double axit = 2.0;
  std::string barra1{};
  std::string barra2{};
  double rfalla = 0.0;
  double xfalla = 0.0;
};

inline void SetPeriods(CaseData& data, const std::vector<PeriodSetup>& periods) {
  PeriodSchedule& s = data.schedule;
  int k = 0;
  for (const PeriodSetup& p : periods) {
    ++k;
    s.evento[k] = EventWord(p.word);
    s.tinicio[k] = p.tinicio;
    s.paso[k] = p.paso;
    s.axit[k] = p.axit;
    s.maxit[k] = std::isfinite(p.axit) ? static_cast<std::int32_t>(std::trunc(p.axit)) + 1 : 0;
    s.nimpre[k] = 9999;
    s.nvuelco[k] = 1;
    s.barra1[k] = Name(p.barra1);
    s.barra2[k] = Name(p.barra2);
    s.rfalla[k] = p.rfalla;
    s.xfalla[k] = p.xfalla;
  }
  s.nestados = k;
  data.t = -s.paso[1];
}

// Element by element, both parts, within a tolerance relative to the
// largest element of the reference.
inline void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, int n,
                             double relative) {
  double scale = 0.0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      scale = std::fmax(scale, std::fabs(expected(i, j).re));
      scale = std::fmax(scale, std::fabs(expected(i, j).im));
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_NEAR(actual(i, j).re, expected(i, j).re, relative * scale) << "(" << i << "," << j << ")";
      EXPECT_NEAR(actual(i, j).im, expected(i, j).im, relative * scale) << "(" << i << "," << j << ")";
    }
  }
}

inline bool MatricesEqual(const Matrix& a, const Matrix& b, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!(a(i, j) == b(i, j))) return false;
    }
  }
  return true;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_EVENTS_NETWORK_FIXTURE_H_
