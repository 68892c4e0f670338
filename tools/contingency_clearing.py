"""Critical fault duration of one contingency, by the classical-model
simulation of tools/swing.py: an independent check of `kirvo screen`.

The contingency is the one `kirvo screen` builds: the case's network, a
normal configuration at the first event's time, a solid three-phase fault
at BUS from the case's first fault time, its extinction and the opening of
the links LINK (FROM-TO) at one instant, the end at the case's end time, all
in the step of the case's first fault period.  The periods are timed as the
program times them (tools/swing.py, "programa": MAXIT = trunc(AXIT) + 1
steps, none when AXIT < 1), so the fault lasts 0, 2, 3, ... whole steps;
a trial of m steps clears at the middle of the m-th step.  A trial is stable
when the spread of the rotor angles stays below the threshold (180 degrees)
over the whole simulated time; the fault duration is bisected in whole
steps, assuming stability is monotone in it.

Usage:  python3 tools/contingency_clearing.py CASE.EST BUS [LINK ...]
            [--umbral DEGREES]
Prints "pasos estables S, inestables U, paso H" (S and U the steps of the
fault period at the two ends of the bracket; S is -1 when even clearing at
once is unstable, U is -1 when the longest fault tried is stable).
"""

import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402
import swing  # noqa: E402


def event(kind, tinicio, paso, barra1="", barra2=""):
    return {"tinicio": tinicio, "paso": paso, "nimpre": 9999, "nvuelco": 9999,
            "kind": kind, "word": kind, "barra1": barra1.ljust(8), "barra2": barra2.ljust(8),
            "rfalla": 0.0, "xfalla": 0.0}


def contingency(case, bus, links):
    """The case with the contingency's event list; also (fault time, step, end)."""
    evs = case["events"]
    fault = next(ev for ev in evs if ev["kind"] == "F3")
    tf, h, end = fault["tinicio"], fault["paso"], evs[-1]["tinicio"]
    trial = copy.deepcopy(case)
    trial["events"] = ([event("CN", evs[0]["tinicio"], h), event("F3", tf, h, bus),
                        event("EF", tf, h, bus)] +
                       [event("AE", tf, h, a, b) for a, b in links] + [event("FS", end, 0.0)])
    return trial, tf, h, end


def with_steps(trial, tf, h, m):
    """The trial whose fault period runs m steps (0: cleared at once)."""
    t = copy.deepcopy(trial)
    tc = tf if m == 0 else round(tf + (m - 0.5) * h, 4)
    for ev in t["events"][2:-1]:
        ev["tinicio"] = tc
    return t


def stable(trial, threshold):
    summary, _, _ = swing.simulate(trial, timing="programa")
    return all(peak is None or peak < threshold for (_, _, _, peak) in summary)


def critical_steps(case, bus, links, threshold=180.0):
    trial, tf, h, end = contingency(case, bus, links)
    last = int((end - tf) / h) - 1  # the clearing stays before the end
    steps = [0] + list(range(2, last + 1))
    run = lambda m: stable(with_steps(trial, tf, h, m), threshold)  # noqa: E731
    if not run(steps[0]):
        return -1, steps[0], h
    if run(steps[-1]):
        return steps[-1], -1, h
    lo, hi = 0, len(steps) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if run(steps[mid]):
            lo = mid
        else:
            hi = mid
    return steps[lo], steps[hi], h


def main(argv):
    args = argv[1:]
    threshold = 180.0
    if "--umbral" in args:
        k = args.index("--umbral")
        threshold = float(args[k + 1])
        del args[k:k + 2]
    if len(args) < 2:
        print(__doc__)
        return 2
    case = reference.read_case(args[0])
    links = [tuple(link.split("-", 1)) for link in args[2:]]
    s, u, h = critical_steps(case, args[1], links, threshold)
    print("pasos estables %d, inestables %d, paso %g" % (s, u, h))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
