// CaseData: the one record of a study, alive from the start of a run to its
// end, owned by the run's Study (study/run_study.h).  Every table has a fixed capacity; nothing is allocated per case or
// per step, nothing grows.
//
// Node numbering, used by every table and every printout:
//   1 .. NG          the internal node of generator k (behind its Xd'), in
//                    the order of the generator records;
//   NG+1 .. NG+NB    bus i of the bus records as node NG+i.
//   NT = NG + NB <= 99.
//
// All tables are indexed from 1, as the nodes, links, generators and periods
// are numbered in the report; element 0 is never used.  Matrices are 99 x 99,
// stored column by column with leading dimension 99; Matrix(i, j) is element
// (i, j), 1-based.
//
// Capacities: 19 generators, 99 nodes, 200 links.  They are the largest
// counts that every run-time built format holds (5 x NG and NT are written
// with two digits).  The tables are sized for these maxima, not per case:
// a CaseData is about 0.5 MB, lives once per run (never on the stack), and
// fixed arrays keep every index check and every loop as they are.
//
// Precision: values read from the case, the matrices, the link table, the
// machine state, shaft powers, steps and times are double; the prefault
// phasors VBUS, IINJ, EGEN, SG and the integrator's PELEC and phasors are
// single precision.
#ifndef KIRVO_CASEDATA_CASE_DATA_H_
#define KIRVO_CASEDATA_CASE_DATA_H_

#include <algorithm>
#include <array>
#include <cstdint>

#include "casedata/case_fields.h"
#include "casedata/complex.h"
#include "recordio/fixed_text.h"

namespace kirvo {

// The record's capacities are the case file's limits (casedata/case_fields.h).
inline constexpr int kMaxNodes = kCaseFileLimits.nodes;
inline constexpr int kMaxLinks = kCaseFileLimits.links;
inline constexpr int kMaxGenerators = kCaseFileLimits.generators;
inline constexpr int kMaxEventRecords = kCaseFileLimits.event_records;
inline constexpr int kMaxPeriods = kMaxEventRecords - 1;
inline constexpr int kLeadingDimension = kMaxNodes;

struct Matrix {
  std::array<ComplexD, kLeadingDimension * kLeadingDimension> elements{};

  ComplexD& operator()(int i, int j) { return elements[(i - 1) + (j - 1) * kLeadingDimension]; }
  const ComplexD& operator()(int i, int j) const {
    return elements[(i - 1) + (j - 1) * kLeadingDimension];
  }
};

// Makes `to` equal to `from` where the two can differ: the leading nt x nt
// block.  A case's matrices are only ever stamped, changed and reduced at its
// nodes 1..nt, so outside that block every matrix of the record stays as it
// was made, zero; copying the block alone gives the same matrix as copying
// the whole 99 x 99 table, at a fraction of the bytes for a small system.
inline void CopyNodeBlock(Matrix& to, const Matrix& from, int nt) {
  if (nt < 0 || nt > kLeadingDimension) nt = kLeadingDimension;
  for (int j = 0; j < nt; ++j) {
    const ComplexD* column = from.elements.data() + j * kLeadingDimension;
    std::copy(column, column + nt, to.elements.data() + j * kLeadingDimension);
  }
}

// One line or transformer of the LinkTable.  ys is the series term stamped
// off the diagonal (a line: 1/Z; a transformer: a/Z); opening a link
// removes ys and the two end shunts, reclosing adds them back.
struct LinkEntry {
  Name from_name;
  Name to_name;
  ComplexD z;
  ComplexD from_shunt;
  ComplexD to_shunt;
  ComplexD ys;
  bool open = false;
};

// The per-machine dynamic state of the swing-equation integration.
struct MachineState {
  double delta = 0.0;  // rotor angle, electrical radians
  double omega = 0.0;  // speed deviation, electrical rad/s
  double alfa = 0.0;   // acceleration at the end of the last step, rad/s^2
  double pacel = 0.0;  // accelerating power of the last network solution
  double previous_pacel = 0.0;  // PACEL kept from the last completed step
  double predicted_delta = 0.0;
  double predicted_omega = 0.0;
  double predicted_alfa = 0.0;
  float pelec = 0.0f;  // electrical power of the last network solution
  ComplexF phasor{};   // internal voltage at the current angle
};

// The event records, one entry per period; the closing record goes into the
// entry after the last period, so tinicio[k + 1] is the end of period k.
struct PeriodSchedule {
  std::array<double, kMaxEventRecords + 1> tinicio{};
  std::array<double, kMaxEventRecords + 1> paso{};
  std::array<double, kMaxEventRecords + 1> axit{};
  std::array<double, kMaxNodes + 1> rfalla{};
  std::array<double, kMaxNodes + 1> xfalla{};
  std::array<std::int32_t, kMaxEventRecords + 1> nimpre{};
  std::array<std::int32_t, kMaxEventRecords + 1> nvuelco{};
  std::array<std::int32_t, kMaxEventRecords + 1> maxit{};
  std::array<std::int32_t, kMaxEventRecords + 1> report_counter{};
  std::array<std::int32_t, kMaxEventRecords + 1> file_counter{};
  std::array<EventWord, kMaxEventRecords + 1> evento;
  std::array<Name, kMaxEventRecords + 1> barra1;
  std::array<Name, kMaxEventRecords + 1> barra2;
  std::int32_t nestados = 0;
};

struct CaseData {
  // Every member below has its initializer, so a new record needs no
  // clearing as a whole before them (which a record made with
  // make_unique<CaseData>() would otherwise get: half a megabyte written
  // twice).  A member added without an initializer would be left unset.
  CaseData() {}

  // System sizes and frequency.
  std::int32_t nb = 0;
  std::int32_t nl = 0;
  std::int32_t ntr = 0;
  std::int32_t ng = 0;
  double f = 0.0;
  int nt() const { return ng + nb; }

  FileNames file_names;

  // Per node.
  std::array<Name, kMaxNodes + 1> node_name;
  std::array<ComplexF, kMaxNodes + 1> vbus{};
  std::array<ComplexF, kMaxNodes + 1> iinj{};
  std::array<ComplexD, kMaxNodes + 1> yfalla{};

  Matrix ybus;    // complete prefault matrix, never changed after its report
  Matrix ywork;   // working copy; its leading NG x NG block becomes Ykron
  Matrix ystate;  // complete matrix of the current network state

  std::array<LinkEntry, kMaxLinks + 1> links;  // lines 1..NL, then transformers

  // Per generator.
  std::array<double, kMaxGenerators + 1> damping{};
  std::array<double, kMaxGenerators + 1> inertia{};  // M = H / (pi f)
  std::array<ComplexF, kMaxGenerators + 1> egen{};
  std::array<double, kMaxGenerators + 1> egen_magnitude{};
  std::array<ComplexF, kMaxGenerators + 1> sg{};
  std::array<double, kMaxGenerators + 1> pmec{};
  std::array<MachineState, kMaxGenerators + 1> machine{};

  PeriodSchedule schedule;
  double t = 0.0;  // the simulation clock, seconds
};

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_DATA_H_
