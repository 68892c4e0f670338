// The electromechanical modes of the classical model, linearised about a
// state of one period's network.
//
// With x = [delta; omega] (2 NG states) and K = dPe/d delta at the state
// (machine_network.h), the swing equations M d2delta/dt2 + D ddelta/dt =
// PMEC - Pe linearise to dx/dt = A x,
//
//   A = [    0          I     ]
//       [ -M^-1 K    -M^-1 D  ]
//
// Each eigenvalue lambda = sigma + j w of A is a mode: frequency w / (2 pi)
// in Hz, damping ratio -sigma / |lambda| (undefined at lambda = 0).  A
// complex pair is one mode and is reported once, by its member with w > 0.
//
// Participation of machine i in mode m, from the right eigenvectors (the
// columns of V) and the left ones (the rows of W = V^-1):
//   p(i,m) = |W(m,i) V(i,m)| + |W(m,NG+i) V(NG+i,m)|   (its angle and speed)
// normalised so that the largest machine of the mode has 1.  For a
// defective root whose left eigenvector is lost (V singular, as for the
// double root at zero of a single undamped machine) the machines' shares
// |V(i,m)| + |V(NG+i,m)| of the mode shape stand in.
//
// The zero mode of the angle reference is the rigid rotation of all rotors:
// every row of K sums to zero, so A [1; 0] = 0 always (lambda = 0, a double
// root when D = 0), and when D/M is the same for every machine the rotation
// with decaying speed, at lambda = -D/M, is a mode too.  Each of these roots
// marks the computed eigenvalue nearest to it (among several within
// 1e-7 |lambda|max of it, the one whose eigenvector is the most rigid).
// An eigenvalue within that tolerance of zero has no damping ratio and a
// frequency of 0.
#ifndef KIRVO_MODES_ELECTROMECHANICAL_MODES_H_
#define KIRVO_MODES_ELECTROMECHANICAL_MODES_H_

#include <Eigen/Dense>
#include <complex>
#include <optional>
#include <vector>

#include "modes/machine_network.h"

namespace kirvo {

struct MachineParticipation {
  int machine = 0;      // 0-based, in the order of the generator records
  double factor = 0.0;  // normalised: the largest of the mode is 1
};

struct ElectromechanicalMode {
  std::complex<double> eigenvalue;       // 1/s; Im >= 0
  double frequency_hz = 0.0;             // Im / (2 pi)
  std::optional<double> damping_ratio;   // -Re / |lambda|; none at lambda = 0
  bool zero_mode = false;
  std::vector<MachineParticipation> participation;  // largest first
};

// A of the linearised swing equations at the network's own angles.
Eigen::MatrixXd SwingStateMatrix(const MachineNetwork& net);

// Every mode of A: the oscillatory ones by decreasing frequency, then the
// real ones by decreasing real part, the zero modes last.  Refuses
// (StudyStopped, kRefused, reason in Spanish) a network without machines,
// an A that holds a value that is not finite, and an eigenvalue computation
// that does not converge.
std::vector<ElectromechanicalMode> ElectromechanicalModes(const MachineNetwork& net);

}  // namespace kirvo

#endif  // KIRVO_MODES_ELECTROMECHANICAL_MODES_H_
