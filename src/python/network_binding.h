// kirvo.read_network and kirvo.simulate of a network: a MATPOWER (.m) or
// PSS/E (.raw, with its .dyr) network studied by the sparse engine
// (sparse/sparse_study.h), planned as `kirvo run NETWORK` plans it
// (frontend/network_setup.h), so that every refusal, note, machine name
// and event is the command's, and judged by the command's own judge
// (frontend/network_summary.h NetworkJudge) as the run goes.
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
//                  pu on the system base (accelerating = Pm - Pe).  Each
//                  sample is written once, as the run goes, into buffers
//                  that NumPy then takes over: no copy of them is made.
//     machines, events, verdict {...}, summary (the text of
//                  `kirvo run --json` for the run)
//
// The samples go to the judge and on to a store that, on Python's main
// thread, gives the interpreter a moment every kCheckInterval to run its
// signal handlers: a KeyboardInterrupt stops the run after the sample at
// which it came.  A NetworkStudy is never changed after it is read, so
// several threads may run studies of one network at once.
#ifndef KIRVO_PYTHON_NETWORK_BINDING_H_
#define KIRVO_PYTHON_NETWORK_BINDING_H_

#include <pybind11/pybind11.h>

namespace kirvo::python {

void RegisterNetwork(pybind11::module_& m);

}  // namespace kirvo::python

#endif  // KIRVO_PYTHON_NETWORK_BINDING_H_
