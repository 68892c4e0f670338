// kirvo.read_network and kirvo.simulate of a network: a MATPOWER (.m) or
// PSS/E (.raw, with its .dyr) network studied by the sparse engine
// (sparse/sparse_study.h), planned as `kirvo run NETWORK` plans it
// (frontend/network_setup.h), so that every refusal, note, machine name
// and event is the command's, and judged by the command's own verdict
// (frontend/network_summary.h JudgeNetworkRun).
//
//   read_network   reads the network file and the machines' data once
//                  (LoadNetworkStudy), with the GIL released, into a
//                  NetworkStudy: the network's options and its plan
//                  without events.
//   simulate       places a run's events in a copy of that plan
//                  (PlanNetworkEvents), runs it with the GIL released and
//                  returns to kirvo/network.py a dictionary:
//     time         ndarray (samples,), s: one at 0 and one per step
//     angle, speed, electrical_power, mechanical_power, accelerating_power
//                  ndarrays (samples, machines), C order: degrees, rad/s,
//                  pu on the system base (accelerating = Pm - Pe), each in
//                  a buffer of its own that NumPy owns: the powers written
//                  there sample by sample as the run goes, the angles and
//                  speeds copied from the curves the verdict judged (their
//                  one copy)
//     machines, events, verdict {...}, summary (the text of
//                  `kirvo run --json` for the run)
//
// The run hands its samples to a store that keeps the angles and speeds
// as the engine itself would (sparse_study.h SparseRunResult) and, on
// Python's main thread, gives the interpreter a moment every
// kCheckInterval to run its signal handlers: a KeyboardInterrupt stops the
// run after the sample at which it came.  A NetworkStudy is never changed after it is read, so
// several threads may run studies of one network at once.
#ifndef KIRVO_PYTHON_NETWORK_BINDING_H_
#define KIRVO_PYTHON_NETWORK_BINDING_H_

#include <pybind11/pybind11.h>

namespace kirvo::python {

void RegisterNetwork(pybind11::module_& m);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_NETWORK_BINDING_H_
