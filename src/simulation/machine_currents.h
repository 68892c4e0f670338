// The machine currents of the network solution, I = Ykron E, the costliest
// part of an integration step:
//
//   I(i) = sum over j = 1 .. NG of Ykron(i, j) E(j), single precision,
//   rounded after every term:
//     Re I(i) := single(Re I(i) + (Re Y Re E(j) - Im Y Im E(j)))
//     Im I(i) := single(Im I(i) + (Re Y Im E(j) + Im Y Re E(j)))
//   with Y = Ykron(i, j), every product and sum in double, I(i) from 0.
//
// ComputeMachineCurrentsScalar is that sum row by row.  ComputeMachineCurrents
// takes two rows through the two lanes of one SSE2 register and up to five
// such pairs in one pass over the columns, so that the rows' rounding chains
// (a sum, a rounding to single, a widening, per term) overlap.  Each lane does
// exactly the scalar operations, in the same order, with the same IEEE
// double products and sums and the same rounding to single after every
// term: the currents are the scalar ones bit for bit (no fused operation, no
// reordered sum).  The rows are copied once per period, when Ykron is fixed,
// into the column-by-column, real-then-imaginary layout that the lanes read.
//
// Where the processor has AVX (asked at run time; the program is built for
// plain x86-64), one 256-bit register holds the real and the imaginary part
// of two rows, and a term is the two products of each part and one
// subtract-and-add: [Re Y Re E - Im Y Im E, Re Y Im E + Im Y Re E], the
// scalar code's operations on the same operands, then the same sum and the
// same rounding of both parts to single precision.  The rows are then also
// kept with each admittance part twice, for those registers.
#ifndef KIRVO_SIMULATION_MACHINE_CURRENTS_H_
#define KIRVO_SIMULATION_MACHINE_CURRENTS_H_

#include <array>

#include "casedata/case_data.h"
#include "casedata/complex.h"

namespace kirvo {

// Ykron's leading NG x NG block, split for the lanes: for column j
// (0-based) and row i (0-based), re[j * kRowsPadded + i] and likewise im.
// Rows past NG hold zeros.
// With the AVX lanes, also re_twice[j * 2 kRowsPadded + 2 i] and the next
// place hold Re Ykron(i, j), and likewise im_twice.
enum class CurrentLanes { kSse2, kAvx };

struct MachineCurrentRows {
  static constexpr int kRowsPadded = (kMaxGenerators + 1) / 2 * 2;
  int ng = 0;
  CurrentLanes lanes = CurrentLanes::kSse2;
  alignas(16) std::array<double, kMaxGenerators * kRowsPadded> re{};
  alignas(16) std::array<double, kMaxGenerators * kRowsPadded> im{};
  alignas(32) std::array<double, 2 * kMaxGenerators * kRowsPadded> re_twice{};
  alignas(32) std::array<double, 2 * kMaxGenerators * kRowsPadded> im_twice{};
  // The phasors and currents of one solution (indexed from 1), kept here so
  // that nothing is cleared per solution.
  std::array<ComplexF, kMaxGenerators + 1> phasor{};
  std::array<ComplexF, kMaxGenerators + 1> current{};
  // Those of the predictor, when a step's two solutions are made together.
  std::array<ComplexF, kMaxGenerators + 1> predicted_phasor{};
  std::array<ComplexF, kMaxGenerators + 1> predicted_current{};
};

// The widest lanes this processor runs.
CurrentLanes BestCurrentLanes();

// Copies the leading ng x ng block of ykron into rows, for those lanes.
void PrepareMachineCurrentRows(const Matrix& ykron, int ng, MachineCurrentRows& rows,
                               CurrentLanes lanes = BestCurrentLanes());

// phasor[j] and current[i] are indexed from 1, as the machines.
void ComputeMachineCurrentsScalar(const Matrix& ykron, int ng, const ComplexF* phasor,
                                  ComplexF* current);
void ComputeMachineCurrents(const MachineCurrentRows& rows, const ComplexF* phasor,
                            ComplexF* current);

// Two solutions on the same rows at once (a step's predictor and end-of-step
// angles, which do not depend on each other): the currents of each exactly
// as ComputeMachineCurrents gives them.  With the AVX lanes both go through
// one pass over the columns, so that their rounding chains overlap.
void ComputeMachineCurrentsTwice(const MachineCurrentRows& rows, const ComplexF* phasor_a,
                                 ComplexF* current_a, const ComplexF* phasor_b,
                                 ComplexF* current_b);

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_MACHINE_CURRENTS_H_
