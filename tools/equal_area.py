"""Equal-area figures of a one-machine-against-a-large-machine case.

For a case of two machines joined through reactances only (no resistance,
no shunts, no loads), machine 1 the small one and machine 2 of very large
inertia, with a solid three-phase fault at machine 1's bus that is
extinguished without any change of network:

  Pmax  = |E1| |E2| / (Xd1' + X + Xd2')       power-angle curve before and
                                              after the fault, Pe = Pmax sin d
  d0    = asin(Pm / Pmax)                     d = angle(E1) - angle(E2)
  Pe    = 0 during the fault (machine 1's internal node sees the fault through
          Xd1' only)
  equal areas, Pm (dc - d0) = integral from dc to pi - d0 of (Pmax sin d - Pm):
          cos dc = (pi - 2 d0) sin d0 - cos d0
  fault-on motion, M = H / (pi f), M d''(t) = Pm:
          d(t) = d0 + (pi f Pm / (2 H)) t^2
  critical clearing time:
          tc = sqrt(2 H (dc - d0) / (pi f Pm))
  largest angle after clearing at dc' < dc (equal areas again):
          Pm (dm - d0) + Pmax (cos dm - cos dc') = 0,  d0 < dc' <= dm < pi - d0

The large machine's own swing is neglected (its H is 2e4 times machine 1's
here; counted through the two-machine equivalent M1 M2 / (M1 + M2) it would
shorten tc by a relative 2.5e-5).

Usage:  python3 tools/equal_area.py CASE.EST [OUT.txt]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402


def figures(case):
    if case["ng"] != 2 or case["nl"] != 1 or case["ntr"] != 0:
        raise ValueError("expected two machines and one line")
    (_, _, r, x, g, b) = case["lines"][0]
    if r != 0.0 or g != 0.0 or b != 0.0 or any(bus[5] or bus[6] for bus in case["buses"]):
        raise ValueError("expected a lossless line without charging and no loads")
    pre = reference.prefault(case)
    e1, e2 = pre["e"]
    xd1, h1 = case["generators"][0][2], case["generators"][0][3]
    xd2 = case["generators"][1][2]
    f = case["f"]
    sg = reference.generated_powers(reference.kron(pre["y"], 2), pre["e"])
    pm = sg[0].real
    pmax = abs(e1) * abs(e2) / (xd1 + x + xd2)
    d0 = math.asin(pm / pmax)
    d0_phasors = math.atan2(e1.imag, e1.real) - math.atan2(e2.imag, e2.real)
    dc = math.acos((math.pi - 2 * d0) * math.sin(d0) - math.cos(d0))
    tc = math.sqrt(2 * h1 * (dc - d0) / (math.pi * f * pm))
    accel = math.pi * f * pm / h1  # rad/s^2 during the fault
    return {"pm": pm, "pmax": pmax, "d0": d0, "d0_phasors": d0_phasors, "dc": dc,
            "tc": tc, "accel": accel, "delta1": math.atan2(e1.imag, e1.real),
            "delta2": math.atan2(e2.imag, e2.real)}


def largest_angle(fig, clearing_angle):
    """dm of Pm (dm - d0) + Pmax (cos dm - cos dc') = 0 by bisection."""
    pm, pmax, d0 = fig["pm"], fig["pmax"], fig["d0"]

    def area(dm):
        return pm * (dm - d0) + pmax * (math.cos(dm) - math.cos(clearing_angle))

    lo, hi = clearing_angle, math.pi - d0
    if area(hi) > 0:
        return None  # no return swing: beyond the critical angle
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        if area(mid) > 0:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def schedule(case):
    """Step counts of the periods as the study forms them."""
    evs = case["events"]
    out = []
    for k in range(len(evs) - 1):
        axit = (evs[k + 1]["tinicio"] - evs[k]["tinicio"]) / evs[k]["paso"]
        out.append((evs[k]["kind"], evs[k]["paso"], axit, math.trunc(axit) + 1))
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    case = reference.read_case(argv[1])
    fig = figures(case)
    deg = 180.0 / math.pi
    lines = []
    out = lines.append
    out("# Equal-area figures of %s (tools/equal_area.py)" % os.path.basename(argv[1]))
    out("Pm_pu                 %.9f" % fig["pm"])
    out("Pmax_pu               %.9f" % fig["pmax"])
    out("delta0_deg            %.6f" % (fig["d0"] * deg))
    out("delta0_from_E_deg     %.6f" % (fig["d0_phasors"] * deg))
    out("delta_critical_deg    %.6f" % (fig["dc"] * deg))
    out("t_critical_s          %.6f" % fig["tc"])
    out("fault_accel_rad_s2    %.6f" % fig["accel"])
    out("delta_GEN_initial_deg %.6f" % (fig["delta1"] * deg))
    out("delta_RED_initial_deg %.6f" % (fig["delta2"] * deg))
    sched = schedule(case)
    for k, (kind, paso, axit, maxit) in enumerate(sched, 1):
        out("period %d %s PASO %.4f AXIT %r MAXIT %d" % (k, kind, paso, axit, maxit))
    fault = next(k for k, s in enumerate(sched) if s[0] == "F3")
    h = sched[fault][1]
    n_fault = sched[fault][3]
    t_end_before = sum(s[1] * s[3] for s in sched[:fault]) - sched[0][1]
    out("# The study's scheme (Euler predictor, trapezoidal corrector, the first")
    out("# step of a fault period on the mean of the old and new accelerating")
    out("# powers) integrates a constant acceleration exactly, so with Pe = 0,")
    out("# D = 0 and the machine at rest before the fault, GEN's angle at step n")
    out("# of the fault period is")
    out("#   delta(n) = delta_GEN_initial + (accel / 2) ((n - 1) h)^2")
    out("# and its speed (n - 1) h accel for n >= 2: the parabola of a fault that")
    out("# starts one step after the last prefault row.")
    out("# t_label  n  delta_GEN_deg")
    for n in sorted({2, n_fault // 4, n_fault // 2, 3 * n_fault // 4, n_fault}):
        t = t_end_before + n * h
        d = fig["delta1"] + 0.5 * fig["accel"] * ((n - 1) * h) ** 2
        out("fault_row %.3f %4d %.6f" % (t, n, d * deg))
    dc_prog = fig["d0"] + 0.5 * fig["accel"] * ((n_fault - 1) * h) ** 2
    out("clearing_angle_deg    %.6f   (GEN - RED after the %d steps of the fault period)"
        % (dc_prog * deg, n_fault))
    dm = largest_angle(fig, dc_prog)
    if dm is None:
        out("largest_angle_deg     none: the clearing angle is beyond the critical one")
    else:
        out("largest_angle_deg     %.6f   (GEN - RED, equal areas from that clearing angle)"
            % (dm * deg))
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if len(argv) > 2:
        with open(argv[2], "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
