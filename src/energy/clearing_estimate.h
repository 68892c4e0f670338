// The critical clearing time of a fault estimated by the potential energy
// boundary surface (PEBS) method, from the fault-on trajectory and the
// post-fault network (transient_energy.h):
//
//   1. The post-fault stable equilibrium: Newton's method (equilibrium.h)
//      from the prefault angles.  None found, or the one found unstable
//      (a root of M^-1 K, the rotation's zero aside, without a positive
//      real part): no estimate.
//   2. The exit point: the first local maximum of the post-fault potential
//      energy Vp along the fault-on trajectory (above its value at the
//      fault's start); its value, refined by the
//      parabola through the sample and its two neighbours, is the critical
//      energy Vcr.  Vp never turning down while the fault lasts: no estimate.
//   3. The estimate: the first time at which the energy V = Vk + Vp of the
//      fault-on state reaches Vcr, interpolated linearly between samples.
//      A state that already has Vcr at the fault's start: no estimate (the
//      method gives nothing shorter than clearing at once).
//
// The trajectory is sampled at the fault's start and after every step of
// the fault period, at equal intervals.  Limits of the method: the energy
// of the transfer conductances is approximated (straight-line path), the
// exit point is only that of the first swing of the sustained fault, and
// the estimate is usually on the safe side but need not be.
#ifndef KIRVO_ENERGY_CLEARING_ESTIMATE_H_
#define KIRVO_ENERGY_CLEARING_ESTIMATE_H_

#include <Eigen/Dense>
#include <optional>
#include <string>

#include "modes/equilibrium.h"
#include "modes/machine_network.h"

namespace kirvo {

// The fault-on states, one column per sample.
struct FaultOnTrajectory {
  Eigen::VectorXd t;      // simulation times, s
  Eigen::MatrixXd delta;  // rotor angles, rad (NG x samples)
  Eigen::MatrixXd omega;  // speed deviations, rad/s
  Eigen::Index samples = 0;  // columns filled

  // Room for the given number of samples of ng machines.
  void Reserve(int ng, Eigen::Index count) {
    t.resize(count);
    delta.resize(ng, count);
    omega.resize(ng, count);
    samples = 0;
  }
};

struct EnergyEstimate {
  // The estimated critical clearing time (simulation time), when there is one.
  std::optional<double> clearing_time;
  std::string missing;  // why there is none, in Spanish; empty otherwise

  bool equilibrium_converged = false;
  int newton_iterations = 0;
  double newton_mismatch = 0.0;      // largest |F| at the last iterate, pu
  Eigen::VectorXd equilibrium;       // post-fault stable equilibrium, rad (COI)
  std::optional<double> critical_energy;  // Vcr
  std::optional<double> exit_time;        // time of the exit point, s
  double energy_at_fault = 0.0;           // V at the fault's start
};

// post_fault: the post-fault machines (their network, voltages, inertias and
// shaft powers); prefault_angles: Newton's starting point; trajectory: the
// fault-on samples, in time order.
EnergyEstimate EstimateClearingByEnergy(const MachineNetwork& post_fault,
                                        const Eigen::VectorXd& prefault_angles,
                                        const FaultOnTrajectory& trajectory,
                                        const EquilibriumOptions& newton = {});

}  // namespace kirvo

#endif  // KIRVO_ENERGY_CLEARING_ESTIMATE_H_
