"""Critical clearing time of a case's first fault, by bisection on the
classical-model simulation of tools/swing.py.

The record that follows the first F3 record (its clearing) is moved in time
between the fault's start and the next record; a run counts as unstable
when the spread of the rotor angles passes 180 degrees (the last period is
lengthened by 10 s for this).  Both timings of
tools/swing.py are offered: "archivo" gives the clearing time as a duration
of the fault in seconds; "programa" gives the largest number of steps of the
fault period that stays stable.

Usage:  python3 tools/critical_clearing.py CASE.EST [--tiempos archivo|programa]
"""

import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402
import swing  # noqa: E402


def stable(case, fault, clearing, timing):
    trial = copy.deepcopy(case)
    trial["events"][fault + 1]["tinicio"] = trial["events"][fault]["tinicio"] + clearing
    # near the critical time the angle lingers at the unstable equilibrium:
    # give it time to fall over or swing back
    trial["events"][-1]["tinicio"] += 10.0
    summary, _, _ = swing.simulate(trial, timing=timing)
    return all(peak is None or peak < 180.0 for (_, _, _, peak) in summary)


def critical(case, timing):
    fault = next(k for k, ev in enumerate(case["events"]) if ev["kind"] == "F3")
    start = case["events"][fault]["tinicio"]
    limit = case["events"][fault + 2]["tinicio"] - start
    if timing == "programa":
        h = case["events"][fault]["paso"]
        lo, hi = 1, int(limit / h) - 1  # steps: lo stable, hi unstable
        if not stable(case, fault, lo * h, timing) or stable(case, fault, hi * h, timing):
            raise RuntimeError("no stable/unstable bracket")
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if stable(case, fault, mid * h, timing):
                lo = mid
            else:
                hi = mid
        # with the program's timing a fault period of clearing c lasts
        # trunc(c/h) + 1 steps; report the steps of the fault period
        return lo + 1, hi + 1, h
    lo, hi = 0.0, limit * 0.999
    for _ in range(30):
        mid = 0.5 * (lo + hi)
        if stable(case, fault, mid, timing):
            lo = mid
        else:
            hi = mid
    return lo, hi, None


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    timing = argv[3] if len(argv) > 3 and argv[2] == "--tiempos" else "archivo"
    case = reference.read_case(argv[1])
    lo, hi, h = critical(case, timing)
    if timing == "programa":
        print("%s: periodo de falla estable con %d pasos de %g s, inestable con %d"
              % (os.path.basename(argv[1]), lo, h, hi))
    else:
        print("%s: tiempo critico de despeje entre %.6f y %.6f s"
              % (os.path.basename(argv[1]), lo, hi))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
